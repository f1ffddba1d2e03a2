/*
 * Runs a size-bounded event log against a real file in a scratch folder and reads the file back.
 * The clock never moves in these tests, so each line carries the same stamp and the expected text
 * can be rebuilt afterwards.
 */
#include "platform/EventLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "helpers/ScratchFolder.h"

namespace quillow {
namespace {

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(EventLogTest, ABoundedLogKeepsItsNewestWholeLinesAndNeverOutgrowsTheBound) {
    ScratchFolder dir;
    DataFolder files(dir.path);
    ManualClock clock;
    constexpr size_t kBound = 400;
    EventLogFile log(files, clock, kBound);
    const auto file = dir.path / EventLogFile::kFileName;
    for (int i = 0; i < 100; ++i) {
        // The size is checked after each append, so even a brief overshoot between two events
        // fails.
        log.Append("engine", "Event" + std::to_string(i));
        ASSERT_LE(std::filesystem::file_size(file), kBound) << "after event " << i;
    }
    const std::string text = ReadAll(file);
    const std::string stamp = clock.Now().ToIsoLocal();
    // The 16 is the length of " engine Event99" plus its newline, so the newest line must end the
    // file.
    EXPECT_EQ(text.rfind(stamp + " engine Event99\n"), text.size() - (stamp.size() + 16));
    EXPECT_EQ(text.rfind(stamp, 0), 0u) << "the log starts on a whole line";
    EXPECT_NE(text.find("Event98\n"), std::string::npos);
    EXPECT_EQ(text.find("Event0\n"), std::string::npos);
}

TEST(EventLogTest, AnOversizedLogFromAnUnboundedRunIsStartedAfresh) {
    ScratchFolder dir;
    // The temporary stream closes at the end of this statement, so all 100,001 bytes are on disk
    // before the log is made.
    std::ofstream(dir.path / EventLogFile::kFileName) << std::string(100'000, 'x') << '\n';
    DataFolder files(dir.path);
    ManualClock clock;
    EventLogFile log(files, clock, 1000);
    log.Append("social", "activate");
    EXPECT_EQ(ReadAll(dir.path / EventLogFile::kFileName),
              clock.Now().ToIsoLocal() + " social activate\n");
}

TEST(EventLogTest, ALineLongerThanTheWholeBoundIsDroppedAndTheLogKept) {
    ScratchFolder dir;
    DataFolder files(dir.path);
    ManualClock clock;
    EventLogFile log(files, clock, 100);
    log.Append("engine", "Short");
    // 200 characters cannot fit in 100 bytes even alone, so making room by dropping "Short" would
    // gain nothing.
    log.Append("engine", std::string(200, 'L'));
    EXPECT_EQ(ReadAll(dir.path / EventLogFile::kFileName),
              clock.Now().ToIsoLocal() + " engine Short\n");
}

}  // namespace
}  // namespace quillow
