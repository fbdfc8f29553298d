#include "Classes/ui/DialogKeys.h"

#include "Classes/ui/DialogKeyHandler.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

// Reverse drawing order: children at z >= 0 are drawn after their parent (last on
// top), then the parent, then the children below it.
void collect(engine::Node* node, std::vector<DialogKeyHandler*>& out) {
    if (!node->isVisible()) return;
    std::vector<engine::RefPtr<engine::Node>> children = node->getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->getZOrder() >= 0) collect(it->get(), out);
    if (auto* handler = dynamic_cast<DialogKeyHandler*>(node)) out.push_back(handler);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->getZOrder() < 0) collect(it->get(), out);
}

}  // namespace

void DialogKeys::install() {
    static DialogKeys* rule = new DialogKeys();  // lives as long as the process
    engine::KeypadDispatcher& keys = engine::Director::shared().getKeypadDispatcher();
    keys.removeDelegate(rule);
    keys.addDelegate(rule);
}

std::vector<DialogKeyHandler*> DialogKeys::handlersOnScreen(engine::Node* root) {
    std::vector<DialogKeyHandler*> handlers;
    if (root) collect(root, handlers);
    return handlers;
}

bool DialogKeys::keyPressed(engine::Key key) {
    std::vector<DialogKeyHandler*> handlers = handlersOnScreen(engine::Director::shared().getRunningScene());
    if (handlers.empty()) return false;
    engine::RefPtr<engine::Node> keep(dynamic_cast<engine::Node*>(handlers.front()));
    if (key == engine::Key::Enter) return handlers.front()->pressByEnterKey();
    return handlers.front()->keepsOtherKeys();
}

bool DialogKeys::closeTopDialog() {
    std::vector<DialogKeyHandler*> handlers = handlersOnScreen(engine::Director::shared().getRunningScene());
    // Each handler is a node; keep them all alive while one of them closes (and may
    // take the last reference to itself or to one below it away).
    std::vector<engine::RefPtr<engine::Node>> keep;
    for (DialogKeyHandler* handler : handlers) keep.emplace_back(dynamic_cast<engine::Node*>(handler));
    for (DialogKeyHandler* handler : handlers)
        if (handler->closeByBackKey()) return true;
    return false;
}
