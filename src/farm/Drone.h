#pragma once

#include <cstdint>
#include <vector>

#include "core/AmountView.h"
#include "platform/Component.h"

namespace quillow {

class GameObject;
class Share;
class Text;

// Sends its box across the screen every `frequency` seconds. A coin box opens the drone panel with
// a gift worth 300 s of offline income (three times that after a video); a share box invites the
// player to share a screenshot, until the share reward has been taken once. Two boxes never fly
// at once: a launch that comes due while another box flies waits until that flight has ended.
class Drone : public Behaviour<Drone>, public AmountView {
  public:
    enum class Type : int32_t { Coins = 0, Share = 1 };
    static const char* TypeName(Type type) { return type == Type::Share ? "Share" : "Coins"; }

    // The coin drone, which the rewarded-video flow pays.
    static inline Drone* In = nullptr;
    // Every drone of the scene, so that one box waits while another flies.
    static inline std::vector<Drone*> All;
    static void ResetStatics() {
        In = nullptr;
        All.clear();
    }

    Type boxType = Type::Coins;
    GameObject* objectAnim = nullptr;
    Text* textFreeRewardCoins = nullptr;
    Text* textAdsRewardCoins = nullptr;
    // The scene's share component, which a share box opens.
    Share* share = nullptr;
    float frequency = 180.0f;
    double rewardCoins = 0.0;
    float time = 0.0f;
    // A launch came due while another drone's box was flying; it goes once the sky is clear.
    bool launchPending = false;

    // True while this drone's box is in the air.
    bool Flying() const;
    // True while a tap on a box must not open anything: a modal panel is open, or a share offer
    // is on its way to the screen.
    static bool TapsBlocked();

    // Taps on the flying box: a coin box and a share box.
    void PressedBox();
    void PressedShare();
    // Called by the rewarded-video flow for a drone video: watched to the end, or closed or failed.
    void GetAdsReward();
    void GetFreeReward();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void ShowAmounts() override;
};

}  // namespace quillow
