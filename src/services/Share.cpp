/*
 * Turns the current screen into a share offer with a coin reward. OpenSharePanelWithDelay starts a
 * routine that captures the screen and saves it as a PNG, and a delayed call then opens the panel,
 * fixes the reward and loads the picture back from that file. OnClick_Share passes the same file
 * to the share sheet and the fixed reward to ShareReward, so the file on disk is what links the
 * steps.
 */
#include "services/Share.h"

#include <spdlog/spdlog.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/GameManager.h"
#include "core/NumberSystem.h"
#include "platform/GameObject.h"
#include "platform/Platform.h"
#include "platform/SafeFile.h"
#include "platform/Services.h"
#include "platform/Ui.h"
#include "services/ShareReward.h"

namespace quillow {

std::string Share::ScreenshotPath() const {
    const auto path =
        platform().files != nullptr ? platform().files->Resolve(kScreenshotFile) : std::nullopt;
    return path ? path->string() : std::string();
}

void Share::OpenSharePanelWithDelay() {
    // Stays true through the capture and the one-second wait, until OpenSharePanel clears it.
    capturing_ = true;
    StartRoutine(CaptureScreen());
}

Routine Share::CaptureScreen() {
    co_await EndOfFrame();
    DataFolder* files = platform().files;
    RgbImage image;
    if (platform().screenCapture != nullptr) {
        image = platform().screenCapture->Capture();
    }
    // The buffer has to match its stated size at three bytes a pixel: 1080 x 1920 needs 6,220,800.
    // The cast comes first so that the product is computed in size_t.
    const bool captured =
        image.width > 0 && image.height > 0 &&
        image.pixels.size() == static_cast<size_t>(image.width) * image.height * 3;
    if (files != nullptr) {
        if (!captured) {
            // An older screenshot must not be offered or shared in place of this screen.
            files->Remove(kScreenshotFile);
            spdlog::warn("share: the screen could not be captured");
        } else if (!files->Write(kScreenshotFile, EncodePng(image))) {
            files->Remove(kScreenshotFile);
        }
    }
    // Runs after a failed capture too; the offer then appears without a picture.
    Invoke("OpenSharePanel", 1.0f, [this] { OpenSharePanel(); });
}

void Share::OpenSharePanel() {
    capturing_ = false;
    if (sharePanel != nullptr) {
        sharePanel->SetActive(true);
    }
    // Fixed once per offer: an offline income of 20 a second gives 1000 coins. The text and the
    // later payout both use this value, even if the income changes meanwhile.
    shareReward =
        GameManager::In != nullptr ? GameManager::In->offlineEarningsOneSecond * 50.0 : 0.0;
    Describe();
    if (screenshotImg != nullptr) {
        // A null picture switches the image off, so no empty frame is shown.
        screenshotImg->picture = LoadSprite(ScreenshotPath());
        screenshotImg->SetEnabled(screenshotImg->picture != nullptr);
    }
}

void Share::Describe() {
    if (descriptionText != nullptr) {
        descriptionText->text = "SHARE SCREENSHOT WITH FRIENDS AND GET  <color=#ffa500ff>" +
                                NumberSystem::Output(shareReward) + " COINS</color> FOR FREE";
    }
}

void Share::ShowAmounts() {
    // Until the offer first shows, the text is empty and stays so.
    if (descriptionText != nullptr && !descriptionText->text.empty()) {
        Describe();
    }
}

void Share::OnClick_Share() {
    if (platform().shareSheet != nullptr) {
        platform().shareSheet->Share(ScreenshotPath(), "", MessageToShare + linkToPlayMarket);
    }
    if (sharePanel != nullptr) {
        sharePanel->SetActive(false);
    }
    if (shareRewardScript != nullptr) {
        shareRewardScript->ShowRewardPanelWithDelay(shareReward);
    }
}

std::shared_ptr<const RgbImage> Share::LoadSprite(const std::string& path) {
    std::error_code error;
    // A missing file is normal after a failed capture, so it returns without a warning.
    // symlink_status looks at the link itself, so a link with a missing target still goes on to
    // the read below.
    if (path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        return nullptr;
    }
    std::string why;
    const auto bytes = ReadRegularFile(path, kMaxReadBytes, &why);
    if (!bytes) {
        spdlog::warn("share: cannot read {}: {}", path, why);
        return nullptr;
    }
    std::optional<RgbImage> image = DecodePng(*bytes);
    if (!image) {
        spdlog::warn("share: {} is not a picture that can be shown", path);
        return nullptr;
    }
    return std::make_shared<const RgbImage>(std::move(*image));
}

}  // namespace quillow
