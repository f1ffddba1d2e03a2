/*
 * Turns a sound request into a clip played on the object's own audio source. Requests by name are
 * parsed to the enumeration value first and then take the same route as the others, through the
 * clip table. Inicialization has to run before the first request, because until the source is
 * found PlaySound returns silently.
 */
#include "services/SoundManager.h"

#include <spdlog/spdlog.h>

#include "platform/GameObject.h"
#include "services/AudioSource.h"

namespace quillow {

void SoundManager::Inicialization() {
    audioSource = gameObject->GetComponent<AudioSource>();
}

const std::string* SoundManager::Clip(Sounds s) const {
    // Position is the only link between a value and its clip, so a new sound must be inserted at
    // the same place here as in the enumeration. The table points at the members, so a clip name
    // changed at run time is picked up by the next call.
    const std::string* clips[kSoundsCount] = {&OpenPanel,
                                              &ClosePanel,
                                              &ButtonClick,
                                              &OnLevelUp,
                                              &NotEnough,
                                              &BoosterActivated,
                                              &OnUpgrade,
                                              &OnFloorUnlocked,
                                              &OnGotMoneyFromTruck,
                                              &RateMePanelAppear,
                                              &GetCoinsReward,
                                              &OnVideoWatched,
                                              &AccelerationWorkers,
                                              &LoadBoxesToTruck,
                                              &Upgrade,
                                              &LvlUp,
                                              &Collect};
    const auto index = static_cast<int>(s);
    // A value cast from a number outside the enumeration gives null, which PlaySound ignores.
    return index >= 0 && index < kSoundsCount ? clips[index] : nullptr;
}

void SoundManager::PlaySound(Sounds s) {
    const std::string* clip = Clip(s);
    if (clip == nullptr || audioSource == nullptr) {
        return;
    }
    audioSource->PlayOneShot(*clip);
}

void SoundManager::PlaySound(std::string_view sound) {
    if (auto s = ParseSounds(sound)) {
        PlaySound(*s);
    } else {
        spdlog::warn("no sound is named \"{}\"", sound);
    }
}

void SoundManager::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

}  // namespace quillow
