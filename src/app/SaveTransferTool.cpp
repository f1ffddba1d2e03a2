#include "app/SaveTransferTool.h"

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>

#include "persistence/SaveTransfer.h"
#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/MessageText.h"
#include "platform/SafeFile.h"
#include "platform/SaveLock.h"
#include "platform/SqlitePrefStore.h"

namespace quillow {

namespace {

// A save file is read only if it is a regular file of at most this size.
constexpr std::uintmax_t kMaxFileBytes = 2u << 20;

// A recovered store is still returned after the notice, so the command goes on with it; only a
// failed open gives null.
std::unique_ptr<SqlitePrefStore> OpenStore(const std::filesystem::path& dataDir,
                                           std::ostream& err) {
    auto opened = SqlitePrefStore::Open(dataDir / "prefs.db");
    if (!opened.store) {
        err << "quillow: error: " << opened.error << '\n';
        return nullptr;
    }
    if (!opened.store->RecoveredFrom().empty()) {
        err << "quillow: the save in " << dataDir.string() << " was damaged and was moved to "
            << opened.store->RecoveredFrom().string() << "\n";
    }
    // The move is needed because a member of a local is not moved on return by itself, and a
    // unique_ptr cannot be copied.
    return std::move(opened.store);
}

bool ReadSaveFile(const std::string& file, std::string& text, std::ostream& err) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        err << "quillow import: error: " << Quoted(file) << " is not a file that can be read\n";
        return false;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxFileBytes) {
        err << "quillow import: error: " << Quoted(file)
            << " is too large to be a save (a save holds at most 1 MiB)\n";
        return false;
    }
    // Read without blocking and within the cap even if the name was swapped since the check.
    auto bytes = ReadRegularFile(file, kMaxFileBytes);
    if (!bytes) {
        err << "quillow import: error: " << Quoted(file) << " could not be read\n";
        return false;
    }
    text = std::move(*bytes);
    return true;
}

}  // namespace

int RunExportTool(const std::filesystem::path& dataDir, const std::string& file, std::ostream& out,
                  std::ostream& err) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(dataDir / "prefs.db", ec)) {
        err << "quillow export: error: there is no save in " << dataDir.string() << '\n';
        return 1;
    }
    const bool toFile = !file.empty() && file != "-";
    if (toFile) {
        const auto kind = std::filesystem::symlink_status(file, ec).type();
        if (kind != std::filesystem::file_type::not_found &&
            kind != std::filesystem::file_type::regular) {
            err << "quillow export: error: " << Quoted(file)
                << " is not a plain file; name a new file or an old save to replace\n";
            return 1;
        }
    }
    std::optional<std::string> text;
    {
        // A running game keeps its farm in memory and writes it as it plays, so its store is not
        // the farm its player sees; and a game cannot start while the save is read.
        const SaveLock::Attempt hold = SaveLock::TryShare(dataDir);
        if (!hold.lock) {
            err << "quillow export: error: " << hold.error << '\n';
            return 1;
        }
        // Read only: exporting never changes the save, not even a damaged one.
        const auto opened = SqlitePrefStore::OpenReadOnly(dataDir / "prefs.db");
        if (!opened.store) {
            err << "quillow export: error: " << opened.error << '\n';
            return 1;
        }
        std::string error;
        text = SaveTransfer::Export(*opened.store, &error);
        if (!text) {
            err << "quillow export: error: " << error << '\n';
            return 1;
        }
    }
    if (!toFile) {
        out << *text << '\n';
        out.flush();
        return out.good() ? 0 : 1;
    }
    const std::filesystem::path target = std::filesystem::absolute(file);
    const DataFolder folder(target.parent_path());
    if (!folder.Write(target.filename().string(), *text + "\n")) {
        err << "quillow export: error: could not write " << Quoted(file) << "\n";
        return 1;
    }
    out << "The save in " << dataDir.string() << " is in " << Escaped(target.string()) << '\n';
    return 0;
}

int RunImportTool(const std::filesystem::path& dataDir, const std::string& file, std::ostream& out,
                  std::ostream& err) {
    std::string text;
    if (!ReadSaveFile(file, text, err)) {
        return 1;
    }
    SaveTransfer::Parsed parsed = SaveTransfer::Parse(text);
    if (!parsed.ok()) {
        err << "quillow import: error: " << parsed.error << " Nothing was changed.\n";
        return 1;
    }
    // A farm moved to a new machine goes into a folder that is not there yet.
    const DataFolder folder(dataDir);
    if (auto problem = folder.Create()) {
        err << "quillow import: error: " << *problem << ". Nothing was changed.\n";
        return 1;
    }
    // A running game keeps the save in memory and would write its own over the import.
    const SaveLock::Attempt hold = SaveLock::TryTake(dataDir);
    if (!hold.lock) {
        err << "quillow import: error: " << hold.error << ". Nothing was changed.\n";
        return 1;
    }
    folder.RemoveStaleTemporaries();
    const auto store = OpenStore(dataDir, err);
    if (!store) {
        return 1;
    }
    // A folder that held no save (a farm moving to a new machine) has nothing to keep.
    const bool hadSave = !store->Entries().empty();
    std::optional<std::filesystem::path> backup;
    if (hadSave) {
        std::string error;
        backup =
            SaveTransfer::Backup(*store, folder, SaveTransfer::Stamp(SystemClock().Now()), &error);
        if (!backup) {
            err << "quillow import: error: " << error << '\n';
            return 1;
        }
    }
    if (!SaveTransfer::Replace(*store, parsed.entries)) {
        err << "quillow import: error: the store in " << dataDir.string()
            << " did not take the import; nothing was changed\n";
        return 1;
    }
    out << "Imported " << parsed.entries.size() << " entries into " << dataDir.string();
    if (backup) {
        out << "; the previous save is kept in " << backup->string() << '\n';
    } else {
        out << ", which held no save before\n";
    }
    return 0;
}

}  // namespace quillow
