/*
 * Checks the floating label that shows a payment, and the coin burst effect, inside a loaded
 * world. Labels are cloned from the game's template and then followed through their life: a rise,
 * a short wait, a fade in steps and removal. Times are measured on the engine's clock with a
 * tolerance of about a frame and a half, since changes can only show on whole frames. The edge
 * cases place labels near the sides of the canvas and check that the coin and the text stay inside
 * it.
 */
#include <gtest/gtest.h>

#include <string>

#include "feedback/AnimationCoinUp.h"
#include "feedback/Effects.h"
#include "helpers/WorldFixture.h"
#include "platform/Engine.h"
#include "platform/Ui.h"

namespace quillow {
namespace {

class CoinLabelTest : public WorldFixture {
  protected:
    // The workers are switched off so that they do nothing during the tests; one test watches the
    // child count of a cell to see its label go.
    void SetUp() override {
        Load(0);
        host.Frame();
        Find("Workers").SetActive(false);
    }
    // A label cloned from the root's template under a cell, as a payment makes it.
    AnimationCoinUp* Clone() {
        GameObject* o =
            host.engine().Instantiate(*game().AnimationPrefabCoinUp, &Cell(0), Cell(0).position());
        auto* label = o->GetComponent<AnimationCoinUp>();
        label->TextIncome->text = "+8";
        return label;
    }
};

// One profit multiplier, with the visibility and the text that the label must give it.
struct BoostCase {
    double boost;
    bool shown;
    const char* text;
};

TEST_F(CoinLabelTest, TheMultiplierShowsOnlyAboveOne) {
    // A whole multiplier is written without decimals, 2.0 as x2, while 2.5 keeps its fraction. At
    // 1.0 the text is emptied as well as hidden.
    const BoostCase cases[] = {
        {1.0, false, ""}, {2.0, true, "x2"}, {3.0, true, "x3"}, {2.5, true, "x2.5"}};
    for (const BoostCase& c : cases) {
        game().ProfitBoost = c.boost;
        AnimationCoinUp* label = Clone();
        host.Frame();
        EXPECT_EQ(label->textValueCoinX3->enabled(), c.shown) << c.boost;
        EXPECT_EQ(label->textValueCoinX3->text, c.text) << c.boost;
        EXPECT_TRUE(label->ImageCoin->enabled());
    }
}

TEST_F(CoinLabelTest, AtSpeedOneHundredItRisesInHalfASecondFadesInTwentyFramesAndGoesAt2Point5) {
    // The durations below depend on this speed, so a changed template fails here first, with a
    // clear cause.
    ASSERT_EQ(game().AnimationPrefabCoinUp->GetComponent<AnimationCoinUp>()->boxSpeedMove, 100.0f);
    AnimationCoinUp* label = Clone();
    GameObject* o = label->gameObject;
    // A particle part keeps playing, and counts as a particle part even with a label on it.
    GameObject* sparkle = host.engine().scene()->CreateObject("Sparkle", o);
    sparkle->AddComponent<ParticleSystem>()->Play();
    // This text sits on an object with a particle system, so the fade must leave its alpha at 1.
    Text* sparkleText = sparkle->AddComponent<Text>();
    const Vec2 top = o->localPosition + Vec2{0.0f, 50.0f};
    Image* coin = label->ImageCoin;
    const double created = host.engine().time().time;

    int frames = 0;
    // The exact comparison requires the rise to land on its end point without overshooting.
    while (!(o->localPosition == top) && frames < 100) {
        host.Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 30) << "50 units at 100 a second: 0.5 s of 1/60 s frames";
    const double arrived = host.engine().time().time;
    while (coin->color.a == 1.0f && frames < 200) {
        host.Frame();
        ++frames;
    }
    // The fade's first step keeps alpha 1, so the drop shows one frame after the 0.4 s wait.
    EXPECT_NEAR(host.engine().time().time - arrived, 0.4 + 2.0 / 60.0, 1.5 / 60.0);
    // A fade step is 1/20 = 0.05, so the first visible drop is to 0.95.
    EXPECT_NEAR(coin->color.a, 0.95f, 1e-4);
    // Eighteen more steps: 0.95 - 18 x 0.05 = 0.05. The fade ends there and not at 0.
    host.Frames(18);
    EXPECT_NEAR(coin->color.a, 0.05f, 1e-4) << "twenty steps, one a frame";
    EXPECT_NEAR(label->TextIncome->color.a, 0.05f, 1e-4);
    host.Frames(10);
    EXPECT_NEAR(coin->color.a, 0.05f, 1e-4) << "it keeps the last step";
    EXPECT_EQ(sparkleText->color.a, 1.0f);
    EXPECT_TRUE(sparkle->GetComponent<ParticleSystem>()->isPlaying);

    // Removed 1.6 s after the fade began: 2.5 s after creation, give or take a frame.
    const int cellChildren = Cell(0).childCount();
    while (Cell(0).childCount() == cellChildren && frames < 400) {
        host.Frame();
        ++frames;
    }
    // The parts add up to 0.5 s of rise, 0.4 s of wait and 1.6 s from the start of the fade.
    EXPECT_NEAR(host.engine().time().time - created, 2.5, 1.5 / 60.0);
}

TEST_F(CoinLabelTest, EachBurstStopsFiveSecondsAfterItsOwnStart) {
    ASSERT_NE(Effects::In, nullptr);
    GameObject& burst = Find("CoinEffect");
    auto* particles = burst.GetComponent<ParticleSystem>();
    EXPECT_FALSE(burst.activeSelf());
    Effects::In->PlayCoinEffect();
    EXPECT_TRUE(burst.activeSelf());
    EXPECT_TRUE(particles->isPlaying);
    // The second call comes at 3 s, so the two stops are due at 5 s and 8 s.
    host.RunSeconds(3.0);
    Effects::In->PlayCoinEffect();
    EXPECT_EQ(particles->playCount, 2);
    // Now at 5.05 s, just past the first stop and only 2.05 s into the second burst.
    host.RunSeconds(2.05);
    EXPECT_FALSE(burst.activeSelf()) << "the first call's stop ends the restarted burst";
    EXPECT_FALSE(particles->isPlaying);
    // Passes the second stop at 8 s, which must leave the inactive burst as it is.
    host.RunSeconds(4.0);
    EXPECT_FALSE(burst.activeSelf());
}

}  // namespace
}  // namespace quillow

namespace quillow {
namespace {

// Shares the set-up of the label tests under a suite name of its own.
class CoinLabelEdgeTest : public CoinLabelTest {};

TEST_F(CoinLabelEdgeTest, ALabelAtTheScreensEdgeMovesInwardsJustEnoughToStayWhole) {
    struct Case {
        float x;
        const char* amount;
        bool moves;
    };
    // The field's middle, its right-hand column, a visitor at the right edge with a long amount,
    // and the left edge.
    for (const Case& c : {Case{0.0f, "+1.2M", false}, Case{396.0f, "+8", false},
                          Case{472.0f, "+999.9K", true}, Case{-520.0f, "+8", true}}) {
        SCOPED_TRACE(std::string(c.amount) + " at " + std::to_string(c.x));
        GameObject* o =
            host.engine().Instantiate(*game().AnimationPrefabCoinUp, &Find("Canvas"), {c.x, 0.0f});
        auto* label = o->GetComponent<AnimationCoinUp>();
        label->TextIncome->text = c.amount;
        host.Frame();
        const float x = o->position().x;
        // A label that already fits must keep its x exactly, not merely stay close to it.
        EXPECT_EQ(x != c.x, c.moves);
        const GameObject& coin = *o->Find("ImageCoin");
        EXPECT_GE(coin.position().x - coin.size.x * 0.5f, -540.0f);
        const GameObject& text = *o->Find("TextIncome");
        // Estimates the right end of the text from the left edge of its box, taking 0.62 of the
        // font size for each character. Seven characters at size 50, for example, would take 217
        // units.
        const float textRight =
            text.position().x - text.size.x * 0.5f +
            static_cast<float>(std::string(c.amount).size()) * label->TextIncome->fontSize * 0.62f;
        EXPECT_LE(textRight, 540.0f);
        // Removed before the next case, with a frame for the removal to take effect.
        host.engine().Destroy(o);
        host.Frame();
    }
}

}  // namespace
}  // namespace quillow
