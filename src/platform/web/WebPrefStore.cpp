/*
 * Opens the save from what the page has already read, and passes each batch of changes on to the
 * page's storage functions. Open() looks at the page's status, takes over the loaded entries, then
 * asks for the save's lock; where there is no storage or another tab has the lock, the store is
 * still returned but told to refuse writes. The writer given to the base class sends a batch and
 * returns a ticket, by which Outcome() and Forget() refer to it later. Texts and errors from the
 * page come through one helper, CopyText().
 */
#include "platform/web/WebPrefStore.h"

#include <spdlog/spdlog.h>

#include <utility>
#include <vector>

#include "platform/MessageText.h"

extern "C" {
int quillow_store_status();
int quillow_store_lock();
int quillow_store_copy_text(int which, int ticket, char* buffer, int capacity);
int quillow_store_loaded_count();
int quillow_store_loaded_key_size(int index);
int quillow_store_loaded_value_size(int index);
void quillow_store_loaded_copy(int index, char* key, char* value);
void quillow_store_loaded_release();
void quillow_store_begin();
void quillow_store_clear();
void quillow_store_put(const char* key, int keySize, const char* value, int valueSize);
void quillow_store_remove(const char* key, int keySize);
int quillow_store_send();
int quillow_store_outcome(int ticket);
void quillow_store_forget(int ticket);
void quillow_files_sync();
}

namespace quillow {

namespace {

// These numbers go to the page as `which`, so they must stay the same on both sides.
enum class Text { Problem = 0, DataRoot = 1, TicketError = 2 };

// The page answers with the text's full size even when it exceeds the buffer. A text of 300 bytes
// does not fit the first 256, so the buffer grows to 300 and the text is asked for again; up to
// 256 bytes one call is enough.
std::string CopyText(Text which, int ticket = 0) {
    std::string text(256, '\0');
    int size = quillow_store_copy_text(static_cast<int>(which), ticket, text.data(),
                                       static_cast<int>(text.size()));
    if (size > static_cast<int>(text.size())) {
        text.resize(static_cast<size_t>(size));
        size = quillow_store_copy_text(static_cast<int>(which), ticket, text.data(), size);
    }
    text.resize(static_cast<size_t>(size));
    return text;
}

// One IndexedDB transaction per batch.
class IndexedDbWriter : public PrefBatchWriter {
  public:
    // Returns the page's ticket for the batch, the number Outcome() and Forget() take.
    int64_t Start(const PrefBatch& batch) override {
        quillow_store_begin();
        // The clear goes ahead of the changes: after them it would wipe the values this batch has
        // just put.
        if (batch.ClearsFirst()) {
            quillow_store_clear();
        }
        for (const auto& [key, change] : batch.Changes()) {
            // A change without a value is a removal.
            if (change) {
                // `bytes` is gone at the end of this block, so the page has to copy it during the
                // call. Sizes go along with the pointers because nothing here relies on a
                // terminating zero.
                const std::string bytes = EncodeStoredPref(*change);
                quillow_store_put(key.data(), static_cast<int>(key.size()), bytes.data(),
                                  static_cast<int>(bytes.size()));
            } else {
                quillow_store_remove(key.data(), static_cast<int>(key.size()));
            }
        }
        return quillow_store_send();
    }

    PrefWriteOutcome Outcome(int64_t ticket) override {
        PrefWriteOutcome outcome;
        // 0 returns the outcome as it was constructed and 1 means written; any other number is
        // handled as a failure below.
        switch (quillow_store_outcome(static_cast<int>(ticket))) {
            case 0:
                return outcome;
            case 1:
                outcome.state = PrefWriteOutcome::State::Written;
                return outcome;
            default:
                break;
        }
        const std::string error = CopyText(Text::TicketError, static_cast<int>(ticket));
        // The error's first line is its name and the rest its message: "QuotaExceededError\nfull"
        // is classified by "QuotaExceededError" and reads "QuotaExceededError: full". Without a
        // newline, substr takes the whole text as the name, and the text is shown as it is.
        const size_t newline = error.find('\n');
        const std::string name = error.substr(0, newline);
        outcome.state = PrefWriteOutcome::State::Failed;
        outcome.failure = BrowserStorageFailure(name);
        outcome.text =
            newline == std::string::npos ? error : name + ": " + error.substr(newline + 1);
        return outcome;
    }

    void Forget(int64_t ticket) override { quillow_store_forget(static_cast<int>(ticket)); }
};

// Moves the entries the page read before main into a map. Sizes are asked for first, so both
// buffers are large enough before the page writes into them.
std::map<std::string, PrefValue> TakeLoaded() {
    std::map<std::string, PrefValue> values;
    const int count = quillow_store_loaded_count();
    for (int i = 0; i < count; ++i) {
        std::string key(static_cast<size_t>(quillow_store_loaded_key_size(i)), '\0');
        std::string bytes(static_cast<size_t>(quillow_store_loaded_value_size(i)), '\0');
        quillow_store_loaded_copy(i, key.data(), bytes.data());
        if (std::optional<PrefValue> value = DecodeStoredPref(bytes)) {
            values.insert_or_assign(std::move(key), std::move(*value));
        } else {
            // Left in the browser's storage untouched, so an entry of a newer game survives.
            spdlog::warn("Preference store: ignoring entry {} with an unexpected value",
                         Quoted(key));
        }
    }
    // Released only after the loop, since every copy above reads from what this lets go.
    quillow_store_loaded_release();
    return values;
}

}  // namespace

// PassKey is private, so only the class itself can make one. The constructor can then be public,
// as std::make_unique needs, while Open() remains the way to get a store.
WebPrefStore::WebPrefStore(PassKey, std::map<std::string, PrefValue> loaded)
    : AsyncPrefStore(std::move(loaded), std::make_unique<IndexedDbWriter>()) {}

WebPrefStore::OpenResult WebPrefStore::Open() {
    const int status = quillow_store_status();
    // Returns before anything is loaded, with a null store and the reason, so the caller has
    // nothing to play on.
    if (status == 2) {
        return {nullptr, "cannot read the saved game from the browser's storage (" +
                             CopyText(Text::Problem) +
                             "); reload the page to try again, or close other tabs of the game"};
    }
    auto store = std::make_unique<WebPrefStore>(
        PassKey{}, status == 0 ? TakeLoaded() : std::map<std::string, PrefValue>{});
    // The error stays empty here because the store is usable: it starts with no values, and the
    // reason goes to RefuseWrites() instead.
    if (status != 0) {
        const std::string problem = CopyText(Text::Problem);
        spdlog::warn("the game is not saved: {}", problem);
        store->RefuseWrites(SaveFailure::Other,
                            "the browser keeps no storage for this page (" + problem + ")");
        return {std::move(store), ""};
    }
    // Asked for only when the storage was read. With the lock held elsewhere the loaded values
    // stay in the store and only its writes are refused; without lock support the store keeps
    // writing.
    switch (quillow_store_lock()) {
        case 0:
            break;
        case 1:
            store->heldElsewhere_ = true;
            spdlog::warn(
                "another tab holds this save; two games on one save overwrite each other's "
                "progress, so this tab keeps its progress in memory only");
            store->RefuseWrites(SaveFailure::Locked,
                                "the save is open in another tab, which alone writes it");
            break;
        default:
            spdlog::warn(
                "this browser has no save lock; two tabs on one save overwrite each other's "
                "progress");
            break;
    }
    return {std::move(store), ""};
}

std::string WebPrefStore::DataFolderRoot() {
    return CopyText(Text::DataRoot);
}

// The files are synced whether or not the preferences were committed; the result speaks for the
// preferences alone.
bool WebPrefStore::Commit() {
    const bool ok = AsyncPrefStore::Commit();
    quillow_files_sync();
    return ok;
}

}  // namespace quillow
