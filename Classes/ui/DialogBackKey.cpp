#include "Classes/ui/DialogBackKey.h"

#include "Classes/ui/BackKeyHandler.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

// Reverse drawing order: children at z >= 0 are drawn after their parent (last on
// top), then the parent, then the children below it.
void collect(engine::Node* node, std::vector<BackKeyHandler*>& out) {
    if (!node->isVisible()) return;
    std::vector<engine::RefPtr<engine::Node>> children = node->getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->getZOrder() >= 0) collect(it->get(), out);
    if (auto* handler = dynamic_cast<BackKeyHandler*>(node)) out.push_back(handler);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->getZOrder() < 0) collect(it->get(), out);
}

}  // namespace

void DialogBackKey::install() {
    static DialogBackKey* rule = new DialogBackKey();  // lives as long as the process
    engine::Director::shared().getKeypadDispatcher().addDelegate(rule);  // once: it ignores a repeat
}

std::vector<BackKeyHandler*> DialogBackKey::handlersOnScreen(engine::Node* root) {
    std::vector<BackKeyHandler*> handlers;
    if (root) collect(root, handlers);
    return handlers;
}

bool DialogBackKey::closeTopDialog() {
    std::vector<BackKeyHandler*> handlers = handlersOnScreen(engine::Director::shared().getRunningScene());
    // Each handler is a node; keep them all alive while one of them closes (and may
    // take the last reference to itself or to one below it away).
    std::vector<engine::RefPtr<engine::Node>> keep;
    for (BackKeyHandler* handler : handlers) keep.emplace_back(dynamic_cast<engine::Node*>(handler));
    for (BackKeyHandler* handler : handlers)
        if (handler->closeByBackKey()) return true;
    return false;
}
