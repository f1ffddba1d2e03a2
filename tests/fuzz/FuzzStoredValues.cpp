#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzTarget.h"
#include "core/GameManager.h"
#include "core/Lvl.h"
#include "core/UpdateData.h"
#include "platform/PrefStore.h"
#include "platform/headless/HeadlessHost.h"
#include "scenes/GameStatics.h"
#include "scenes/WorldScenes.h"

// A preference store as a damaged or tampered save could hold it, one entry a line:
//   i KEY 123        an integer entry
//   f KEY 1.5        a float entry (nan and inf too)
//   s KEY any text   a string entry: the rest of the line
//   world 2          the world the game starts in (0 to 2)
// The game starts that world on it, as a cold start does, and plays a few seconds; it must not
// crash, and must keep a finite, non-negative balance and every track within its levels.
namespace {

using namespace quillow;

struct Save {
    int world = 0;
    std::unique_ptr<MemoryPrefStore> store = std::make_unique<MemoryPrefStore>();
};

template <typename T>
bool Number(std::string_view text, T& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

Save Read(std::string_view input) {
    Save save;
    while (!input.empty()) {
        const size_t cut = input.find('\n');
        std::string_view line = input.substr(0, cut);
        input.remove_prefix(cut == std::string_view::npos ? input.size() : cut + 1);
        const size_t kindEnd = line.find(' ');
        if (kindEnd == std::string_view::npos) {
            continue;
        }
        const std::string_view kind = line.substr(0, kindEnd);
        line.remove_prefix(kindEnd + 1);
        if (kind == "world") {
            int world = 0;
            if (Number(line, world) && world >= 0 && world <= 2) {
                save.world = world;
            }
            continue;
        }
        const size_t keyEnd = line.find(' ');
        const std::string key(line.substr(0, keyEnd));
        const std::string_view value =
            keyEnd == std::string_view::npos ? std::string_view() : line.substr(keyEnd + 1);
        if (kind == "i") {
            int32_t number = 0;
            if (Number(value, number)) {
                save.store->SetInt(key, number);
            }
        } else if (kind == "f") {
            float number = 0.0f;
            if (Number(value, number)) {
                save.store->SetFloat(key, number);
            }
        } else if (kind == "s") {
            save.store->SetString(key, std::string(value));
        }
    }
    return save;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLogs();
    Save save = Read(std::string_view(reinterpret_cast<const char*>(data), size));
    HeadlessHost::Options options;
    options.frameSeconds = 1.0f / 10.0f;
    options.store = std::move(save.store);
    HeadlessHost host(std::move(options));
    ResetGameStatics();
    RegisterWorldScenes(host.engine(), QUILLOW_SOURCE_DATA_DIR);
    GameManager::currentIndexWorld = save.world;
    host.engine().LoadScene("Factory" + std::to_string(save.world));
    host.RunSeconds(1.0);
    const double coins = GameManager::In->coins;
    if (!std::isfinite(coins) || coins < 0.0 || Lvl::In->CurrentLvl < 1 ||
        !std::isfinite(Lvl::In->CurrentExp)) {
        __builtin_trap();
    }
    for (const auto& [name, track] : UpdateData::In->Updates) {
        if (track.CurrentUpdate < 0 || track.CurrentUpdate > track.MaxUpdate) {
            __builtin_trap();
        }
    }
    host.engine().UnloadScene();
    ResetGameStatics();
    return 0;
}
