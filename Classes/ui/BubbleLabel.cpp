#include "Classes/ui/BubbleLabel.h"

#include "Classes/ui/RemoveClean.h"
#include "Classes/ui/ShadowLabelTTF.h"
#include "engine/core/Log.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"

namespace {
constexpr int kBubbleZOrder = 10;
constexpr float kFadeInSeconds = 0.1f;
constexpr float kFadeOutSeconds = 0.5f;
}  // namespace

BubbleLabel* BubbleLabel::popTipsShadow(const std::string& text, const std::string& fontName, float fontSize,
                                        const engine::Color3B& textColor, const engine::Vec2& shadowV,
                                        const engine::Color3B& shadowColor, engine::Node* parent,
                                        const engine::Vec2& position, float duration) {
    if (!parent) {
        engine::log("BubbleLabel::popTipsShadow no parent for \"%s\"", text.c_str());
        return nullptr;
    }
    auto* bubble = engine::makeAutoreleased<BubbleLabel>();
    parent->addChild(bubble, kBubbleZOrder);
    bubble->setPosition(position);
    bubble->addChild(ShadowLabelTTF::create(text, fontName, fontSize, textColor, shadowV, shadowColor));
    // The bubble fades as a whole (opacity cascades), so whatever a caller adds to it, a
    // plate behind the words for one, comes and goes with them; its last step takes it away.
    bubble->setOpacity(0);
    bubble->runAction(engine::Sequence::create({
        engine::FadeIn::create(kFadeInSeconds),
        engine::DelayTime::create(duration),
        engine::FadeOut::create(kFadeOutSeconds),
        engine::CallFunc::create([bubble] { bubble->removeFromParent(true); }),
    }));
    return bubble;
}
