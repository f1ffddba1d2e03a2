/*
 * Swaps spdlog's global default logger for one that writes into a ring of 512 messages, and puts
 * the earlier logger back on destruction. Nested captures must therefore end in the reverse order
 * of their start. The queries read whatever the ring holds at that moment; once it is full, the
 * oldest messages give way to new ones.
 */
#pragma once

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace quillow {

// Routes the default logger into memory at every level for the life of the object.
class LogCapture {
  public:
    LogCapture()
        : previous_(spdlog::default_logger()),
          sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(512)) {
        auto logger = std::make_shared<spdlog::logger>("capture", sink_);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        // The payload is the message text without the time and level that a pattern would add, so
        // tests can compare whole lines.
        for (const auto& msg : sink_->last_raw()) {
            lines.emplace_back(msg.payload.data(), msg.payload.size());
        }
        return lines;
    }
    bool Has(const std::string& line) const {
        const auto lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Counts lines, not occurrences: a line that holds the part twice still adds one.
    size_t CountContaining(const std::string& part) const {
        size_t n = 0;
        for (const auto& line : Lines()) {
            n += line.find(part) != std::string::npos ? 1 : 0;
        }
        return n;
    }

  private:
    std::shared_ptr<spdlog::logger> previous_;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

}  // namespace quillow
