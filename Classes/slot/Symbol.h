#pragma once
// One cell's picture on a reel: the symbol id it shows (and the id it had before a
// special symbol was painted over it), its sprite and debris on the slot screen, and
// its movements: drops with a bounce, the mark before an explosion, the explosion.
//
// The sprite and the eleven debris sprites are children of the slot screen at draw
// order 1; the symbol owns them and takes them off the screen when it is destroyed.
// Missing art (a headless run without sheets) gives empty sprites, so the movements
// and their timings run the same.
#include <string>
#include <vector>

#include "Classes/slot/rules/SlotEnums.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Sprite.h"

class Reel;
namespace engine {
class ParticleSystem;
}

class Symbol : public engine::Ref {
public:
    static constexpr int kDebrisCount = 11;

    // A symbol for `id` at `position`, its sprite hidden at first; nullptr without a reel.
    static Symbol* makeWithReel(Reel* reel, int id, SymbolPosition position);
    ~Symbol() override;

    virtual Reel* getreel() const { return reel_; }
    virtual void setreel(Reel* reel) { reel_ = reel; }
    virtual int getID() const { return id_; }
    virtual void setID(int id) { id_ = id; }
    virtual int getoriginalID() const { return originalID_; }
    virtual void setoriginalID(int id) { originalID_ = id; }
    virtual engine::Sprite* getsprite() const { return sprite_.get(); }
    virtual void setsprite(engine::Sprite* sprite) { sprite_ = sprite; }
    virtual engine::Node* getreadBombEffect() const { return readBombEffect_.get(); }
    virtual void setreadBombEffect(engine::Node* effect) { readBombEffect_ = effect; }
    virtual engine::Node* getbombEffect() const { return bombEffect_.get(); }
    virtual void setbombEffect(engine::Node* effect) { bombEffect_ = effect; }
    virtual SymbolState getstate() const { return state_; }
    virtual void setstate(SymbolState state) { state_ = state; }
    virtual SymbolPosition getposition() const { return position_; }
    virtual void setposition(SymbolPosition position) { position_ = position; }
    virtual const std::vector<engine::RefPtr<engine::Sprite>>& getdebrisArray() const { return debris_; }
    virtual ChestWinType getchestWintype() const { return chestWinType_; }
    virtual void setchestWintype(ChestWinType type) { chestWinType_ = type; }
    virtual float getchestWinCoinsReward() const { return chestWinCoinsReward_; }
    virtual void setchestWinCoinsReward(float reward) { chestWinCoinsReward_ = reward; }

    // Drops the sprite from one point to another in `duration` with a small bounce at
    // the end, then tells the reel it landed.
    void dropFrom(const engine::Vec2& from, const engine::Vec2& to, float duration);
    // The same without the bounce: the fall out of the window.
    void dropDestoryFrom(const engine::Vec2& from, const engine::Vec2& to, float duration);
    // The mark of a winning symbol before it explodes, in the machine's style.
    void readyBomb();
    void removeReadBombEffect();
    // Explodes: debris flies, the reel's cell empties, the symbol goes back to the pool.
    void bomb();
    // Paints a special symbol (300, 400, 500, 600) over the one drawn; remembers the drawn id.
    void tranform2SpecialSymbol(int id);
    // Shows the drawn symbol again after a special symbol.
    void fixSpriteWithOriginalID();
    void install();
    void uninstall();
    void restoreState();
    void changeState2(SymbolState state) { state_ = state; }

    // The picture of a frame, or an empty sprite when the frame is not loaded.
    static engine::Sprite* spriteForFrame(const std::string& frameName);

private:
    Symbol() = default;
    bool initWithReel(Reel* reel, int id, SymbolPosition position);
    void showFrameOf(int id);
    engine::ParticleSystem* machineParticles(const std::string& name) const;
    void flyDebris();
    void landed();

    Reel* reel_ = nullptr;
    int id_ = 0;
    int originalID_ = 0;
    engine::RefPtr<engine::Sprite> sprite_;
    engine::RefPtr<engine::Node> readBombEffect_;
    engine::RefPtr<engine::Node> bombEffect_;
    SymbolState state_ = SymbolReset;
    SymbolPosition position_ = SymbolBottom;
    std::vector<engine::RefPtr<engine::Sprite>> debris_;
    ChestWinType chestWinType_ = ChestWinCoins;
    float chestWinCoinsReward_ = 0;
};
