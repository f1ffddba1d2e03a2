/*
 * Describes the rating prompt and the share flow for the state dump. AddShareDumpSections
 * registers one function for each, and these read the live components, the stored preferences and
 * the calls recorded by the headless host whenever a dump is built. Optional panels, labels and
 * pictures are tested before use, so a partly wired scene still gives a section.
 */
#include "app/ShareDump.h"

#include "app/StateDump.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/Ui.h"
#include "platform/headless/HeadlessHost.h"
#include "services/RateMe.h"
#include "services/Share.h"
#include "services/ShareReward.h"

namespace quillow {

namespace {

// Tells a key that was never stored (null) from one stored as 0, which GetInt alone might not
// show.
Json StoredInt(PrefStore& prefs, const char* key) {
    return prefs.HasKey(key) ? Json(prefs.GetInt(key)) : Json(nullptr);
}

Json RateSection(const DumpContext& context) {
    const RateMe* rate = RateMe::In;
    if (rate == nullptr) {
        return nullptr;
    }
    Json entry = Json::object();
    // Asks for activity in the hierarchy, so a panel under an inactive parent counts as closed.
    entry["open"] = rate->ratePanel != nullptr && rate->ratePanel->activeInHierarchy();
    entry["rateButtonPressed"] = rate->rateButtonPressed;
    entry["RatePressed"] = StoredInt(*context.engine.platform().prefs, "RatePressed");
    entry["storePagesOpened"] = context.host.appStore.opened;
    return entry;
}

Json ShareSection(const DumpContext& context) {
    const Scene* scene = context.engine.scene();
    const GameObject* root = scene != nullptr ? scene->Find("Share") : nullptr;
    const Share* share = root != nullptr ? root->GetComponent<Share>() : nullptr;
    const ShareReward* reward = root != nullptr ? root->GetComponent<ShareReward>() : nullptr;
    // Both components must sit on the object found as "Share"; if either is missing, the whole
    // section is null instead of half filled.
    if (share == nullptr || reward == nullptr) {
        return nullptr;
    }
    const bool offer = share->sharePanel != nullptr && share->sharePanel->activeInHierarchy();
    const bool rewardOpen =
        reward->rewardPanel != nullptr && reward->rewardPanel->activeInHierarchy();
    Json entry = Json::object();
    // The first match wins. An open offer during a capture still reads "Capturing", and a visible
    // reward panel with ShowRewardPanel still scheduled reads "Waiting". The separate offerOpen
    // and rewardOpen fields show the panels in those cases.
    entry["state"] = share->Capturing()                      ? "Capturing"
                     : offer                                 ? "Offer"
                     : reward->IsInvoking("ShowRewardPanel") ? "Waiting"
                     : rewardOpen                            ? "Reward"
                                                             : "Idle";
    entry["offerOpen"] = offer;
    entry["shareReward"] = share->shareReward;
    entry["description"] =
        share->descriptionText != nullptr ? Json(share->descriptionText->text) : Json(nullptr);
    // The raw pointer is only borrowed for this call. A missing image component and a missing
    // picture both give null; otherwise the entry is width then height, such as [1080, 1920].
    const auto* picture =
        share->screenshotImg != nullptr ? share->screenshotImg->picture.get() : nullptr;
    entry["picture"] =
        picture != nullptr ? Json::array({picture->width, picture->height}) : Json(nullptr);
    const DataFolder* files = context.engine.platform().files;
    entry["screenshotFile"] = files != nullptr && files->Exists(Share::kScreenshotFile);
    entry["rewardOpen"] = rewardOpen;
    entry["reward"] = reward->shareReward;
    entry["SharedBefore"] = StoredInt(*context.engine.platform().prefs, "SharedBefore");
    // Starts as an array so that no shares yet prints as [] and not null. Entries follow the order
    // of the recorded calls.
    Json shared = Json::array();
    for (const auto& call : context.host.shareSheet.shared) {
        shared.push_back(
            Json{{"filePath", call.filePath}, {"subject", call.subject}, {"text", call.text}});
    }
    entry["shared"] = shared;
    entry["captures"] = context.host.screenCapture.captures;
    return entry;
}

}  // namespace

// Only stores the functions; nothing is read from the game until Build calls them with a context.
void AddShareDumpSections(StateDump& dump) {
    dump.Add("rateMe", [](const DumpContext& context) { return RateSection(context); });
    dump.Add("share", [](const DumpContext& context) { return ShareSection(context); });
}

}  // namespace quillow
