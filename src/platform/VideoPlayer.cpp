/*
 * Plays a rewarded video as a small animated scene in its own Engine and reports its progress
 * through queued events. ShowRewardedVideo either queues a failure or loads the scene; Advance
 * then moves the clip on, and UpdateClip derives the picture from elapsed_. Close unloads the
 * scene, and the show, end and close steps push callbacks onto queue_. Pump hands these over one
 * per call after a short delay, while DeliverPending empties the queue at once. The input methods
 * and Draw act only while showing_ is true.
 */
#include "platform/VideoPlayer.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/GameObject.h"
#include "platform/JsonDepth.h"
#include "platform/SafeFile.h"
#include "platform/Scene.h"
#include "platform/ScenePainter.h"
#include "platform/Ui.h"

namespace quillow {

namespace {

constexpr const char* kScene = "Video";
const Color kBand{0.05f, 0.09f, 0.16f, 0.78f};
const Color kGold = Color::Rgba(255, 220, 70);

GameObject* Make(Scene& scene, const std::string& name, Vec2 position, Vec2 size,
                 GameObject* parent = nullptr) {
    GameObject* o = scene.CreateObject(name, parent);
    o->localPosition = position;
    o->size = size;
    return o;
}

// Turns raycastTarget off, which Image has on by default: the player takes pointer events itself
// and tests the close area by coordinates, so no picture in the clip has to catch a click.
Image* AddImage(GameObject* o, const std::string& sprite, Color color = {}) {
    auto* image = o->AddComponent<Image>();
    image->sprite = sprite;
    image->color = color;
    image->raycastTarget = false;
    return image;
}

Text* AddText(GameObject* o, const std::string& text, float size, Color color = {},
              TextAlign align = TextAlign::Center) {
    auto* label = o->AddComponent<Text>();
    label->text = text;
    label->fontSize = size;
    label->color = color;
    label->alignment = align;
    return label;
}

// One setting of the file: a number in [low, high] under "value", with its "why".
std::optional<std::string> ReadNumber(const nlohmann::json& root, const std::string& key,
                                      const std::filesystem::path& file, float low, float high,
                                      float* out) {
    const std::string where = file.string() + ": " + key + ": ";
    const auto it = root.find(key);
    if (it == root.end() || !it->is_object() || !it->contains("value")) {
        return where + "needs an object with \"value\" and \"why\"";
    }
    const nlohmann::json& value = it->at("value");
    if (!value.is_number()) {
        return where + "must be a number";
    }
    const double v = value.get<double>();
    // Written as a negated in-range test so that NaN, for which every comparison is false, is
    // refused too. *out is written only after this check, so a bad value leaves the caller's
    // number as it was.
    if (!(v >= low && v <= high)) {
        return where + "must be between " + std::to_string(low) + " and " + std::to_string(high);
    }
    *out = static_cast<float>(v);
    return std::nullopt;
}

}  // namespace

std::filesystem::path VideoPlayer::SettingsFile(const std::filesystem::path& assetsDir) {
    return assetsDir / "video_player.json";
}

std::optional<std::string> VideoPlayer::LoadSettings(const std::filesystem::path& assetsDir,
                                                     Settings* settings) {
    const auto file = SettingsFile(assetsDir);
    std::string error;
    const auto text = ReadRegularFile(file, kMaxReadBytes, &error);
    if (!text) {
        return "video player settings: cannot read " + file.string() + ": " + error;
    }
    // Checked before parsing, so a file nested too deeply is refused with a readable message
    // before the parser builds its tree.
    if (JsonNestsTooDeep(*text)) {
        return "video player settings: " + file.string() + " nests deeper than " +
               std::to_string(kMaxJsonDepth) + " levels";
    }
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
        return "video player settings: " + file.string() + " is not valid JSON: " + e.what();
    }
    if (!root.is_object()) {
        return "video player settings: " + file.string() + " must hold one JSON object";
    }
    // Values gather in a local copy that reaches *settings only at the end, so any error return
    // leaves the caller's settings untouched.
    Settings read;
    if (auto error = ReadNumber(root, "clipSeconds", file, 0.5f, 120.0f, &read.clipSeconds)) {
        return "video player settings: " + *error;
    }
    if (auto error = ReadNumber(root, "failShare", file, 0.0f, 1.0f, &read.failShare)) {
        return "video player settings: " + *error;
    }
    // An empty variable counts as unset. The override comes after the file's own failShare was
    // read, so a bad entry in the file is an error even when the variable would replace it.
    if (const char* share = std::getenv("QUILLOW_VIDEO_FAIL_SHARE");
        share != nullptr && share[0] != '\0') {
        char* end = nullptr;
        const double v = std::strtod(share, &end);
        // end == share means no number was found, and a character left at end means trailing text:
        // "0.5x" is refused, "0.5" passes. The negated range also refuses "nan", which strtod
        // accepts.
        if (end == share || *end != '\0' || !(v >= 0.0 && v <= 1.0)) {
            return std::string("QUILLOW_VIDEO_FAIL_SHARE must be a share between 0 and 1, not \"") +
                   share + "\"";
        }
        read.failShare = static_cast<float>(v);
    }
    *settings = read;
    return std::nullopt;
}

VideoPlayer::VideoPlayer(Settings settings, uint64_t seed) : settings_(settings), random_(seed) {
    clip_ = std::make_unique<Engine>(clipPlatform_);
    // The callback captures this and fills the scene whenever the engine loads it, so the player
    // must stay at one address; its copy operations are deleted. clipPlatform_ is declared before
    // clip_ and therefore outlives the engine.
    clip_->RegisterScene(kScene, [this](Scene&) { BuildClip(); });
}

VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::Init(const std::string& appKey, const std::vector<AdUnit>& units) {
    spdlog::info("video player: started with application key {} for {} advert kinds", appKey,
                 units.size());
}

void VideoPlayer::ValidateIntegration() {
    // lround gives whole percents with halves rounded away from zero: a share of 0.125 is logged
    // as 13%.
    spdlog::info("video player: ready; clips of {} s, {}% of requests fail to show",
                 settings_.clipSeconds, std::lround(settings_.failShare * 100.0f));
}

// The banner and interstitial calls only write to the log; they queue no event, so a caller gets
// no callback from them.
void VideoPlayer::DisplayBanner() {
    spdlog::info("video player: banner display asked for (the built-in player shows no banners)");
}

void VideoPlayer::HideBanner() {
    spdlog::info("video player: banner hide asked for");
}

void VideoPlayer::DestroyBanner() {
    spdlog::info("video player: banner destroy asked for");
}

void VideoPlayer::LoadInterstitial() {
    spdlog::info("video player: interstitial load asked for (the built-in player shows none)");
}

void VideoPlayer::OnApplicationPause(bool paused) {
    spdlog::debug("video player: application {}", paused ? "paused" : "resumed");
}

// Stamps the entry with the current pump count, which Pump uses to hold it back. The queued
// lambdas look up events_ when they run, so handlers replaced in the meantime are the ones called.
void VideoPlayer::Push(const std::string& name, std::function<void()> call) {
    queue_.push_back(Queued{name, std::move(call), pumps_});
}

void VideoPlayer::ShowRewardedVideo() {
    // A joined request draws no random number and queues nothing; the events of the running video
    // serve both requests.
    if (showing_) {
        spdlog::info("video player: a video already shows; the new request joins it");
        return;
    }
    if (random_.Value() < settings_.failShare) {
        spdlog::info("video player: this video fails to show (failure share {})",
                     settings_.failShare);
        Push("ShowFailed", [this] {
            if (events_.onRewardedVideoAdShowFailed) {
                events_.onRewardedVideoAdShowFailed(
                    AdError{520, "No video to show (the player's failure setting)"});
            }
        });
        return;
    }
    // The state is reset before UpdateClip runs, otherwise the first picture would carry the
    // finished text and full bar of the previous video.
    showing_ = true;
    ended_ = false;
    elapsed_ = 0.0f;
    clip_->LoadScene(kScene);
    UpdateClip();
    Push("Opened", [this] {
        if (events_.onRewardedVideoAdOpened) {
            events_.onRewardedVideoAdOpened();
        }
    });
    Push("Started", [this] {
        if (events_.onRewardedVideoAdStarted) {
            events_.onRewardedVideoAdStarted();
        }
    });
}

// Negative time counts as zero. The clip's engine keeps running after the end so that the coins
// can still move, but elapsed_ stops growing.
void VideoPlayer::Advance(float seconds) {
    if (!showing_) {
        return;
    }
    clip_->Frame(std::max(0.0f, seconds));
    if (!ended_) {
        elapsed_ += std::max(0.0f, seconds);
        if (elapsed_ >= settings_.clipSeconds) {
            // Latches the end, so the two events below are queued once per video however long it
            // stays open. Ended goes in before Rewarded, and a later Close puts Closed behind
            // both.
            ended_ = true;
            if (coins_ != nullptr) {
                coins_->GetComponent<ParticleSystem>()->Play();
            }
            Push("Ended", [this] {
                if (events_.onRewardedVideoAdEnded) {
                    events_.onRewardedVideoAdEnded();
                }
            });
            Push("Rewarded", [this] {
                if (events_.onRewardedVideoAdRewarded) {
                    events_.onRewardedVideoAdRewarded("DefaultRewardedVideo");
                }
            });
        }
    }
    UpdateClip();
}

void VideoPlayer::Close() {
    if (!showing_) {
        return;
    }
    // Cleared first, so a second Close returns early and queues no second Closed event. ended_
    // keeps its value until the next show.
    showing_ = false;
    clip_->UnloadScene();
    coins_ = nullptr;
    Push("Closed", [this] {
        if (events_.onRewardedVideoAdClosed) {
            events_.onRewardedVideoAdClosed();
        }
    });
}

void VideoPlayer::Pump() {
    ++pumps_;
    // An event waits through one whole Pump before it is delivered. Queued at count 7, it is held
    // when Pump reaches 8 and called at 9; a second event queued at 7 follows at 10. Looking only
    // at the front keeps the order.
    if (queue_.empty() || queue_.front().queuedAt + 1 >= pumps_) {
        return;
    }
    // The entry leaves the queue before its call runs, because the handler may ask for another
    // video and push new entries.
    Queued next = std::move(queue_.front());
    queue_.pop_front();
    next.call();
}

void VideoPlayer::DeliverPending() {
    // Only what is queued now: a handler that asks for another video waits for the frames.
    for (size_t count = queue_.size(); count > 0 && !queue_.empty(); --count) {
        Queued next = std::move(queue_.front());
        queue_.pop_front();
        next.call();
    }
}

namespace {

// Accepts x from 360 to 500 and y from 780 to 920, edges included. The close picture is 110 units
// wide, so the area reaches 15 units past it on each side.
bool OnClose(Vec2 canvas) {
    return std::fabs(canvas.x - VideoPlayer::kCloseX) <= VideoPlayer::kCloseHalf &&
           std::fabs(canvas.y - VideoPlayer::kCloseY) <= VideoPlayer::kCloseHalf;
}

}  // namespace

bool VideoPlayer::PointerDown(Vec2) {
    return showing_;
}

bool VideoPlayer::PointerMove(Vec2) {
    return showing_;
}

bool VideoPlayer::PointerUp(Vec2 canvas) {
    if (!showing_) {
        return false;
    }
    // Only the release position counts, wherever the press began. The method returns true even
    // though Close has just cleared showing_, so the game never receives the release that closed
    // the video.
    if (OnClose(canvas)) {
        Close();
    }
    return true;
}

bool VideoPlayer::KeyDown(int key) {
    if (!showing_) {
        return false;
    }
    if (key == Key::Escape) {
        Close();
    }
    return true;
}

bool VideoPlayer::KeyUp(int) {
    return showing_;
}

bool VideoPlayer::Draw(ScenePainter& painter, const Letterbox& box) {
    if (!showing_ || clip_->scene() == nullptr) {
        return false;
    }
    // Uses the clip engine's own clock, which moves only through Advance, not the game's time.
    painter.Paint(*clip_->scene(), clip_->time().unscaledTime, box);
    return true;
}

// Runs on each scene load and overwrites the pointers kept from the previous video, which belonged
// to a scene already unloaded. Texts that change start empty, and UpdateClip fills them.
void VideoPlayer::BuildClip() {
    Scene& s = *clip_->scene();
    // The farm clip: clouds drift, a row of crops grows to ripeness, a farmer walks by.
    for (int i = 0; i < 2; ++i) {
        clouds_[i] = Make(s, "Cloud", {0.0f, 560.0f - 170.0f * static_cast<float>(i)},
                          {280.0f - 60.0f * static_cast<float>(i), 150.0f});
        AddImage(clouds_[i], "cloud");
    }
    AddText(Make(s, "Title", {0.0f, 260.0f}, {1000.0f, 140.0f}), "QUILLOW", 120.0f, kGold);
    AddText(Make(s, "Subtitle", {0.0f, 150.0f}, {1000.0f, 70.0f}), "Happy harvest!", 60.0f);
    for (int i = 0; i < 5; ++i) {
        const float x = -400.0f + 200.0f * static_cast<float>(i);
        AddImage(Make(s, "Soil", {x, -240.0f}, {180.0f, 180.0f}), "soil");
        crops_[i] = AddImage(Make(s, "Crop", {x, -230.0f}, {160.0f, 160.0f}), "crop0_stage0");
    }
    farmer_ = Make(s, "Farmer", {-520.0f, -430.0f}, {130.0f, 175.0f});
    AddImage(farmer_, "worker0");
    farmer_->AddComponent<Animator>()->SetFloat("X", 1.0f);
    // The emitter stays still until Advance calls Play at the end of the clip, since playOnAwake
    // is false by default.
    coins_ = Make(s, "Coins", {0.0f, -150.0f}, {});
    auto* coins = coins_->AddComponent<ParticleSystem>();
    coins->sprite = "coin";
    coins->burst = 40;
    coins->rate = 6.0f;
    coins->lifetime = 1.6f;
    coins->speed = 700.0f;
    coins->spread = 80.0f;
    coins->particleSize = 64.0f;

    // The bands meet the edges of a 1920-unit-high canvas centred on zero: this one spans 740 to
    // 960, the bottom one -960 to -700.
    AddImage(Make(s, "TopBand", {0.0f, 850.0f}, {1080.0f, 220.0f}), "", kBand);
    AddText(Make(s, "Label", {-300.0f, 850.0f}, {400.0f, 70.0f}), "VIDEO", 60.0f, kGold,
            TextAlign::Left);
    countdown_ = AddText(Make(s, "Countdown", {40.0f, 850.0f}, {500.0f, 70.0f}), "", 52.0f);
    AddImage(Make(s, "Close", {kCloseX, kCloseY}, {110.0f, 110.0f}), "close");

    AddImage(Make(s, "BottomBand", {0.0f, -830.0f}, {1080.0f, 260.0f}), "", kBand);
    caption_ = AddText(Make(s, "Caption", {0.0f, -760.0f}, {1000.0f, 60.0f}), "", 44.0f);
    AddImage(Make(s, "ProgressBack", {0.0f, -870.0f}, {900.0f, 70.0f}), "level_bar_bg");
    progress_ = AddImage(Make(s, "Progress", {0.0f, -870.0f}, {900.0f, 70.0f}), "level_bar_fill");
    progress_->fillMethod = FillMethod::Horizontal;
}

// Computes everything from elapsed_ rather than by adding steps, so the picture does not depend on
// frame length. The divisions by clip need a positive length; LoadSettings accepts no less than
// 0.5.
void VideoPlayer::UpdateClip() {
    if (clip_->scene() == nullptr) {
        return;
    }
    const float clip = settings_.clipSeconds;
    const float t = std::min(elapsed_, clip);
    for (int i = 0; i < 2; ++i) {
        // Each cloud wraps after 1400 units, from -700 back to -700. At t = 5 the second one has 5
        // * 130 + 520 = 1170, which puts it at x = 470.
        const float travel = std::fmod(
            t * (90.0f + 40.0f * static_cast<float>(i)) + 520.0f * static_cast<float>(i), 1400.0f);
        clouds_[i]->localPosition.x = -700.0f + travel;
    }
    // Four equal stages: a 5 second clip changes at 1.25, 2.5 and 3.75. At t = clip the product is
    // 4, and min holds it at the last stage, 3.
    const int stage = std::min(3, static_cast<int>(t / clip * 4.0f));
    for (Image* crop : crops_) {
        crop->sprite = "crop0_stage" + std::to_string(stage);
    }
    farmer_->localPosition.x = -520.0f + 1040.0f * t / clip;
    progress_->fillAmount = t / clip;
    if (ended_) {
        countdown_->text = "Reward earned!";
        caption_->text = "Close the video to collect your reward";
        farmer_->GetComponent<Animator>()->SetFloat("X", 0.0f);
    } else {
        // Rounds up, so with 3.5 seconds left it reads 4 and it does not show 0 before the reward
        // is earned.
        const int left = std::max(1, static_cast<int>(std::ceil(clip - elapsed_)));
        countdown_->text = "Reward in " + std::to_string(left);
        caption_->text = "Watch to the end for your reward";
    }
}

}  // namespace quillow
