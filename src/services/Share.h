#pragma once

#include <memory>
#include <string>

#include "core/AmountView.h"
#include "platform/Component.h"
#include "platform/Routine.h"

namespace quillow {

class GameObject;
class Image;
class ShareReward;
class Text;
struct RgbImage;

// Shares a screenshot of the farm: the screen is captured at the end of a frame into
// "screenshot.png" in the data folder, the offer shows it a second later with a reward of 50 s of
// offline income, and the share control hands the file and the message to the share sheet and
// starts the reward's 5 s wait.
class Share : public Behaviour<Share>, public AmountView {
  public:
    static constexpr const char* kScreenshotFile = "screenshot.png";

    std::string MessageToShare;
    std::string linkToPlayMarket;
    GameObject* sharePanel = nullptr;
    Text* descriptionText = nullptr;
    Image* screenshotImg = nullptr;
    double shareReward = 0.0;
    ShareReward* shareRewardScript = nullptr;

    void OpenSharePanelWithDelay();
    void OpenSharePanel();
    void OnClick_Share();
    void ShowAmounts() override;
    // The PNG picture at `path`, or null when the path is empty, the file is missing or it is not
    // a picture we can read.
    static std::shared_ptr<const RgbImage> LoadSprite(const std::string& path);

    // The full path of the screenshot file, or an empty text without a data folder.
    std::string ScreenshotPath() const;
    // True from the share box's tap until the offer shows.
    bool Capturing() const { return capturing_; }

  private:
    Routine CaptureScreen();
    void Describe();
    bool capturing_ = false;
};

}  // namespace quillow
