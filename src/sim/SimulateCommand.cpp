/*
 * Turns the options of `quillow simulate` into runs of the game and the files that describe them.
 * The constructor ties the options to fields; Run later builds a SimOptions from those fields,
 * plays one run for each save folder and writes the tables once the runs are done. With --compare
 * nothing is played: tables from earlier runs are read back instead, and both ways meet at the
 * report. Errors raised below Run travel as exceptions and become exit statuses there.
 */
#include "sim/SimulateCommand.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "app/DecimalText.h"
#include "app/GameBinding.h"
#include "app/GameSession.h"
#include "app/NumberOptions.h"
#include "app/NumberText.h"
#include "app/ScriptTool.h"
#include "platform/AtomicFile.h"
#include "platform/MessageText.h"
#include "platform/SafeFile.h"
#include "sim/SimCsv.h"
#include "sim/SimReport.h"
#include "sim/Simulator.h"

namespace quillow {

namespace {

// FILE with "-2" before its extension: where the second of two runs goes.
std::string SecondName(const std::string& file) {
    // The name is rebuilt from its parts, so the folder is kept and only the last extension
    // counts: out/run.csv gives out/run-2.csv, and run.tar.gz gives run.tar-2.gz.
    const std::filesystem::path p(file);
    return (p.parent_path() / (p.stem().string() + "-2" + p.extension().string())).string();
}

// Written beside FILE and renamed onto it only when whole, so a full disk or a failed write
// leaves the old file or none; a link, a FIFO, a device or a folder under the name is refused.
template <typename Write>
void WriteFile(const std::string& file, Write write) {
    AtomicFile out(file);
    // Nothing is written to a file that did not open, but Commit is still called: its false is
    // what turns a failure into the exception Run reports.
    if (out.ok()) {
        write(out.stream());
    }
    if (!out.Commit()) {
        throw std::runtime_error(out.error());
    }
}

// The longest run there is (100000 minutes) writes a table of about 600 MB.
constexpr size_t kMaxTableBytes = size_t{1} << 30;

// A table is held whole in memory before it is parsed; the limit of 1 << 30 bytes leaves room
// above the longest run's table.
SimResult ReadTable(const std::string& file) {
    std::string error;
    auto text = ReadRegularFile(file, kMaxTableBytes, &error);
    if (!text) {
        throw std::runtime_error("cannot read " + Escaped(file) + ": " + error);
    }
    std::istringstream in(std::move(*text));
    SimResult table = ReadSeries(in, Escaped(file));
    // The report names the run after its file.
    table.label = std::filesystem::path(file).stem().string();
    return table;
}

// "KxMm": K sessions a day of M minutes, K a whole number and M a decimal one, read as the
// other number options are; nullopt with `why` set for anything else.
std::optional<SimSessions> ParseSessions(const std::string& text, std::string* why) {
    // In 6x5m the x is at 1 and the size is 4, just the x + 3 needed for one character of minutes;
    // 6xm has 3 and is refused. The tests on `x` come first, so an empty text never reaches
    // back().
    const size_t x = text.find('x');
    if (x == 0 || x == std::string::npos || text.size() < x + 3 || text.back() != 'm') {
        *why = Quoted(text) +
               " is not of the form KxMm, K sessions a day of M minutes (for example 6x5m)";
        return std::nullopt;
    }
    const std::string count = text.substr(0, x);
    // Leaves out both the x and the final m: for 6x5m, one character from index 2, the 5.
    const std::string length = text.substr(x + 1, text.size() - x - 2);
    SimSessions s;
    const auto k = DecimalDigits<int>(count);
    if (!k || *k < 1 || *k > 1440) {
        *why = Quoted(count) + " sessions a day: not a whole number from 1 to 1440";
        return std::nullopt;
    }
    const auto m = ParseDecimal(length);
    if (!m) {
        *why = WhyNotDecimal(length) + " (the minutes of a session)";
        return std::nullopt;
    }
    // The negated >= makes a NaN fail too. 1440x1m fills the day exactly and passes; 1440x2m would
    // need 2880 minutes and is refused. Without this limit the time away between sessions could
    // fall below zero.
    if (!(*m >= 1.0 / 60.0) || *k * *m > 1440.0) {
        *why = Quoted(length) + " minutes a session: at least a second, and " + std::to_string(*k) +
               " of them must fit in a day (1440 minutes)";
        return std::nullopt;
    }
    s.perDay = *k;
    s.minutes = *m;
    return s;
}

// A bar on standard error while it is a terminal; nothing otherwise.
std::function<void(double)> ProgressBar(bool wanted, const std::string& label) {
    // An empty function means no bar; the simulator tests for it before each call.
    if (!wanted || isatty(STDERR_FILENO) == 0) {
        return nullptr;
    }
    // The closure keeps the percentage last drawn, hence `mutable`, and skips calls that would
    // draw the same bar again. It starts at -1 so that a first 0% is drawn as well.
    return [label, shown = -1](double done) mutable {
        const int percent = static_cast<int>(done * 100.0);
        if (percent == shown) {
            return;
        }
        shown = percent;
        const int width = 40;
        // At 37% this is 37 * 40 / 100 = 14 marks, followed by 26 dots. `done` must stay within 0
        // to 1, as a negative count would become a huge string length.
        const int filled = percent * width / 100;
        std::fprintf(stderr, "\r%s [%s%s] %3d%%", label.c_str(), std::string(filled, '#').c_str(),
                     std::string(width - filled, '.').c_str(), percent);
        if (percent >= 100) {
            std::fputc('\n', stderr);
        }
        std::fflush(stderr);
    };
}

}  // namespace

SimulateCommand::SimulateCommand(CLI::App& app) {
    // CLI11 keeps references to the fields passed to add_option and fills them during the parse,
    // so this object must stay at its address until the parse is over.
    command_ = app.add_subcommand(
        "simulate",
        "Play the game headless under a strategy and write what happened: a table a second, the "
        "events and an HTML report with charts");
    CLI::Option* minutes =
        command_->add_option("--minutes", minutes_, "Minutes of game time to play (default 60)")
            ->transform(DecimalOption(0.01, 100000.0, "MINUTES"));
    CLI::Option* sessions =
        command_
            ->add_option("--sessions", sessions_,
                         "Play in sessions instead, KxMm: K sessions a day of M minutes, evenly "
                         "spread, the game closed in between (for example 6x5m)")
            ->check(CLI::Validator(
                [](std::string& text) {
                    // A validator answers with an empty string for a good value and with the error
                    // text otherwise. The parsed value is dropped here, and Run parses the same
                    // text again.
                    std::string why;
                    return ParseSessions(text, &why) ? std::string() : why;
                },
                "KxMm"))
            ->excludes(minutes);
    command_->add_option("--days", days_, "Days of sessions to play (default 1)")
        ->transform(WholeNumberOption(1, 3650, "DAYS"))
        ->needs(sessions);
    command_->add_option("--fps", fps_, "Fixed frame rate (default 30)")
        ->transform(WholeNumberOption(1, 1000, "FPS"));
    command_
        ->add_option("--strategy", strategy_,
                     "How to play: idle (never touches), casual (looks in every 30 s, "
                     "collects, claims, buys the cheapest upgrade), greedy (swipes when half "
                     "the field is ripe, buys the best return per coin) or sweeper (looks every "
                     "second, sweeps the field when a quarter of it has grown, buys the "
                     "cheapest upgrade); default greedy")
        ->check(CLI::IsMember(StrategyNames()));
    command_
        ->add_option("--videos", videos_,
                     "none (default) or all: watch every video the game offers")
        ->check(CLI::IsMember({"none", "all"}));
    command_
        ->add_option("--video-seconds", videoSeconds_,
                     "Seconds of play a watched video keeps the player busy (default 30)")
        ->transform(DecimalOption(0.0, 600.0, "SECONDS"));
    command_->add_option("--seed", seed_, "Seed of the random source (default 1)")
        ->transform(SeedOption());
    command_->add_option("--start", start_,
                         "Local wall-clock time at start, YYYY-MM-DDTHH:MM:SS (default "
                         "2027-01-01T09:00:00 UTC, so runs repeat)");
    command_
        ->add_option("--data-dir", dataDirs_,
                     "Start from a copy of this save folder instead of a cold start; given "
                     "twice, plays both and compares them in the report")
        ->expected(1, 2);
    command_->add_option("--csv", csv_,
                         "The table a second (default: standard output, unless --events or "
                         "--report is given)");
    command_->add_option("--events", events_,
                         "The events table: purchases, level-ups, worlds opened and entered, "
                         "panels shown");
    command_->add_option("--report", report_, "One self-contained HTML page with the charts");
    command_
        ->add_option("--compare", compare_,
                     "Two (up to six) tables written by --csv, side by side in --report, each "
                     "named after its file; plays nothing")
        ->expected(2, 6);
    command_->add_flag("--progress", progress_, "A progress bar on standard error (a terminal)");
}

bool SimulateCommand::parsed() const {
    return command_->parsed();
}

int SimulateCommand::Run(const GameBinding& game, std::ostream& out, std::ostream& err) const {
    try {
        std::vector<SimResult> runs;
        if (!compare_.empty()) {
            if (report_.empty()) {
                throw std::invalid_argument("--compare needs --report FILE.html to write to");
            }
            for (const std::string& file : compare_) {
                runs.push_back(ReadTable(file));
            }
        } else {
            SimOptions options;
            options.strategy = strategy_;
            options.play.videos = videos_ == "all";
            options.play.videoSeconds = videoSeconds_;
            options.minutes = minutes_;
            if (!sessions_.empty()) {
                std::string why;
                // Dereferenced without a test because the option's check has already accepted this
                // text; a `sessions_` filled in any other way would need its own check first.
                options.sessions = *ParseSessions(sessions_, &why);
                options.sessions.days = days_;
            }
            options.fps = fps_;
            options.seed = seed_.value_or(1);
            // Without --start the fixed start in SimOptions stands. The text is parsed here and
            // not during the command line's parse, so a bad one ends in the handler below with
            // status 2.
            if (start_) {
                const auto start = ParseStartTime(*start_);
                if (!start) {
                    throw std::invalid_argument("--start " + Quoted(*start_) +
                                                " is not a time of the form YYYY-MM-DDTHH:MM:SS");
                }
                options.start = *start;
            }
            std::vector<std::string> dirs = dataDirs_;
            // One empty folder name stands for a cold start, so the loop below plays once in that
            // case too.
            if (dirs.empty()) {
                dirs.emplace_back();
            }
            // Tested before anything is played, so a forgotten --report does not cost the time of
            // two runs.
            if (dirs.size() > 1 && report_.empty()) {
                throw std::invalid_argument("two --data-dir runs need --report FILE.html");
            }
            for (const std::string& dir : dirs) {
                // Both runs use the same SimOptions, so the save folder is all that differs in
                // what they play. The bar is made anew for each, as it remembers the percentage it
                // last drew.
                options.dataDir = dir;
                options.progress = ProgressBar(progress_, strategy_);
                runs.push_back(Simulate(game, options));
                // Only a warning: the run is kept and the status can still be 0.
                if (runs.back().untagged != 0.0) {
                    err << "quillow simulate: warning: " << runs.back().untagged
                        << " coins changed hands with no source\n";
                }
            }
            // Writing starts after the last run has finished, so a run that throws leaves the
            // files of an earlier command as they were.
            for (size_t i = 0; i < runs.size(); ++i) {
                if (!csv_.empty()) {
                    WriteFile(i == 0 ? csv_ : SecondName(csv_),
                              [&](std::ostream& o) { WriteSeries(o, runs[i]); });
                }
                if (!events_.empty()) {
                    WriteFile(i == 0 ? events_ : SecondName(events_),
                              [&](std::ostream& o) { WriteEvents(o, runs[i]); });
                }
            }
            // Two runs cannot get here, since they need a report, so front() is the only run.
            if (csv_.empty() && events_.empty() && report_.empty()) {
                WriteSeries(out, runs.front());
                out.flush();
            }
        }
        if (!report_.empty()) {
            WriteFile(report_, [&](std::ostream& o) { WriteReport(o, runs); });
        }
        return 0;
    } catch (const GameSession::SaveUnavailable& e) {
        // Handlers are tried from the top, so this one must stay ahead of the general one for an
        // unavailable save to keep its own status, 1.
        err << "quillow simulate: error: " << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        err << "quillow simulate: error: " << e.what() << '\n';
        return 2;
    }
}

}  // namespace quillow
