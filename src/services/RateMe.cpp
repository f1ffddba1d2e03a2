/*
 * Shows the rating prompt and records the player's answer. Rating and declining both store 1 under
 * the same key, so a later run knows only that the question is settled; choosing later stores
 * nothing and leaves the prompt open.
 */
#include "services/RateMe.h"

#include <spdlog/spdlog.h>

#include "platform/GameObject.h"
#include "platform/Platform.h"
#include "services/SoundManager.h"

namespace quillow {

void RateMe::Start() {
    rateButtonPressed = platform().prefs->GetInt("RatePressed") != 0;
}

void RateMe::ShowRatePanel() {
    if (ratePanel != nullptr) {
        ratePanel->SetActive(true);
    }
    if (SoundManager::Instance != nullptr) {
        SoundManager::Instance->PlaySound(Sounds::RateMePanelAppear);
    }
}

void RateMe::OnClick_Rate() {
    platform().prefs->SetInt("RatePressed", 1);
    // Start reads the preference only once, so the field is updated as well for the rest of this
    // run.
    rateButtonPressed = true;
    if (AppStore* store = platform().appStore; store != nullptr) {
        store->OpenPage(kStoreAddress + store->ApplicationId());
    }
}

void RateMe::OnClick_Never() {
    platform().prefs->SetInt("RatePressed", 1);
    rateButtonPressed = true;
}

void RateMe::OnClick_Later() {
    if (SoundManager::Instance != nullptr) {
        SoundManager::Instance->PlaySound(Sounds::ButtonClick);
    }
}

// The index counts from 0 and the warning from 1, matching the numbered handlers; at() throws on
// an index outside the array.
void RateMe::OpenTestLink(size_t index) {
    const std::string& link = testRateLinks.at(index);
    if (link.empty()) {
        spdlog::warn("test store link {} is not set", index + 1);
        return;
    }
    if (platform().appStore != nullptr) {
        platform().appStore->OpenPage(link);
    }
}

void RateMe::OnDestroy() {
    // Clears the pointer only if it is still this object, so a successor already published stays
    // reachable.
    if (In == this) {
        In = nullptr;
    }
}

}  // namespace quillow
