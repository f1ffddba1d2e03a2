#include "persistence/SaveManager.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "core/GameManager.h"
#include "core/Income.h"
#include "core/Lvl.h"
#include "core/NumberSystem.h"
#include "core/UpdateData.h"
#include "panels/Tutorial.h"
#include "panels/UIGetBonusCoins.h"
#include "persistence/TimeBoostOffline.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/MessageText.h"
#include "platform/Platform.h"
#include "platform/Ui.h"
#include "services/SoundManager.h"

namespace quillow {

namespace {

// A stored double; missing or unreadable text reads as 0, and only damage is logged.
double ReadDouble(const PrefStore& prefs, const std::string& key) {
    const std::string text = prefs.GetString(key);
    double value = 0.0;
    if (!NumberSystem::TryParseStored(text, value) && !text.empty()) {
        spdlog::warn("saved game: \"{}\" holds {}, which is not a number; read as 0", key,
                     Quoted(text));
    }
    // A damaged "NaN" or "Infinity" would stick for good: every later amount added to it stays so.
    if (!std::isfinite(value)) {
        spdlog::warn("saved game: \"{}\" holds {}, which is not a finite number; read as 0", key,
                     Quoted(text));
        value = 0.0;
    }
    // Balances, experience and rates never go below 0; a negative one is damage, and would be
    // paid out as a loss.
    if (value < 0.0) {
        spdlog::warn("saved game: \"{}\" holds {}, which is negative; read as 0", key,
                     Quoted(text));
        value = 0.0;
    }
    return value;
}

// Whole-number text as the store's level entries hold it: optional spaces and sign, digits.
bool TryParseInt(std::string_view text, int& value) {
    value = 0;
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    int parsed = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, parsed);
    if (result.ec != std::errc() || result.ptr != end) {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace

void SaveManager::RefreshWorldKeys() {
    std::string world = std::to_string(GameManager::currentIndexWorld);
    if (world == stringIndexWorld && !keyCoins_.empty()) {
        return;
    }
    stringIndexWorld = std::move(world);
    keyCoins_ = stringIndexWorld + "Coins";
    keySaveUpdates_ = stringIndexWorld + "SaveUpdates";
    keyLvl_ = stringIndexWorld + "Lvl";
    keyExp_ = stringIndexWorld + "Exp";
}

void SaveManager::Save() {
    // Once a world switch or an erase has asked for the next scene, this scene's state must not
    // be written under the next world's keys or back into an erased store.
    if (canNotSave || engine().sceneChanging()) {
        return;
    }
    RefreshWorldKeys();
    PrefStore& prefs = *platform().prefs;
    prefs.SetFloat("Version", 1.0f);
    levelsText_.clear();
    for (const std::string& key : UpdateData::In->keyOrder) {
        levelsText_ += key;
        levelsText_ += '=';
        levelsText_ += std::to_string(UpdateData::In->Updates.at(key).CurrentUpdate);
        levelsText_ += ',';
    }
    prefs.SetString(keyCoins_, NumberSystem::StoredFormat(GameManager::In->coins));
    prefs.SetString(keySaveUpdates_, levelsText_);
    prefs.SetInt(keyLvl_, Lvl::In->CurrentLvl);
    prefs.SetString(keyExp_, NumberSystem::StoredFormat(Lvl::In->CurrentExp));
    prefs.SetString("QuitTime", std::to_string(platform().clock->Now().ToPacked()));
    prefs.SetString("OfflineEarningsOneSecond",
                    NumberSystem::StoredFormat(GameManager::In->offlineEarningsOneSecond));
    prefs.SetInt("TimeBoostOffline", TimeBoostOffline::TotalSecons);
}

void SaveManager::SaveLevel() {
    if (canNotSave || engine().sceneChanging()) {
        return;
    }
    RefreshWorldKeys();
    PrefStore& prefs = *platform().prefs;
    prefs.SetInt(keyLvl_, Lvl::In->CurrentLvl);
    prefs.SetString(keyExp_, NumberSystem::StoredFormat(Lvl::In->CurrentExp));
}

void SaveManager::LoadSave() {
    RefreshWorldKeys();
    PrefStore& prefs = *platform().prefs;
    // Only a world with nothing stored starts afresh: a balance lost or stored as another kind
    // must not let the first save overwrite the levels the world still has.
    const bool progress = prefs.HasKey(keySaveUpdates_) || prefs.HasKey(keyLvl_);
    if (prefs.GetString(keyCoins_).empty() && progress) {
        spdlog::warn(
            "saved game: \"{}\" holds no balance but the world has progress; "
            "the balance reads as 0",
            keyCoins_);
    }
    if (prefs.GetString(keyCoins_).empty() && !progress) {
        Income::In->ChangeCoins(0.0);
        if (SoundManager::Instance != nullptr) {
            SoundManager::Instance->PlaySound(Sounds::OpenPanel);
        }
        return;
    }
    GameManager::In->coins = ReadDouble(prefs, keyCoins_);
    const std::string levels = prefs.GetString(keySaveUpdates_);
    const double exp = ReadDouble(prefs, keyExp_);
    // 0 is what a missing level reads as; any other level outside the world's range is damage.
    int level = prefs.GetInt(keyLvl_);
    const int top = Lvl::In->maxLvl;
    if (level < 0 || level > top) {
        spdlog::warn("saved game: \"{}\" holds {}, which lies outside 1 to {}; kept within",
                     keyLvl_, level, top);
        level = level < 0 ? 1 : top;
    }
    Lvl::In->LoadDataLvl(level, exp);

    std::vector<std::string_view> pieces;
    std::string_view rest = levels;
    while (!rest.empty()) {
        const size_t cut = rest.find_first_of(",=");
        const std::string_view piece = rest.substr(0, cut);
        if (!piece.empty()) {
            pieces.push_back(piece);
        }
        if (cut == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(cut + 1);
    }
    std::string unknownKeys;
    for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
        auto track = UpdateData::In->Updates.find(std::string(pieces[i]));
        if (track == UpdateData::In->Updates.end()) {
            unknownKeys += unknownKeys.empty() ? "" : ", ";
            unknownKeys += pieces[i];
            continue;
        }
        UpdateData::Update& update = track->second;
        int level = 0;
        if (!TryParseInt(pieces[i + 1], level)) {
            spdlog::warn("saved game: level {} of {} is not a whole number; read as 0",
                         Quoted(pieces[i + 1]), track->first);
        } else if (level < 0 || level > update.MaxUpdate) {
            spdlog::warn("saved game: level {} of {} lies outside 0 to {}; kept within", level,
                         track->first, update.MaxUpdate);
            level = level < 0 ? 0 : update.MaxUpdate;
        }
        update.CurrentUpdate = level;
    }
    if (!unknownKeys.empty()) {
        spdlog::warn("saved game: \"{}\" names {}, which world {} has no track for; skipped",
                     keySaveUpdates_, Escaped(unknownKeys), stringIndexWorld);
    }
    GameManager::In->offlineEarningsOneSecond = ReadDouble(prefs, "OfflineEarningsOneSecond");
    Income::In->OutputProcessing();
    SetupOfflineEarnings();
}

std::optional<LocalTime> SaveManager::StoredQuitTime() const {
    const std::string quitText = platform().prefs->GetString("QuitTime");
    if (quitText.empty()) {
        return std::nullopt;
    }
    int64_t packed = 0;
    const char* end = quitText.data() + quitText.size();
    const auto parsed = std::from_chars(quitText.data(), end, packed);
    std::optional<LocalTime> stored;
    if (parsed.ec == std::errc() && parsed.ptr == end) {
        stored = LocalTime::FromPacked(packed, platform().clock->Now().offsetSeconds);
    }
    if (!stored) {
        spdlog::warn("saved game: \"QuitTime\" holds {}, which is no time; no time away",
                     Quoted(quitText));
    }
    return stored;
}

void SaveManager::SetupOfflineEarnings() {
    if (Lvl::In->CurrentLvl == 1) {
        return;
    }
    PrefStore& prefs = *platform().prefs;
    const LocalTime now = platform().clock->Now();
    const LocalTime quit = StoredQuitTime().value_or(now);
    // A clock set back since the last save must not turn the time away negative: a negative
    // amount would be taken from the balance by the free control.
    const int64_t ticks = std::max<int64_t>(now.ticks - quit.ticks, 0);
    const double seconds =
        static_cast<double>(ticks) / static_cast<double>(LocalTime::kTicksPerSecond);
    if (TimeBoostOffline::In != nullptr) {
        TimeBoostOffline::In->TimeDifference = seconds;
    }
    timeDifference = seconds;
    int storedBoost = prefs.GetInt("TimeBoostOffline");
    if (storedBoost < 0) {
        spdlog::warn("saved game: \"TimeBoostOffline\" holds {}, which is negative; read as 0",
                     storedBoost);
        storedBoost = 0;
    }
    TimeBoostOffline::ClosedSeconds = storedBoost;

    GameManager& game = *GameManager::In;
    game.OfflineTime = storedBoost > 0 ? kBoostedOfflineMinutes : kOfflineMinutes;
    const int64_t wholeSeconds = ticks / LocalTime::kTicksPerSecond;
    if (game.TextOfflineTime != nullptr) {
        game.TextOfflineTime->text = std::to_string(wholeSeconds / 86400) +
                                     "d : " + std::to_string(wholeSeconds / 3600 % 24) +
                                     "h : " + std::to_string(wholeSeconds / 60 % 60) +
                                     "m : " + std::to_string(wholeSeconds % 60) + "s";
    }
    const double earning = std::min(seconds, 60.0 * game.OfflineTime);
    if (textPaidWindow != nullptr) {
        textPaidWindow->text = "paid for " + std::to_string(game.OfflineTime / 60) + " h";
        textPaidWindow->gameObject->SetActive(earning < seconds);
    }
    double amount =
        static_cast<double>(static_cast<float>(earning)) * game.offlineEarningsOneSecond / 10.0;
    amount = 2.0 * amount;
    // On a resume the countdown has already started; on a start its first frame takes the time
    // away off instead.
    if (TimeBoostOffline::In != nullptr && TimeBoostOffline::In->state().started) {
        TimeBoostOffline::In->RestartCountdown();
    }
    if (game.panelOfflineEarnings == nullptr) {
        return;
    }
    if (auto* bonus = game.panelOfflineEarnings->GetComponent<UIGetBonusCoins>()) {
        // A huge stored rate must not offer an infinite amount.
        const auto finite = [](double x) {
            return std::min(x, std::numeric_limits<double>::max());
        };
        bonus->FreeCoins = finite(amount);
        bonus->AdsCoins = finite(5.0 * amount);
        if (bonus->FreeButton != nullptr) {
            bonus->FreeButton->text = NumberSystem::Output(bonus->FreeCoins);
        }
        if (bonus->AdsButton != nullptr) {
            bonus->AdsButton->text = NumberSystem::Output(bonus->AdsCoins);
        }
    }
}

void SaveManager::CheckOfflineEarningsOnResume() {
    const LocalTime now = platform().clock->Now();
    const std::optional<LocalTime> quit = StoredQuitTime();
    const double away = quit ? now.SecondsSince(*quit) : 0.0;
    if (away < kResumeSeconds || GameManager::In->offlineEarningsOneSecond == 0.0) {
        return;
    }
    if (Lvl::In->CurrentLvl == 1) {
        return;
    }
    SetupOfflineEarnings();
    if (Tutorial::In != nullptr && Tutorial::In->CurrentStep == Step::FinishTutorial &&
        Tutorial::In->OpenPanelEarnings && GameManager::In->panelOfflineEarnings != nullptr) {
        GameManager::In->panelOfflineEarnings->SetActive(true);
    }
}

void SaveManager::DeleteSave() {
    platform().prefs->DeleteAll();
    // The boost stock outlives scene loads; a fresh game starts without it.
    TimeBoostOffline::TotalSecons = 0;
    TimeBoostOffline::ClosedSeconds = 0;
    // World 0's scene sets the index when it is built; until then this frame runs the old world.
    engine().LoadScene("Factory0");
}

void SaveManager::OnApplicationPause(bool paused) {
    if (paused) {
        Save();
    } else {
        CheckOfflineEarningsOnResume();
    }
}

void SaveManager::OnApplicationQuit() {
    Save();
}

void SaveManager::OnDestroy() {
    if (In == this) {
        In = nullptr;
    }
}

}  // namespace quillow
