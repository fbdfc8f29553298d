/*
 * Builds a symbol's sprites on the reel's screen node and plays its drop, the mark before it
 * explodes and the explosion. Movements are action sequences run on the sprite; a drop ends in
 * landed(), which reports to the reel. The reel also supplies the style numbers for the mark and
 * the blast, and takes the symbol back into its pool at the end of bomb(). Painting a special
 * symbol and undoing it work as a pair over id_ and originalID_.
 */
#include "Classes/slot/Symbol.h"

#include <string>

#include "Classes/slot/Reel.h"
#include "Classes/slot/rules/RandomSource.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

namespace {

constexpr int kSymbolDrawOrder = 1;
const engine::Color3B kReadyTint{72, 72, 67};

std::string frameOf(int id) { return std::to_string(id) + ".png"; }

}  // namespace

// Falls through to an empty sprite both when the frame is not cached and when creation fails, so
// callers use the result without a null check.
engine::Sprite* Symbol::spriteForFrame(const std::string& frameName) {
    if (engine::SpriteFrameCache::shared().hasSpriteFrame(frameName))
        if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frameName)) return sprite;
    return engine::Sprite::create();
}

Symbol* Symbol::makeWithReel(Reel* reel, int id, SymbolPosition position) {
    auto* symbol = new Symbol();
    if (!symbol->initWithReel(reel, id, position)) {
        // The destructor runs here on a symbol that has no sprite yet, which is why it tests
        // sprite_ first.
        delete symbol;
        return nullptr;
    }
    // The caller gets an autoreleased object and must retain it to keep it.
    symbol->autorelease();
    return symbol;
}

bool Symbol::initWithReel(Reel* reel, int id, SymbolPosition position) {
    if (!reel) {
        engine::log("Symbol::initWithReel no reel for symbol %d", id);
        return false;
    }
    state_ = SymbolReset;
    reel_ = reel;
    id_ = originalID_ = id;
    position_ = position;
    engine::Node* screen = reel->getScreenNode();
    sprite_ = spriteForFrame(frameOf(id));
    if (screen) screen->addChild(sprite_.get(), kSymbolDrawOrder);

    // One probe for the first themed frame decides the name prefix for all the debris; the number
    // is drawn per piece, so pictures can repeat.
    const std::string theme =
        engine::SpriteFrameCache::shared().hasSpriteFrame("ThemeDebris1.png") ? "ThemeDebris" : "Debris";
    RandomSource& random = RandomSource::engine();
    for (int i = 0; i < kDebrisCount; ++i) {
        engine::Sprite* piece = spriteForFrame(theme + std::to_string(random.below(11) + 1) + ".png");
        piece->setVisible(false);
        if (screen) screen->addChild(piece, kSymbolDrawOrder);
        debris_.emplace_back(piece);
    }
    state_ = SymbolReady;
    return true;
}

Symbol::~Symbol() {
    if (sprite_) {
        sprite_->stopAllActions();
        sprite_->removeFromParent();
    }
    for (auto& piece : debris_) {
        piece->stopAllActions();
        piece->removeFromParent();
    }
    // The blast from bomb() is set to remove itself when it finishes; the mark is not, so it has
    // to be taken off here.
    if (readBombEffect_) readBombEffect_->removeFromParent();
}

void Symbol::landed() {
    // Set before the callback so that the reel already sees this symbol as landed.
    state_ = SymbolLanded;
    if (reel_) reel_->symbolActionEndCallback();
}

void Symbol::dropFrom(const engine::Vec2& from, const engine::Vec2& to, float duration) {
    using namespace engine;
    sprite_->stopAllActions();
    sprite_->setPosition(from);
    // Captured by both callbacks, this reference keeps the symbol alive while the sequence still
    // holds them.
    RefPtr<Symbol> self(this);
    // The bounce adds two steps of 0.08 s, so a drop of 0.5 s reports its landing after about 0.66
    // s. The last MoveTo names the target itself, so the sprite ends exactly on it.
    sprite_->runAction(Sequence::create({
        CallFunc::create([self] { self->state_ = SymbolMoving; }),
        EaseIn::create(MoveTo::create(duration, to), 1.5f),
        MoveBy::create(0.08f, Vec2(0, 20)),
        MoveTo::create(0.08f, to),
        CallFunc::create([self] { self->landed(); }),
    }));
}

void Symbol::dropDestoryFrom(const engine::Vec2& from, const engine::Vec2& to, float duration) {
    using namespace engine;
    sprite_->stopAllActions();
    sprite_->setPosition(from);
    RefPtr<Symbol> self(this);
    // Without a bounce the landing is reported as soon as `duration` has passed.
    sprite_->runAction(Sequence::create({
        CallFunc::create([self] { self->state_ = SymbolMoving; }),
        EaseIn::create(MoveTo::create(duration, to), 1.5f),
        CallFunc::create([self] { self->landed(); }),
    }));
}

void Symbol::readyBomb() {
    using namespace engine;
    if (!reel_) return;
    Node* parent = sprite_->getParent();
    if (!parent) return;
    // Style 4 stores nothing in readBombEffect_: its four sprites each end with RemoveSelf.
    if (reel_->getSymbolSelect() == 4) {
        // A dark copy of the picture held over the symbol, and three lightning flashes.
        Sprite* shade = spriteForFrame(frameOf(id_));
        shade->setPosition(sprite_->getPosition());
        parent->addChild(shade, kSymbolDrawOrder);
        shade->runAction(Sequence::create({TintTo::create(0.01f, kReadyTint), DelayTime::create(1.6f),
                                           TintTo::create(0.4f, Color3B::white()), RemoveSelf::create()}));
        for (int i = 1; i <= 3; ++i) {
            Sprite* flash = spriteForFrame("Lightning" + std::to_string(i) + ".png");
            flash->setPosition(sprite_->getPosition());
            flash->setOpacity(0);
            flash->setBlendMode(BlendMode::Additive);
            parent->addChild(flash, kSymbolDrawOrder);
            // The starts are staggered by 0.2 s: flash 3 waits 0.6 s, is full at 0.8 s and gone at
            // 2.6 s, after the shade has left at about 2 s.
            flash->runAction(Sequence::create({DelayTime::create(0.2f * static_cast<float>(i)), FadeIn::create(0.2f),
                                               FadeOut::create(1.8f), RemoveSelf::create()}));
        }
        return;
    }
    // Styles 1 to 3: a particle effect of the machine's around the symbol.
    const int style = reel_->getSymbolSelect();
    ParticleSystem* mark = machineParticles(style == 1 ? "ReadyBomb.plist" : "ReadyStar.plist");
    if (!mark) return;
    if (style == 2) {
        if (Texture* star = TextureCache::shared().addImage("DaubStar.png")) mark->setTexture(star);
    }
    // Reached only once the new effect exists, so a machine without the file keeps whatever mark
    // was there.
    removeReadBombEffect();
    mark->setPositionType(ParticlePositionType::Free);
    mark->setPosition(sprite_->getPosition());
    parent->addChild(mark, kSymbolDrawOrder);
    readBombEffect_ = mark;
}

// Needs a non-null reel_; both callers check it first.
engine::ParticleSystem* Symbol::machineParticles(const std::string& name) const {
    // A machine package without this effect simply shows none.
    const std::string path = reel_->machineFile(name);
    if (!engine::FileUtils::shared().isFileExist(path)) return nullptr;
    return engine::ParticleSystem::create(path);
}

void Symbol::removeReadBombEffect() {
    if (!readBombEffect_) return;
    readBombEffect_->removeFromParent();
    readBombEffect_ = nullptr;
}

void Symbol::flyDebris() {
    using namespace engine;
    RandomSource& random = RandomSource::engine();
    const Vec2 at = sprite_->getPosition();
    for (auto& piece : debris_) {
        // A pooled symbol's pieces may still carry the hidden, faded state of their last flight,
        // so everything is reset before the new one.
        piece->stopAllActions();
        piece->setVisible(true);
        piece->setOpacity(255);
        piece->setScale(0.6f);
        piece->setPosition(at);
        // With a draw of 10, d is 30: the piece rises 30 while moving 30 sideways, then ends 60
        // sideways from the start and `fall` below it.
        const float d = 3.0f * static_cast<float>(random.below(20));
        const float u = random.below(2) ? d : -d;
        const float up = static_cast<float>(random.below(4) + 1) * 0.05f;
        const float down = static_cast<float>(random.below(10) + 2) * 0.05f;
        const float fall = 20.0f * static_cast<float>(random.below(10));
        piece->runAction(Sequence::create({
            EaseOut::create(MoveTo::create(up, Vec2(at.x + u, at.y + d)), 1.5f),
            Spawn::create({EaseIn::create(MoveTo::create(down, Vec2(at.x + 2 * u, at.y - fall)), 1.5f),
                           FadeOut::create(0.4f)}),
            Hide::create(),
        }));
    }
}

void Symbol::bomb() {
    using namespace engine;
    if (!reel_) return;
    RefPtr<Symbol> keep(this);  // the pool may become the last holder once the cell empties
    Node* parent = sprite_->getParent();
    const int style = reel_->getSymbolBomb();
    ParticleSystem* blast = machineParticles(style == 1 ? "Smoke.plist" : "Star.plist");
    if (blast && parent) {
        if (style == 1) {
            RandomSource& random = RandomSource::engine();
            // Gravity pulls left and up: draws of 20 and 30 give (-80, 80).
            const float gx = static_cast<float>(random.below(50)) - 100;
            const float gy = static_cast<float>(random.below(100)) + 50;
            blast->setGravity(Vec2(gx, gy));
        }
        blast->setPosition(sprite_->getPosition());
        blast->setPositionType(ParticlePositionType::Free);
        blast->setAutoRemoveOnFinish(true);
        parent->addChild(blast, kSymbolDrawOrder);
        bombEffect_ = blast;
    }
    if (style == 1) flyDebris();
    // The blast and debris have already read the sprite's position and parent by the time the cell
    // is emptied and the symbol is pooled.
    reel_->bombSymbol(this);
    if (reel_->getSymbolSelect() != 4) removeReadBombEffect();
    reel_->putSymbol2Pool(this);
}

void Symbol::showFrameOf(int id) {
    const std::string name = frameOf(id);
    // If the frame is not loaded the old picture stays, though the callers still change id_.
    if (engine::SpriteFrameCache::shared().hasSpriteFrame(name)) sprite_->setSpriteFrame(name);
}

void Symbol::tranform2SpecialSymbol(int id) {
    // Undo one special symbol before painting another: going from 5 to 300 remembers 5, but going
    // on to 400 would remember 300 and lose the 5. An id that is not special changes only
    // originalID_.
    originalID_ = id_;
    if (!SymbolID::isSpecial(id)) return;
    id_ = id;
    showFrameOf(id);
}

void Symbol::fixSpriteWithOriginalID() {
    // Equal ids mean nothing is painted over the drawn symbol.
    if (originalID_ == id_) return;
    showFrameOf(originalID_);
    id_ = originalID_;
}

void Symbol::install() { sprite_->setVisible(true); }

// Only hides the sprite; it stays a child of its node, so install() can show it again.
void Symbol::uninstall() { sprite_->setVisible(false); }

// Resets state and position alone; the ids, picture, debris and chest values stay as they were.
void Symbol::restoreState() {
    state_ = SymbolReset;
    position_ = SymbolBottom;
}
