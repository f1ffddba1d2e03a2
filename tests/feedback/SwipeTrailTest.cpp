#include <gtest/gtest.h>

#include "feedback/SwipeTrail.h"
#include "helpers/WorldFixture.h"

namespace quillow {
namespace {

class SwipeTrailTest : public WorldFixture {
  protected:
    SwipeTrail& trail() { return *scene().FindObjectOfType<SwipeTrail>(); }
};

TEST_F(SwipeTrailTest, ASwipeLeavesSparklesAlongItsPathThatFadeQuickly) {
    Load(0);
    host.Frame();
    // A tap that does not move leaves no trail.
    host.Tap(Cell(0));
    EXPECT_EQ(trail().Showing(), 0);

    host.PointerDown(Cell(0));
    host.Frame();
    host.PointerMove(Cell(3));
    host.Frame();
    // Three cells of 88 units at one sparkle every 44: six sparkles between the two centres.
    EXPECT_EQ(trail().Showing(), 6);
    const float y = Cell(0).position().y;
    for (const Image* sparkle : trail().sparkles) {
        const GameObject& o = *sparkle->gameObject;
        if (o.activeSelf()) {
            EXPECT_FLOAT_EQ(o.position().y, y);
            EXPECT_GT(o.position().x, Cell(0).position().x);
            EXPECT_LE(o.position().x, Cell(3).position().x + 0.01f);
        }
    }
    host.PointerUp(Cell(3));
    host.RunSeconds(trail().lifetime + 0.05);
    EXPECT_EQ(trail().Showing(), 0) << "gone once the finger stops";
}

}  // namespace
}  // namespace quillow
