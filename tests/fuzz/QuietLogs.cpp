/*
 * Swaps spdlog's default logger for one that discards its output on the first call; later calls,
 * one per fuzz input, change nothing.
 */
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include "FuzzTarget.h"

namespace quillow::fuzz {

void QuietLogs() {
    static const bool done = [] {
        auto logger = std::make_shared<spdlog::logger>(
            "fuzz", std::make_shared<spdlog::sinks::null_sink_mt>());
        logger->set_level(spdlog::level::warn);
        spdlog::set_default_logger(logger);
        return true;
    }();
    (void)done;
}

}  // namespace quillow::fuzz
