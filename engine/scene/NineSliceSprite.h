#pragma once
// A picture stretched to any size without stretching its corners: the cap insets cut
// it into a 3 x 3 grid; corners keep their size, edges stretch along one axis, the
// centre along both. When the size is smaller than the two caps together, the caps
// shrink in proportion.
#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

// Widths of the fixed borders, in picture pixels.
struct CapInsets {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool isZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};

class NineSliceSprite : public Node {
public:
    // From a frame of that name when the sprite-frame cache has one, else the file.
    // Zero insets mean a third of the picture on each side. nullptr when neither loads.
    [[nodiscard]] static NineSliceSprite* create(const std::string& name, CapInsets insets = {});
    [[nodiscard]] static NineSliceSprite* createWithSpriteFrame(SpriteFrame* frame, CapInsets insets = {});
    const char* getTypeName() const override { return "NineSliceSprite"; }

    const CapInsets& getCapInsets() const { return insets_; }
    void setCapInsets(const CapInsets& insets);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    // The content size is the size drawn (it starts as the picture's size).
    void setPreferredSize(const Size& size) { setContentSize(size); }

    void draw(Renderer& renderer, const DrawState& state) override;

private:
    NineSliceSprite(SpriteFrame* frame, CapInsets insets);
    RefPtr<SpriteFrame> frame_;
    CapInsets insets_;
};

}  // namespace engine
