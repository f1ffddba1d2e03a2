#pragma once

#include <memory>
#include <string>

#include "platform/AsyncPrefStore.h"

namespace quillow {

// The saved game in the browser's own storage. The preference store lives in IndexedDB: read
// whole before main (js/pre/storage.js), then one transaction per commit (js/store.js), so a
// reload or a closed tab loses at most the last frame. The data folder lives in the in-memory
// file system and is mirrored into the same database: read back before main, copied within a
// second of a change and at every Commit() (pause and quit), the analytics log cut back to its
// newest lines as it grows.
//
// One tab per save: the first tab holds a Web Lock on it for as long as it lives. A tab that
// finds it held plays on what it read but never writes, since its commits would overwrite the
// progress the other tab makes; its commits fail as Locked, so the save notice stays up.
class WebPrefStore : public AsyncPrefStore {
  public:
    struct OpenResult {
        std::unique_ptr<WebPrefStore> store;
        std::string error;
    };

    // The store as read before main. A browser that keeps nothing for the page (no IndexedDB,
    // as in some private windows) still gives one: the game plays and every commit fails,
    // saying why. A save that is there but cannot be read is an error, so it is never played
    // over.
    static OpenResult Open();
    // Where the data folder is in the in-memory file system.
    static std::string DataFolderRoot();

    // Also copies the data folder's changes, which the game's pause and quit steps write.
    bool Commit() override;
    // True when another tab plays this save.
    bool HeldElsewhere() const { return heldElsewhere_; }

    // What the tab that does not hold the save tells the player, beside the save notice.
    static constexpr const char* kSecondTabNotice =
        "Quillow is open in another tab: close it and reload this page to keep your progress";

  private:
    struct PassKey {
        explicit PassKey() = default;
    };

  public:
    WebPrefStore(PassKey, std::map<std::string, PrefValue> loaded);

  private:
    bool heldElsewhere_ = false;
};

}  // namespace quillow
