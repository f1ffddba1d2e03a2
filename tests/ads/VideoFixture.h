#pragma once

#include <string>

#include "ads/AdsManager.h"
#include "boosters/BoostersManager.h"
#include "boosters/Timer.h"
#include "helpers/WorldFixture.h"
#include "panels/MoveToCoinsTopPanel.h"
#include "panels/UIGetBonusCoins.h"
#include "platform/headless/FakeServices.h"

namespace quillow {

// World 0 after its first frame, with helpers to open the panels and offers that ask for videos
// and to let the fake service play a video out.
class VideoFixture : public WorldFixture {
  protected:
    void SetUp() override {
        Load(0);
        host.Frame();
    }

    AdsManager& ads() { return *AdsManager::In; }
    // Frames until the service has delivered every event, then a second for the close's grace.
    void PlayOut() {
        for (int i = 0; i < 100 && host.ads.HasPendingEvents(); ++i) {
            host.Frame();
        }
        host.RunSeconds(1.0);
    }
    void Watch(VideoOutcome outcome, GameObject& control) {
        host.ads.outcome = outcome;
        host.Tap(control);
        PlayOut();
    }

    UIGetBonusCoins& OpenLevelUpPanel(double bonus) {
        Lvl::In->SetLvl(1);
        // Every third level also asks for a rating, over the bonus panel.
        Find("PanelRateMe").SetActive(false);
        auto& panel = *Find("PanelBonusLvlUp").GetComponent<UIGetBonusCoins>();
        panel.FreeCoins = bonus;
        panel.AdsCoins = 3.0 * bonus;
        // The collect controls appear once the panel's star show has played.
        host.RunSeconds(2.5);
        return panel;
    }
    UIGetBonusCoins& OpenOfflinePanel(double amount) {
        GameObject& o = Find("PanelOfflineEarnings");
        auto& panel = *o.GetComponent<UIGetBonusCoins>();
        panel.FreeCoins = amount;
        panel.AdsCoins = 5.0 * amount;
        o.SetActive(true);
        return panel;
    }
    GameObject& VideoControl(const std::string& panel) {
        return *Find(panel).FindDescendant("buttonAdsCollect");
    }

    // Level 2 and the manager due: the next frame raises an offer; returns its button object.
    GameObject& OfferNextBooster() {
        Lvl::In->CurrentLvl = 2;
        BoostersManager& manager = *BoostersManager::In;
        manager.time = manager.frequency;
        host.Frame();
        const BoosterType type = manager.types.at(static_cast<size_t>(manager.currentIndexBooster));
        return *manager.objectsBoosters.at(std::string(BoosterTypeName(type)));
    }
    static Timer& TimerOf(GameObject& booster) { return *booster.GetComponent<Timer>(); }

    MoveToCoinsTopPanel& rewardPanel() { return *game().rewardPanel; }
    bool RewardPanelOpen() {
        return rewardPanel().buttonClosePanelReward->gameObject->activeSelf();
    }
    int CountEvent(const std::string& name) const {
        int n = 0;
        for (const auto& e : host.engineAnalytics.events) {
            n += e == name ? 1 : 0;
        }
        return n;
    }
};

}  // namespace quillow
