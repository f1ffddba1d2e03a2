/*
 * Checks that positions and ray hits follow each change to a chain of parents, and that the engine
 * runs component steps in a fixed order. The first fixture builds Root, Middle and Leaf in a line
 * with a box on the leaf, plus a separate Other to move it under. Its tests change a transform or
 * box and query at once, with no frame between, so a stale answer would show. The step test
 * instead logs through a global pointer, which must be set before the first frame and stay set
 * until the scene is unloaded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/Scene.h"
#include "platform/headless/HeadlessHost.h"

namespace quillow {
namespace {

// World transforms and collider boxes are kept between queries; every way a transform they come
// from can change must show in the next answer.
class TransformCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host.engine().RegisterScene("S", [this](Scene& s) {
            root = s.CreateObject("Root");
            middle = s.CreateObject("Middle", root);
            leaf = s.CreateObject("Leaf", middle);
            other = s.CreateObject("Other");
            // The leaf ends up at 100 + 10 = 110, and its 20 wide box covers x from 100 to 120.
            middle->localPosition = {100.0f, 0.0f};
            leaf->localPosition = {10.0f, 0.0f};
            box = leaf->AddComponent<BoxCollider2D>();
            box->boxSize = {20.0f, 20.0f};
        });
        host.engine().LoadScene("S");
        host.Frame();
    }
    // Where a ray straight down from high above `x` lands first, or null.
    const GameObject* HitBelow(float x) {
        // The ray starts at y = 1000, so colliders placed higher than that would be missed.
        const RaycastHit2D hit = Raycast(*host.engine().scene(), {x, 1000.0f}, {0.0f, -1.0f});
        return hit ? hit.collider->gameObject : nullptr;
    }
    HeadlessHost host;
    GameObject* root = nullptr;
    GameObject* middle = nullptr;
    GameObject* leaf = nullptr;
    GameObject* other = nullptr;
    BoxCollider2D* box = nullptr;
};

TEST_F(TransformCacheTest, AnyAncestorsChangeMovesTheLeafAndItsCollider) {
    // These first queries give the caches something to hold; without them the later checks could
    // pass on a first calculation.
    EXPECT_EQ(leaf->position(), (Vec2{110.0f, 0.0f}));
    EXPECT_EQ(HitBelow(110.0f), leaf);

    root->localPosition = {0.0f, 50.0f};
    EXPECT_EQ(leaf->position(), (Vec2{110.0f, 50.0f}));
    root->localScale = {2.0f, 2.0f};
    // The root's scale applies to what hangs below it, not to its own position: 2 * 110 = 220,
    // while y stays 50.
    EXPECT_EQ(leaf->position(), (Vec2{220.0f, 50.0f}));
    EXPECT_EQ(leaf->lossyScale(), (Vec2{2.0f, 2.0f}));
    // The box is now centred on 220 and covers 200 to 240. The 235 below would miss a box that had
    // moved but kept its old width, 210 to 230.
    EXPECT_EQ(HitBelow(110.0f), nullptr);
    EXPECT_EQ(HitBelow(235.0f), leaf);  // the box doubled with the scale: 40 wide
    root->localRotation = 90.0f;
    // A quarter turn takes the offset (220, 0) to (0, 220), and the root's own 50 makes y 270. The
    // comparison is loose because sine and cosine round.
    EXPECT_NEAR(leaf->position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(leaf->position().y, 270.0f, 1e-3f);
    EXPECT_EQ(HitBelow(0.0f), leaf);

    // Moved under another parent, and the moved box follows its new parent.
    leaf->SetParent(other, false);
    EXPECT_EQ(leaf->position(), (Vec2{10.0f, 0.0f}));
    EXPECT_EQ(HitBelow(10.0f), leaf);
    // Changes one coordinate in place instead of assigning a whole vector; this must be noticed as
    // well.
    other->localPosition.x += 500.0f;
    EXPECT_EQ(HitBelow(10.0f), nullptr);
    EXPECT_EQ(HitBelow(510.0f), leaf);
}

TEST_F(TransformCacheTest, TheColliderFollowsItsOwnBoxAndOffset) {
    box->boxSize = {400.0f, 20.0f};
    // 400 wide around 110 reaches from -90 to 310. The offset then moves the centre to -290, so
    // the box covers -490 to -90 and leaves 290 free.
    EXPECT_EQ(HitBelow(290.0f), leaf);
    box->offset = {-400.0f, 0.0f};
    EXPECT_EQ(HitBelow(290.0f), nullptr);
    EXPECT_EQ(HitBelow(-290.0f), leaf);
}

TEST_F(TransformCacheTest, ACloneStartsFromItsOwnPlaceNotTheOriginals) {
    GameObject* copy = host.engine().Instantiate(*leaf, other, {-300.0f, 0.0f});
    EXPECT_EQ(copy->position(), (Vec2{-300.0f, 0.0f}));
    EXPECT_EQ(HitBelow(-300.0f), copy);
    EXPECT_EQ(HitBelow(110.0f), leaf);
    host.engine().Destroy(copy);
    // The destroyed copy must be gone for rays at once, without a frame in between.
    EXPECT_EQ(HitBelow(-300.0f), nullptr);
}

std::vector<std::string>* gSteps = nullptr;

// Logs its steps; can make a sibling during its Update.
class Stepper : public Behaviour<Stepper> {
  public:
    std::string label;
    bool spawn = false;
    void Start() override { gSteps->push_back(label + ".Start"); }
    void Update() override {
        gSteps->push_back(label + ".Update");
        if (spawn) {
            // Cleared first, so just one child is made. The child's label is set after the
            // component is added, which works because Start doesn't run until the next frame.
            spawn = false;
            auto* made = gameObject->scene()->CreateObject(label + "Child");
            made->AddComponent<Stepper>()->label = label + "child";
        }
    }
    void LateUpdate() override { gSteps->push_back(label + ".Late"); }
};

// Has neither step: the frame stops visiting it, and that must not skip the others.
class Quiet : public Behaviour<Quiet> {};

TEST(EngineStepListTest, StepsRunInCreationOrderSkippingTheGoneAndWaitingForTheNewcomers) {
    std::vector<std::string> steps;
    gSteps = &steps;
    HeadlessHost host;
    Stepper* a = nullptr;
    Stepper* b = nullptr;
    Stepper* c = nullptr;
    host.engine().RegisterScene("S", [&](Scene& s) {
        a = s.CreateObject("A")->AddComponent<Stepper>();
        a->label = "a";
        // Sits between two steppers, so dropping it from the list while walking would skip b if
        // the walk lost its place.
        s.CreateObject("Q")->AddComponent<Quiet>();
        b = s.CreateObject("B")->AddComponent<Stepper>();
        b->label = "b";
        c = s.CreateObject("C")->AddComponent<Stepper>();
        c->label = "c";
    });
    host.engine().LoadScene("S");
    a->spawn = true;
    host.Frame();
    // The child made in a's Update has no step in this frame, not even the late one.
    EXPECT_EQ(steps,
              (std::vector<std::string>{"a.Start", "b.Start", "c.Start", "a.Update", "b.Update",
                                        "c.Update", "a.Late", "b.Late", "c.Late"}));
    steps.clear();
    host.engine().Destroy(b->gameObject);
    c->gameObject->SetActive(false);
    host.Frame();
    // The newcomer's Start comes before all updates, and neither the destroyed b nor the inactive
    // c is visited.
    EXPECT_EQ(steps, (std::vector<std::string>{"achild.Start", "a.Update", "achild.Update",
                                               "a.Late", "achild.Late"}));
    steps.clear();
    c->gameObject->SetActive(true);
    host.Frame();
    // Back from being inactive, c gets no second Start and returns to its place by creation, ahead
    // of the younger child.
    EXPECT_EQ(steps, (std::vector<std::string>{"a.Update", "c.Update", "achild.Update", "a.Late",
                                               "c.Late", "achild.Late"}));
    host.engine().UnloadScene();
    gSteps = nullptr;
}

}  // namespace
}  // namespace quillow
