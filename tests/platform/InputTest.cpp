/*
 * Drives pointer, key and ray queries through a headless engine with a small scene of three cells,
 * a labelled button and a cover picture. Input is queued or tapped on the host and takes effect
 * when a frame runs. The cells write the pointer events they receive to a shared list, whose order
 * the tests then compare.
 */
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Physics2D.h"
#include "platform/Ui.h"
#include "platform/headless/HeadlessHost.h"

namespace quillow {
namespace {

// Components are created by type inside the scene builder and cannot be handed the fixture's list,
// so they reach it through this pointer. It must be set before the scene loads and is valid only
// between SetUp and TearDown.
std::vector<std::string>* gEvents = nullptr;

// A cell-like receiver that logs every pointer event it gets.
struct Pad : Behaviour<Pad>,
             IPointerDownHandler,
             IPointerUpHandler,
             IPointerClickHandler,
             IPointerEnterHandler,
             IPointerExitHandler,
             IBeginDragHandler,
             IDragHandler,
             IEndDragHandler {
    void OnPointerDown(PointerEventData&) override { Log("down"); }
    void OnPointerUp(PointerEventData&) override { Log("up"); }
    void OnPointerClick(PointerEventData&) override { Log("click"); }
    void OnPointerEnter(PointerEventData&) override { Log("enter"); }
    void OnPointerExit(PointerEventData&) override { Log("exit"); }
    void OnBeginDrag(PointerEventData&) override { Log("begin"); }
    void OnDrag(PointerEventData&) override { Log("drag"); }
    void OnEndDrag(PointerEventData&) override { Log("end"); }
    void Log(const char* what) { gEvents->push_back(gameObject->name + ":" + what); }
};

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gEvents = &events;
        // The cells sit edge to edge: boxes are centred on their positions, so Cell0 spans x from
        // -50 to 50, Cell1 from 50 to 150 and Cell2 from 150 to 250.
        host.engine().RegisterScene("S", [](Scene& s) {
            for (int i = 0; i < 3; ++i) {
                auto* cell = s.CreateObject("Cell" + std::to_string(i));
                cell->localPosition = {i * 100.0f, 0};
                cell->AddComponent<BoxCollider2D>()->boxSize = {100, 100};
                cell->AddComponent<Pad>();
            }
            auto* button = s.CreateObject("Button");
            button->localPosition = {0, 500};
            button->size = {200, 100};
            button->AddComponent<Image>();
            button->AddComponent<Button>();
            auto* label = s.CreateObject("Label", button);
            label->size = {200, 100};
            // As a raycast target the label takes the hit in front of its parent button, so a
            // click has to travel up to reach the listener.
            label->AddComponent<Text>()->raycastTarget = true;
            // A picture drawn over Cell2 that takes pointer input hides it.
            auto* cover = s.CreateObject("Cover");
            cover->localPosition = {200, 0};
            cover->size = {100, 100};
            cover->AddComponent<Image>();
        });
        host.engine().LoadScene("S");
        host.Frame();
    }
    void TearDown() override { gEvents = nullptr; }
    GameObject* Get(const char* name) { return host.engine().scene()->Find(name); }
    std::vector<std::string> events;
    HeadlessHost host;
};

TEST_F(InputTest, ClickGoesToTheObjectUnderThePointer) {
    host.Tap(*Get("Cell0"));
    EXPECT_EQ(events,
              (std::vector<std::string>{"Cell0:enter", "Cell0:down", "Cell0:up", "Cell0:click"}));
}

TEST_F(InputTest, DragEventsGoToTheOriginWhileEnterFollowsThePointer) {
    Input& in = host.engine().input();
    in.QueuePointerDown(Get("Cell0")->position());
    // Press and move are queued together, so one frame has to handle both in order.
    in.QueuePointerMove(Get("Cell1")->position());
    host.Frame();
    // This is x = -300, well left of Cell0's edge at -50.
    in.QueuePointerMove(Get("Cell0")->position() + Vec2{-300, 0});  // off every cell
    in.QueuePointerUp(Get("Cell0")->position() + Vec2{-300, 0});
    host.Frame();
    // Exit and enter switch to Cell1, but begin, drag, up and end stay with Cell0, where the press
    // began. No click follows, because the release is not over Cell0.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "Cell0:enter", "Cell0:down", "Cell0:exit", "Cell1:enter", "Cell0:begin",
                          "Cell0:drag", "Cell1:exit", "Cell0:drag", "Cell0:up", "Cell0:end"}));
}

TEST_F(InputTest, TopmostTargetWinsAndClicksBubbleToTheControl) {
    // The cover and Cell2 share the same square, and the hit stops at the cover even though it
    // handles nothing.
    EXPECT_EQ(Input::RaycastTarget(*host.engine().scene(), Get("Cell2")->position()), Get("Cover"));
    host.Tap(*Get("Cover"));
    EXPECT_TRUE(events.empty()) << "the cover has no handlers and hides Cell2";
    int clicks = 0;
    Get("Button")->GetComponent<Button>()->AddListener([&] { ++clicks; });
    host.Tap(*Get("Label"));
    EXPECT_EQ(clicks, 1);
    // A disabled button must ignore the tap, so the count stays at 1.
    Get("Button")->GetComponent<Button>()->interactable = false;
    host.Tap(*Get("Label"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, KeysAreDownForTheFrameTheyArrive) {
    struct KeyWatch : Behaviour<KeyWatch> {
        int escapes = 0;
        int any = 0;
        void Update() override {
            // Each frame in which the key reads as down adds one, so a key still down in a second
            // frame would give 2.
            escapes += input().GetKeyDown(Key::Escape);
            any += input().anyKeyDown();
        }
    };
    auto* watch = Get("Cell0")->AddComponent<KeyWatch>();
    host.engine().input().QueueKeyDown(KeyFromName("Escape"));
    // The key arrives in the first of the three frames; the other two prove that it is cleared.
    host.Frames(3);
    EXPECT_EQ(watch->escapes, 1);
    EXPECT_EQ(watch->any, 1);
    EXPECT_EQ(KeyFromName("A"), 'a');
    EXPECT_EQ(KeyFromName("7"), '7');
    EXPECT_EQ(KeyFromName("Nope"), -1);
}

TEST_F(InputTest, RayQueryReturnsTheFirstColliderIncludingOneHoldingTheOrigin) {
    Scene& s = *host.engine().scene();
    // The origin lies inside Cell0, so the hit comes at distance 0 instead of the box being
    // skipped.
    auto hit = Raycast(s, {0, 0}, {0, -1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject->name, "Cell0");
    EXPECT_EQ(hit.distance, 0.0f);
    // Straight down from y = 300, Cell1's top edge at y = 50 is 250 away.
    hit = Raycast(s, {100, 300}, {0, -1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject->name, "Cell1");
    EXPECT_NEAR(hit.distance, 250.0f, 1e-3);
    // Starting below the cells and pointing further down, the ray must not find what lies behind
    // it.
    EXPECT_FALSE(Raycast(s, {100, -300}, {0, -1}));
    // An inactive object's collider no longer counts, so the ray that hit a moment ago now finds
    // nothing.
    Get("Cell1")->SetActive(false);
    EXPECT_FALSE(Raycast(s, {100, 300}, {0, -1}));
}

}  // namespace
}  // namespace quillow
