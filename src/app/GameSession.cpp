/*
 * Runs one game on a headless host and carries it through restarts. Start takes the save lock,
 * opens the store, builds a fresh host and plays its first frame. Restart quits, archives what the
 * host recorded, drops it and starts again on the same folder. What must survive a host (the lock,
 * the video outcome, the remote document, pending reminders and past recordings) is kept in the
 * session. The final quit happens in Finish, or in the destructor when Finish was not called.
 */
#include "app/GameSession.h"

#include <spdlog/spdlog.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "platform/DataFolder.h"
#include "platform/SqlitePrefStore.h"

namespace quillow {

namespace {
// Where a throwaway save goes: a memory-backed folder when there is one, since the store's
// flushes to disk are wasted on a folder removed at the end, and cost a short script most of
// its run; otherwise the ordinary temporary folder.
std::filesystem::path TemporaryBase() {
    std::error_code ec;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset XDG_RUNTIME_DIR is null and is skipped, as is a relative path or a folder this
    // process cannot write and enter. The error_code overload makes a failed lookup count as "no"
    // instead of throwing.
    for (const char* candidate : {runtime, static_cast<const char*>("/dev/shm")}) {
        if (candidate != nullptr && candidate[0] == '/' &&
            std::filesystem::is_directory(candidate, ec) && ::access(candidate, W_OK | X_OK) == 0) {
            return candidate;
        }
    }
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : base;
}

std::filesystem::path MakeTemporaryFolder() {
    const std::filesystem::path base = TemporaryBase();
    std::string pattern = (base / "quillow-script-XXXXXX").string();
    // mkdtemp creates the folder, open to its owner only, and overwrites the six X's in place; the
    // string then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary data folder in " + base.string() +
                                 ": " + std::generic_category().message(errno));
    }
    return pattern;
}

// Puts `value` under `key`, or takes the key away when there is none.
void PutOrDelete(PrefStore& prefs, const std::string& key, const std::optional<PrefValue>& value) {
    if (value) {
        WritePref(prefs, key, *value);
    } else {
        prefs.DeleteKey(key);
    }
}
}  // namespace

GameSession::GameSession(GameBinding game, Options options)
    : game_(std::move(game)), options_(std::move(options)) {
    if (!game_.registerScenes) {
        throw std::runtime_error("this build carries no game scenes to run");
    }
    if (options_.memoryStore) {
        // Nothing is written to the data folder but the game's own files, which then go nowhere.
    } else if (options_.dataDir.empty()) {
        dataDir_ = MakeTemporaryFolder();
        temporary_ = true;
    } else {
        dataDir_ = options_.dataDir;
    }
    try {
        Start(options_.start);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the same cleanup is done here.
        // `temporary_` is set only for a folder made above, so a folder named by the caller is
        // never removed.
        host_.reset();
        if (temporary_) {
            std::error_code ec;
            std::filesystem::remove_all(dataDir_, ec);
        }
        throw;
    }
}

GameSession::~GameSession() {
    try {
        // The host is null when a restart failed between dropping the old one and building the
        // next; there is nothing to quit then. Exceptions are caught because one leaving a
        // destructor ends the process.
        if (host_ && !finished_) {
            Quit();
        }
    } catch (const std::exception& e) {
        spdlog::error("quitting the game failed: {}", e.what());
    }
    // Dropped before the folder is removed, because the host owns the store whose database file
    // lies in it.
    host_.reset();
    if (temporary_) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
}

void GameSession::Quit() {
    PrefStore& prefs = host_->prefs();
    std::vector<HandEdit> edits;
    // Only edits made in the current frame are set aside. Once another frame has run, they count
    // as part of the state the game plays with.
    if (editsFrame_ == host_->engine().time().frameCount) {
        edits.swap(edits_);
    }
    edits_.clear();
    editsFrame_ = -1;
    // The quit saves over the store as the game left it; the hand edits come after, as a person
    // editing the store between two runs would make them.
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
        // Undone newest first, so the oldest value comes back last. A key edited from 5 to 9 and
        // then to 3 recorded 5 and 9 as its earlier values; the loop writes 9, then 5. After the
        // quit the edits are replayed forwards and the key ends at 3.
        PutOrDelete(prefs, it->key, it->before);
    }
    host_->engine().ApplicationQuit();
    if (!edits.empty()) {
        for (const HandEdit& edit : edits) {
            PutOrDelete(prefs, edit.key, edit.value);
        }
        // The edits were written after the quit's own save, so they need a commit of their own.
        prefs.Commit();
    }
    // Changes still unwritten mean the save failed. The problem is not cleared by a later quit, so
    // Finish returns false even if only the quit of an earlier restart failed.
    if (prefs.Dirty()) {
        std::string why = prefs.LastFailureText();
        saveProblem_ = why.empty() ? "the save could not be written" : std::move(why);
        spdlog::error("the game quit with progress that could not be saved: {}", saveProblem_);
    }
}

bool GameSession::Finish() {
    if (!finished_) {
        // Set before quitting, so that if Quit throws, the destructor does not quit a second time.
        // Further calls only repeat the result.
        finished_ = true;
        Quit();
    }
    return saveProblem_.empty();
}

void GameSession::SetPref(const std::string& key, const PrefValue& value) {
    PrefStore& prefs = host_->prefs();
    const int64_t frame = host_->engine().time().frameCount;
    if (editsFrame_ != frame) {
        edits_.clear();
        editsFrame_ = frame;
    }
    std::optional<PrefValue> before;
    const auto entries = prefs.Entries();
    // A key that is not there leaves `before` empty, and undoing the edit then deletes it.
    if (const auto it = entries.find(key); it != entries.end()) {
        before = it->second;
    }
    edits_.push_back(HandEdit{key, std::move(before), value});
    PutOrDelete(prefs, key, value);
}

void GameSession::Start(LocalTime now) {
    if (game_.resetStatics) {
        game_.resetStatics();
    }
    HeadlessHost::Options hostOptions;
    if (options_.memoryStore) {
        hostOptions.store = std::make_unique<MemoryPrefStore>();
    } else {
        // Taken at the first start and kept across restarts, so no other process can take the save
        // while the host is down. Cleaning up temporaries and opening the database both happen
        // under it.
        if (!lock_) {
            // The folder first: a farm moved to a new machine starts in one that is not there.
            if (auto error = DataFolder(dataDir_).Create()) {
                throw SaveUnavailable(*error);
            }
            SaveLock::Attempt attempt = SaveLock::TryTake(dataDir_);
            if (!attempt.lock) {
                throw SaveUnavailable(attempt.error);
            }
            lock_ = std::move(attempt.lock);
        }
        // Only a run killed in the middle of a write leaves these.
        DataFolder(dataDir_).RemoveStaleTemporaries();
        auto opened = SqlitePrefStore::Open(dataDir_ / "prefs.db");
        if (!opened.store) {
            throw std::runtime_error(opened.error);
        }
        if (!opened.store->RecoveredFrom().empty()) {
            spdlog::warn("the save in {} was damaged; it was moved to {} and a fresh one started",
                         dataDir_.string(), opened.store->RecoveredFrom().string());
        }
        hostOptions.store = std::move(opened.store);
    }
    hostOptions.frameSeconds = options_.frameSeconds;
    hostOptions.seed = options_.seed;
    hostOptions.start = now;
    hostOptions.dataDir = dataDir_;
    host_ = std::make_unique<HeadlessHost>(std::move(hostOptions));
    // Each start has a new host with new fakes, so the session's copies are put back before the
    // scenes load and can ask for them.
    host_->ads.outcome = videoOutcome_;
    host_->remoteConfig.document = options_.remoteDocument;
    host_->notifications.scheduled = pendingReminders_;
    if (options_.screenCapture) {
        host_->screenCapture.source = [this] { return options_.screenCapture(host_->engine()); };
    }
    game_.registerScenes(host_->engine());
    host_->engine().LoadScene(game_.firstScene);
    host_->Frame();
}

void GameSession::Restart(double seconds) {
    if (options_.memoryStore) {
        throw std::logic_error("a game whose save is kept in memory cannot restart");
    }
    // Read before the host and its clock are gone: at 12:00:00, 90 seconds gives a start at
    // 12:01:30. Archiving follows the quit so that events sent while quitting are kept too.
    const LocalTime later = host_->clock().Now().AddSeconds(seconds);
    Quit();
    ArchiveRecordings();
    host_.reset();
    Start(later);
}

void GameSession::SetVideoOutcome(VideoOutcome outcome) {
    // Stored for the hosts of later restarts as well as handed to the running one.
    videoOutcome_ = outcome;
    host_->ads.outcome = outcome;
}

void GameSession::SetRemoteDocument(std::optional<std::string> document) {
    options_.remoteDocument = document;
    host_->remoteConfig.document = std::move(document);
}

void GameSession::ArchiveRecordings() {
    const auto events = Events();
    const auto sounds = Sounds();
    const auto haptics = Haptics();
    // Each getter returns the past plus the running host's share, so the result replaces the past.
    // Call this once per host, just before dropping it: with 3 past events and 2 new ones it
    // stores 5, and a second call would store 7.
    pastEvents_ = events;
    pastSounds_ = sounds;
    pastHaptics_ = haptics;
    pastReminders_ = RemindersScheduled();
    pastCancels_ = RemindersCancelled();
    pendingReminders_ = host_->notifications.scheduled;
}

std::vector<std::string> GameSession::Events() const {
    std::vector<std::string> all = pastEvents_;
    all.insert(all.end(), host_->engineAnalytics.events.begin(),
               host_->engineAnalytics.events.end());
    return all;
}

std::vector<std::string> GameSession::Sounds() const {
    std::vector<std::string> all = pastSounds_;
    for (const auto& play : host_->audio.plays) {
        // Looping plays are left out, so the list holds one-shot sounds only.
        if (!play.loop) {
            all.push_back(play.clip);
        }
    }
    return all;
}

std::vector<std::string> GameSession::Haptics() const {
    std::vector<std::string> all = pastHaptics_;
    for (HapticKind kind : host_->haptics.played) {
        all.push_back(HapticName(kind));
    }
    return all;
}

std::vector<FakeNotifications::Scheduled> GameSession::RemindersScheduled() const {
    std::vector<FakeNotifications::Scheduled> all = pastReminders_;
    // Adds the host's history, not its pending list: reminders carried over a restart are put back
    // as pending and already stand in the past list, so they are not counted twice.
    all.insert(all.end(), host_->notifications.history.begin(), host_->notifications.history.end());
    return all;
}

int GameSession::RemindersCancelled() const {
    return pastCancels_ + host_->notifications.cancelCount;
}

}  // namespace quillow
