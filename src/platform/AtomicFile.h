#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace quillow {

// A file written under a temporary name beside `path` ("<name>.tmp") and put in place by
// Commit() only when whole, so that the name holds a regular file (the old one or the whole new
// one) or nothing. The name must be missing or a regular file: a link, a FIFO, a device or a
// folder is refused before anything is opened, and checked again just before the rename. The
// temporary file is made afresh and exclusively, never through a link planted under its name.
// Every write, the flush, the sync and the close are checked; after a failure nothing reaches
// the name, and the temporary file is removed.
class AtomicFile {
  public:
    explicit AtomicFile(std::filesystem::path path);
    // Without a Commit(), nothing replaces the name and the temporary file goes.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False once anything has failed; error() then says what, with the file's name.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Appends `bytes`; false (and ok() false) when the write fails.
    bool Write(std::string_view bytes);
    // A buffered stream into Write(), for writers that take an ostream; its failures show in
    // ok() and make Commit() fail.
    std::ostream& stream();
    // Flushes, syncs, closes and renames the file into place; false with error() set on failure,
    // leaving whatever held the name as it was.
    bool Commit();

  private:
    void Fail(std::string what, int code);
    void Discard();

    std::filesystem::path path_;
    std::filesystem::path temp_;
    int fd_ = -1;
    std::string error_;
    std::unique_ptr<std::streambuf> buffer_;
    std::unique_ptr<std::ostream> stream_;
};

}  // namespace quillow
