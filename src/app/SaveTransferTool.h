#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace quillow {

// `quillow export [FILE]`: the save in `dataDir` as one line of text, written to FILE or, without
// one, to `out`. Returns 0, or 1 after saying why on `err`.
int RunExportTool(const std::filesystem::path& dataDir, const std::string& file, std::ostream& out,
                  std::ostream& err);

// `quillow import FILE`: replaces the save in `dataDir` with the one in FILE (a line made by
// export or the settings panel), keeping the current save as a dated backup beside the store.
// A text that is refused, or a backup that cannot be written, changes nothing. Returns 0, or 1
// after saying why on `err`.
int RunImportTool(const std::filesystem::path& dataDir, const std::string& file, std::ostream& out,
                  std::ostream& err);

}  // namespace quillow
