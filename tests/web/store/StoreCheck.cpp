// A page of its own that proves the saved game comes back exactly from the browser's storage.
// Its first load writes one value of every awkward kind, commits and reloads in the same task;
// the reloaded page reads them back, checks them (as the game reads them, and as
// quillowStoreDump() reads IndexedDB) with the data folder's files, then
// takes the database away under the game, as a newer page in another tab would, and checks that
// the commit after it fails as Locked and keeps its changes. Opened as store-check.html?quota under
// a small quota, it checks that a commit the quota refuses is told as DiskFull, kept, and written
// once the quota is lifted. Each verdict goes into the page title, which store_check.mjs reads.
#include <emscripten.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "platform/DataFolder.h"
#include "platform/web/WebPrefStore.h"

extern "C" {
// check.js
void store_check_title(const char* text);
void store_check_dump();
int store_check_dumped();
void store_check_take_over();
int store_check_taken_over();
int store_check_reloaded();
int store_check_quota_mode();
void store_check_reload();
}

namespace quillow {
namespace {

using namespace std::string_literals;

std::unique_ptr<WebPrefStore> store;
int phase = 0;
int frames = 0;
bool sawQuota = false;
constexpr size_t kBigBytes = 1 << 20;

// Bytes the storage cannot compress below the quota.
const std::string& Noise() {
    static const std::string bytes = [] {
        std::string out(kBigBytes, '\0');
        uint32_t state = 12345;
        for (char& c : out) {
            state = state * 1664525u + 1013904223u;
            c = static_cast<char>(state >> 24);
        }
        return out;
    }();
    return bytes;
}

void Title(const std::string& text) {
    store_check_title(text.c_str());
}

float FromBits(uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

const std::map<std::string, PrefValue>& Expected() {
    static const std::map<std::string, PrefValue> values = {
        {"int.min", std::numeric_limits<int32_t>::min()},
        {"int.max", std::numeric_limits<int32_t>::max()},
        {"int.minus1", int32_t{-1}},
        {"float.minus0", -0.0f},
        {"float.denormal", std::numeric_limits<float>::denorm_min()},
        {"float.nan", FromBits(0x7fc01234u)},
        {"float.inf", -std::numeric_limits<float>::infinity()},
        {"float.0.1", 0.1f},
        {"string.empty", ""s},
        {"string.nul", "a\0b\0"s},
        {"string.bad-utf8", "\xff\xfe\xc3"s},
        {"string.emoji", "\xf0\x9f\x8c\xbd corn"s},
        {"string.long", std::string(100000, 'q')},
        {"key with \0 and \xc3\xa9"s, int32_t{7}},
        {"check.phase", "written"s},
    };
    return values;
}

// A cached configuration with bytes of every value, and a log far past the size kept.
const std::string& CacheBytes() {
    static const std::string bytes = "{\"DefaultValues\":{}}\0\xff"s;
    return bytes;
}
constexpr const char* kLastLogLine = "the newest line\n";

void WriteFiles(const DataFolder& files) {
    files.Write("save.txt", CacheBytes());
    files.Write("gone.txt", "removed before the reload");
    std::string log;
    for (int i = 0; log.size() < 600 * 1024; ++i) {
        log += "event " + std::to_string(i) + "\n";
    }
    files.Write("analytics.log", log + kLastLogLine);
    files.Remove("gone.txt");
}

std::string FileDifferences(const DataFolder& files) {
    std::string problems;
    if (files.Read("save.txt") != CacheBytes()) {
        problems += " save.txt changed";
    }
    if (files.Exists("gone.txt")) {
        problems += " gone.txt came back";
    }
    const std::string log = files.Read("analytics.log").value_or("");
    if (log.size() > 256 * 1024 || log.size() < 64 * 1024 || !log.ends_with(kLastLogLine) ||
        !log.starts_with("event ")) {
        problems += " analytics.log kept " + std::to_string(log.size()) + " bytes";
    }
    return problems;
}

std::string Differences() {
    const auto entries = store->Entries();
    std::string problems;
    for (const auto& [key, value] : Expected()) {
        auto it = entries.find(key);
        if (it == entries.end()) {
            problems += " missing " + key;
        } else if (!SamePrefValue(it->second, value)) {
            problems += " changed " + key;
        }
    }
    if (entries.size() != Expected().size()) {
        problems += " " + std::to_string(entries.size()) + " entries";
    }
    return problems;
}

// Waits for every commit to be answered, then goes on to `next`.
void Frame() {
    ++frames;
    if (phase == 3) {
        store->CommitWithoutWaiting();
        if (store->LastFailure() != SaveFailure::None) {
            const bool kept = store->Dirty() && store->GetInt("after.takeover") == 5;
            Title(store->LastFailure() == SaveFailure::Locked && kept
                      ? "PASS"
                      : "FAIL takeover: " + store->LastFailureText());
            emscripten_cancel_main_loop();
        } else if (!store->Dirty()) {
            Title("FAIL takeover: the commit held");
            emscripten_cancel_main_loop();
        }
    } else if (phase == 2) {
        if (store_check_dumped() == 1) {
            phase = 4;
            store_check_take_over();
        }
    } else if (phase == 4) {
        if (store_check_taken_over() == 1) {
            phase = 3;
        }
    } else if (phase == 5) {
        // Each frame tries again, until the driver lifts the quota.
        const bool held = store->CommitWithoutWaiting();
        if (!held && store->LastFailure() == SaveFailure::DiskFull) {
            sawQuota = true;
            Title("QUOTA-FAILED");
        } else if (!held) {
            Title("FAIL quota: " + store->LastFailureText());
            emscripten_cancel_main_loop();
        } else if (!store->Dirty()) {
            Title(sawQuota && store->GetString("big") == Noise() &&
                          store->LastFailure() == SaveFailure::None
                      ? "PASS"
                      : "FAIL quota: the commit held under the quota");
            emscripten_cancel_main_loop();
        }
    }
    if (frames > 1200) {
        Title("FAIL timeout in phase " + std::to_string(phase));
        emscripten_cancel_main_loop();
    }
}

}  // namespace
}  // namespace quillow

int main() {
    using namespace quillow;
    auto opened = WebPrefStore::Open();
    if (!opened.store) {
        Title("FAIL open: " + opened.error);
        return 0;
    }
    store = std::move(opened.store);
    const DataFolder files(WebPrefStore::DataFolderRoot());
    if (store_check_quota_mode() == 1) {
        // The driver has set this origin's quota below what this needs.
        store->SetString("big", Noise());
        store->SetInt("small", 1);
        phase = 5;
        emscripten_set_main_loop(Frame, 0, 0);
        return 0;
    }
    if (!store->HasKey("check.phase")) {
        for (const auto& [key, value] : Expected()) {
            if (const int32_t* i = std::get_if<int32_t>(&value)) {
                store->SetInt(key, *i);
            } else if (const float* f = std::get_if<float>(&value)) {
                store->SetFloat(key, *f);
            } else {
                store->SetString(key, std::get<std::string>(value));
            }
        }
        if (store_check_reloaded() == 1) {
            Title("FAIL the commit made just before the reload was lost");
            return 0;
        }
        WriteFiles(files);
        // Reloads in the very task that commits, as a player's reload might come.
        store->Commit();
        store_check_reload();
        return 0;
    } else {
        const std::string problems = Differences() + FileDifferences(files);
        if (!problems.empty()) {
            Title("FAIL read back:" + problems);
            return 0;
        }
        store_check_dump();
        // A newer page takes the database: the next commit cannot reopen it.
        store->SetInt("after.takeover", 5);
        phase = 2;
    }
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
