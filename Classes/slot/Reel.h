#pragma once
// One of the five columns: three visible cells, the shuffled stack new symbols come
// from, a pool of idle symbols, and the three movements of a spin - clean (the old
// symbols fall out), spin (three new ones fall in) and fill (after explosions the
// survivors fall into the gaps and new ones drop in from the top).
//
// The decisions (the shuffle, which symbol goes where) are `ReelColumn`'s; this class
// gives them pictures and timings, and calls back the machine when every reel is done.
// Rows for drops: row n is at y = reel y + (5 - n) * (135 + gap) + 5; 4, 5 and 6 are the
// top, middle and bottom cells, 3 is just above the window, 7 to 9 below it.
#include <string>
#include <unordered_map>
#include <vector>

#include "Classes/slot/Symbol.h"
#include "Classes/slot/rules/ReelColumn.h"
#include "Classes/slot/rules/SlotEnums.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

class Slot;

class Reel : public engine::Ref {
public:
    static constexpr float kSymbolSize = 135;
    static constexpr float kDropUnit = 0.1f;
    static constexpr float kRowStagger = 0.05f;
    static constexpr float kCleanOrSpinDrop = 0.3f;

    // A reel with its strip from the machine; nullptr without a machine or strip.
    static Reel* makeWithSlot(Slot* slot, int reelID);
    ~Reel() override;

    virtual Slot* getslot() const { return slot_; }
    virtual void setslot(Slot* slot) { slot_ = slot; }
    virtual int getreelID() const { return reelID_; }
    virtual void setreelID(int id) { reelID_ = id; }
    virtual const engine::Vec2& getreelPosition() const { return reelPosition_; }
    virtual void setreelPosition(const engine::Vec2& position) { reelPosition_ = position; }
    virtual ReelState getstate() const { return state_; }
    virtual void setstate(ReelState state) { state_ = state; }
    virtual float getreelWidth() const { return reelWidth_; }
    virtual void setreelWidth(float width) { reelWidth_ = width; }
    virtual bool getisTopSymbolExist() const { return symbolAt(SymbolTop) != nullptr; }
    virtual bool getisMiddleSymbolExist() const { return symbolAt(SymbolMiddle) != nullptr; }
    virtual bool getisBottomSymbolExist() const { return symbolAt(SymbolBottom) != nullptr; }
    virtual Symbol* gettopSymbol() const { return symbolAt(SymbolTop); }
    virtual Symbol* getmiddleSymbol() const { return symbolAt(SymbolMiddle); }
    virtual Symbol* getbottomSymbol() const { return symbolAt(SymbolBottom); }
    virtual engine::Array* getreelData() const { return reelData_.get(); }
    // The stack as it stands, front first (a copy; the reel keeps its own).
    virtual engine::Array* getrandomSymbolStack() const;

    void reelSpinInit();
    void cleanReel();
    void reelSpin();
    void reelChangeState2KReelFillSpin() { state_ = ReelFillSpin; }
    void reelFillSpin();
    void bombSymbol(Symbol* symbol);
    void putSymbol2Pool(Symbol* symbol);
    engine::Vec2 getSymbolPositionWithNumber(int n) const;
    void symbolActionEndCallback();

    Symbol* symbolAt(SymbolPosition position) const { return cells_[position].get(); }
    size_t poolSize() const { return pool_.size(); }
    size_t surplusCount() const { return surplus_.size(); }
    bool isPooled(const Symbol* symbol) const;
    // What symbols need of their machine: the screen, the mark and explosion styles,
    // the machine folder's files.
    engine::Node* getScreenNode() const;
    int getSymbolSelect() const;
    int getSymbolBomb() const;
    std::string machineFile(const std::string& name) const;

private:
    Reel() = default;
    bool initWithSlot(Slot* slot, int reelID);
    Symbol* takeSymbol(int id, SymbolPosition position);
    void discardSurplus();
    // Runs `then` on the slot screen after `wait` seconds.
    void afterWait(float wait, std::function<void()> then);

    Slot* slot_ = nullptr;
    int reelID_ = 0;
    engine::Vec2 reelPosition_;
    ReelState state_ = ReelInit;
    float reelWidth_ = kSymbolSize;
    float rowGap_ = 0;
    engine::RefPtr<engine::Array> reelData_;
    ReelColumn column_;
    engine::RefPtr<Symbol> cells_[3];
    std::unordered_map<int, engine::RefPtr<Symbol>> pool_;
    std::vector<engine::RefPtr<Symbol>> surplus_;
};
