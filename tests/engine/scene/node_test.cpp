// Nodes: child order, transforms and bounds, cascading looks, notifications and changes
// of the tree from inside them.
#include "engine/scene/Node.h"

#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "tests/engine/scene/SceneTestSupport.h"

using namespace engine;

namespace {

// Builds small trees and checks how they order, place, tint and notify their nodes. Many tests
// need no running scene, because order, transforms, displayed colours and lookups are answered
// straight from the tree. The notification tests start a scene and add Recorder nodes, which write
// their events into the fixture's shared log, so one vector shows the order across several nodes.
// Recorders hold a reference to that log and may still write to it during teardown.
class NodeTest : public scenetest::SceneTest {
protected:
    std::vector<std::string> log;  // outlives TearDown, which still sends exits
};

// Writes its notifications into a shared log as "<name>:<event>".
class Recorder : public Node {
public:
    Recorder(std::vector<std::string>& log, std::string tagName) : log_(log) { setName(std::move(tagName)); }
    // Hands the new node to the autorelease pool, so the caller owns nothing and a parent's
    // reference is what keeps it beyond the frame.
    static Recorder* make(std::vector<std::string>& log, const std::string& name) {
        auto* r = new Recorder(log, name);
        r->autorelease();
        return r;
    }
    // The event is logged before the hook runs, so anything the hook causes appears after this
    // node's own entry. The hook is optional, and an empty one must be skipped because calling an
    // empty std::function throws.
    void onEnter() override {
        log_.push_back(getName() + ":enter");
        if (onEnterHook) onEnterHook();
    }
    void onShown() override { log_.push_back(getName() + ":shown"); }
    void onExit() override { log_.push_back(getName() + ":exit"); }
    std::function<void()> onEnterHook;

private:
    std::vector<std::string>& log_;
};

// Lists the names in the order in which the parent stores its children.
std::vector<std::string> namesOf(Node* parent) {
    std::vector<std::string> names;
    for (auto& child : parent->getChildren()) names.push_back(child->getName());
    return names;
}

TEST_F(NodeTest, ChildrenAreOrderedByZThenByInsertion) {
    Node* parent = Node::create();
    auto add = [&](const char* name, int z) {
        Node* n = Node::create();
        n->setName(name);
        parent->addChild(n, z);
        return n;
    };
    add("a", 0);
    Node* b = add("b", -1);
    add("c", 5);
    add("d", 0);
    add("e", -1);
    // Equal z keeps insertion order: b and e share -1, a and d share 0, and c comes last with 5.
    EXPECT_EQ(namesOf(parent), (std::vector<std::string>{"b", "e", "a", "d", "c"}));
    parent->reorderChild(b, 5);
    EXPECT_EQ(namesOf(parent), (std::vector<std::string>{"e", "a", "d", "c", "b"}))
        << "a reordered child goes after its new equals";
}

TEST_F(NodeTest, WorldBoundingBoxOfARotatedScaledChild) {
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2);
    Node* child = Node::create();
    child->setContentSize({40, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    // With the anchor at the centre, the position is the centre of the box, and rotation and scale
    // leave it in place.
    child->setPosition(10, 0);
    child->setRotation(90);
    child->setScale(1.5f);
    parent->addChild(child);
    // The child is 60 x 30 after its own scale, turned upright: 30 x 60, then doubled.
    Rect world = child->getWorldBoundingBox();
    EXPECT_NEAR(world.size.width, 60, 1e-3);
    EXPECT_NEAR(world.size.height, 120, 1e-3);
    // The child's centre (10, 0) is doubled by the parent and moved by (100, 100), which gives
    // (120, 100).
    EXPECT_NEAR(world.midX(), 120, 1e-3);
    EXPECT_NEAR(world.midY(), 100, 1e-3);
    // The plain bounding box stops at the parent's space, so it has the child's own scale and
    // rotation but not the parent's doubling.
    Rect inParent = child->getBoundingBox();
    EXPECT_NEAR(inParent.size.width, 30, 1e-3);
    EXPECT_NEAR(inParent.size.height, 60, 1e-3);
}

TEST_F(NodeTest, ClockwiseRotationAndSpaceConversionsRoundTrip) {
    Node* n = Node::create();
    n->setPosition(50, 50);
    n->setRotation(90);
    // Clockwise on screen: the node's +x axis points down.
    Vec2 p = n->convertToWorldSpace({10, 0});
    EXPECT_NEAR(p.x, 50, 1e-4);
    EXPECT_NEAR(p.y, 40, 1e-4);
    Vec2 back = n->convertToNodeSpace(p);
    EXPECT_NEAR(back.x, 10, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
}

TEST_F(NodeTest, CachedWorldTransformFollowsAMovedAncestor) {
    Node* grand = Node::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    grand->addChild(parent);
    parent->addChild(child);
    child->setPosition(1, 1);
    // This reading also fills the cached transforms. Without it the later checks could pass even
    // if a moved ancestor failed to invalidate its descendants.
    EXPECT_EQ(child->convertToWorldSpace({0, 0}), Vec2(1, 1));
    grand->setPosition(100, 0);
    EXPECT_EQ(child->convertToWorldSpace({0, 0}), Vec2(101, 1));
    parent->setScale(2);
    // The point (1, 0) becomes (2, 1) in the parent, is doubled to (4, 2) and then moved by the
    // grandparent's 100.
    EXPECT_EQ(child->convertToWorldSpace({1, 0}), Vec2(104, 2));
    parent->removeChild(child);
    // Removal has to invalidate the cache as well: without a parent the child's own position is
    // its world position.
    EXPECT_EQ(child->convertToWorldSpace({0, 0}), Vec2(1, 1));
}

TEST_F(NodeTest, OpacityAndColourCascadeToDisplayedValues) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    child->setOpacity(128);
    parent->setColor({255, 0, 128});
    child->setColor({128, 255, 255});
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    // Each channel is multiplied on its own and divided by 255: red 255 * 128 gives 128, green 0 *
    // 255 gives 0, blue 128 * 255 gives 128.
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{128, 0, 128}));
}

TEST_F(NodeTest, EnterAndShownGoParentFirstExitGoesChildrenFirst) {
    Scene* scene = runScene();
    Recorder* parent = Recorder::make(log, "parent");
    parent->addChild(Recorder::make(log, "child"));
    // The scene is already running, so adding the parent sends the notifications immediately. The
    // whole subtree enters before any node in it is told that it is shown.
    scene->addChild(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"parent:enter", "child:enter", "parent:shown", "child:shown"}));
    log.clear();
    parent->removeFromParent();
    EXPECT_EQ(log, (std::vector<std::string>{"child:exit", "parent:exit"}));
}

TEST_F(NodeTest, TreeMayChangeFromInsideOnEnter) {
    Scene* scene = runScene();
    Node* holder = Node::create();
    Recorder* first = Recorder::make(log, "first");
    Recorder* second = Recorder::make(log, "second");
    Recorder* added = Recorder::make(log, "added");
    holder->addChild(first);
    holder->addChild(second);
    // The first child removes its sibling and adds a new one while the parent is
    // walking its children.
    first->onEnterHook = [&] {
        // The removed sibling can still be examined afterwards, because the autorelease pool holds
        // a reference to it until a frame ends.
        second->removeFromParent();
        holder->addChild(added);
    };
    scene->addChild(holder);
    EXPECT_EQ(namesOf(holder), (std::vector<std::string>{"first", "added"}));
    // The new child must enter exactly once, although it is added to a running parent whose
    // children are still being walked. Either route could have entered it, or both.
    EXPECT_EQ(std::count(log.begin(), log.end(), "added:enter"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "second:enter"), 0);
    EXPECT_TRUE(added->isRunning());
    EXPECT_FALSE(second->isRunning());
}

TEST_F(NodeTest, AddingAChildThatHasAParentIsRefused) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* child = Node::create();
    a->addChild(child);
    std::string message;
    // Takes over the assert report, so that the refused calls are recorded here while the test
    // goes on.
    setAssertHandler([&](const std::string&, const std::string& m) { message = m; });
    b->addChild(child);
    // A node cannot become its own child either, since that would make the tree a cycle.
    a->addChild(a);
    // The handler refers to a local variable, so it must be removed before the test ends.
    setAssertHandler({});
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(child->getParent(), a);
    EXPECT_EQ(b->getChildrenCount(), 0u);
}

TEST_F(NodeTest, FindsChildrenByTagAndDescendantsByName) {
    Node* root = Node::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    // The tag lookup below searches direct children, while the name search also reaches the leaf
    // two levels down.
    root->addChild(mid, 0, 801);
    mid->addChild(leaf, 0, std::string("spinButton"));
    EXPECT_EQ(root->getChildByTag(801), mid);
    EXPECT_EQ(root->getChildByTag(802), nullptr);
    EXPECT_EQ(root->findDescendantByName("spinButton"), leaf);
    EXPECT_TRUE(root->isAncestorOf(leaf));
    root->removeChildByTag(801);
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

TEST_F(NodeTest, VisibilityOnScreenNeedsEveryAncestorVisible) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    EXPECT_TRUE(child->isVisibleOnScreen());
    parent->setVisible(false);
    EXPECT_FALSE(child->isVisibleOnScreen());
    // The node's own flag is untouched by the parent, so showing the parent again is enough to
    // bring the child back.
    EXPECT_TRUE(child->isVisible());
}

}  // namespace
