// The slider: a touch on its track puts the value under the finger and follows it,
// reports each change and the value when the finger lifts; touches beside it pass.
#include "engine/scene/Slider.h"

#include <vector>

#include "engine/scene/ProgressBar.h"

#include "tests/engine/scene/SceneTestSupport.h"

using namespace engine;

namespace {

Sprite* box(float width, float height) {
    Sprite* sprite = Sprite::create();
    sprite->setContentSize({width, height});
    return sprite;
}

class SliderTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Scene* scene = runScene();
        slider = Slider::create(box(400, 20), box(392, 14), box(40, 40), -10);
        ASSERT_NE(slider, nullptr);
        slider->setPosition(500, 300);  // the track runs from x 300 to 700
        scene->addChild(slider);
        slider->setOnChange([this](Slider*, float value) { changes.push_back(value); });
        slider->setOnRelease([this](Slider*, float value) { releases.push_back(value); });
        director().step(Director::kFixedStep);
    }
    TouchDispatcher& touches() { return director().getTouchDispatcher(); }
    Slider* slider = nullptr;
    std::vector<float> changes, releases;
};

TEST_F(SliderTest, ATouchOnTheTrackSetsTheValueFollowsTheFingerAndReportsTheRelease) {
    EXPECT_FLOAT_EQ(slider->getValue(), 0);
    touches().touchBegan(1, {400, 305});
    EXPECT_FLOAT_EQ(slider->getValue(), 0.25f);
    EXPECT_TRUE(slider->isDragging());
    touches().touchMoved(1, {600, 360});  // the finger may wander off the track while it drags
    EXPECT_FLOAT_EQ(slider->getValue(), 0.75f);
    touches().touchMoved(1, {900, 300});
    EXPECT_FLOAT_EQ(slider->getValue(), 1.0f) << "clamped at the right end";
    touches().touchEnded(1, {900, 300});
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.75f, 1.0f}));
    EXPECT_EQ(releases, (std::vector<float>{1.0f}));
    EXPECT_FLOAT_EQ(slider->getThumb()->getPositionX(), 400) << "the thumb stands at the right end";
}

TEST_F(SliderTest, TouchesBesideTheTrackPassAndSetValueReportsNothing) {
    touches().touchBegan(1, {500, 340});  // above the thumb's reach
    touches().touchEnded(1, {500, 340});
    touches().touchBegan(2, {250, 300});  // left of the track and the thumb
    touches().touchEnded(2, {250, 300});
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(releases.empty());
    slider->setValue(2);
    EXPECT_FLOAT_EQ(slider->getValue(), 1);
    slider->setValue(-1);
    EXPECT_FLOAT_EQ(slider->getValue(), 0);
    EXPECT_TRUE(changes.empty());

    // The left end, within half a thumb: 0.
    touches().touchBegan(3, {285, 300});
    touches().touchCancelled(3, {285, 300});
    EXPECT_FLOAT_EQ(slider->getValue(), 0);
    EXPECT_EQ(releases, (std::vector<float>{0.0f})) << "a cancelled touch still ends the drag";
    EXPECT_FALSE(slider->isDragging());
}

// With the thumb kept inside, the thumb's centre runs from 20 to 380 of the 400 track
// (half its 40 width from each end) and a finger there means the ends.
TEST_F(SliderTest, AThumbKeptInsideTheTrackNeverStandsBeyondItsEnds) {
    slider->setThumbInside(true);
    struct Case {
        float value, thumbX, fill;
    };
    for (const Case c : {Case{0, 20, 5}, Case{0.5f, 200, 50}, Case{1, 380, 95}}) {
        slider->setValue(c.value);
        EXPECT_FLOAT_EQ(slider->getThumb()->getPositionX(), c.thumbX) << c.value;
        const Rect thumb = slider->getThumb()->getWorldBoundingBox(), track = slider->getWorldBoundingBox();
        EXPECT_GE(thumb.minX(), track.minX()) << c.value;
        EXPECT_LE(thumb.maxX(), track.maxX()) << c.value;
        for (const auto& child : slider->getChildren()) {
            if (auto* fill = dynamic_cast<ProgressBar*>(child.get())) {
                EXPECT_FLOAT_EQ(fill->getPercentage(), c.fill) << c.value << ": the fill ends under the thumb";
            }
        }
    }
    touches().touchBegan(1, {310, 300});  // within half a thumb of the left end
    EXPECT_FLOAT_EQ(slider->getValue(), 0);
    touches().touchMoved(1, {500, 300});
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
    touches().touchMoved(1, {695, 300});
    EXPECT_FLOAT_EQ(slider->getValue(), 1);
    touches().touchEnded(1, {695, 300});
    EXPECT_EQ(releases, (std::vector<float>{1.0f}));
}

}  // namespace
