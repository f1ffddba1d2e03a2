#include "platform/EventLog.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillow {

bool EventLogFile::MakeRoom(size_t incoming) {
    const auto text = files_.Read(kFileName, maxBytes_ + incoming + 4096);
    if (!text) {
        // Missing, or too big or strange to read (left by a run without a bound): start afresh.
        return !files_.Exists(kFileName) || files_.Remove(kFileName);
    }
    if (text->size() + incoming <= maxBytes_) {
        return true;
    }
    // The newest whole lines that leave the log at most half full.
    const size_t keep = maxBytes_ / 2 > incoming ? maxBytes_ / 2 - incoming : 0;
    size_t from = text->size() > keep ? text->size() - keep : 0;
    if (from > 0) {
        const size_t newline = text->find('\n', from - 1);
        from = newline == std::string::npos ? text->size() : newline + 1;
    }
    return files_.Write(kFileName, text->substr(from));
}

void EventLogFile::Append(const std::string& service, const std::string& line) {
    const std::string text = clock_.Now().ToIsoLocal() + ' ' + service + ' ' + line + '\n';
    if (maxBytes_ > 0 && text.size() > maxBytes_) {
        return;  // one line longer than the whole log: never worth the rest of it
    }
    auto path = files_.Resolve(kFileName);
    bool ok = path.has_value();
    if (ok && maxBytes_ > 0) {
        struct stat now {};
        const bool grows = ::lstat(path->c_str(), &now) != 0 ||
                           static_cast<size_t>(now.st_size) + text.size() > maxBytes_;
        ok = !grows || MakeRoom(text.size());
    }
    // Never through a link planted under the name, and never into a FIFO (which would block
    // until someone read it).
    const int fd =
        ok ? ::open(path->c_str(),
                    O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644)
           : -1;
    struct stat info {};
    ok = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    size_t done = 0;
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        done += ok ? static_cast<size_t>(n) : 0;
    }
    if (fd >= 0) {
        ok = ::close(fd) == 0 && ok;
    }
    if (!ok && !warned_) {
        warned_ = true;
        spdlog::warn("cannot append to the analytics log in {}", files_.root().string());
    }
}

void LogSocialAnalytics::Initialize(std::function<void()> onInitialized) {
    log_.Append("social", "initialize");
    initialized_ = true;
    if (onInitialized) {
        onInitialized();
    }
}

std::string LogAttributionAnalytics::Masked(const std::string& secret) {
    constexpr size_t kShown = 4;
    if (secret.size() <= 2 * kShown) {
        return std::string(secret.size(), '*');
    }
    return std::string(secret.size() - kShown, '*') + secret.substr(secret.size() - kShown);
}

void LogAttributionAnalytics::SetDeveloperKey(const std::string& devKey) {
    log_.Append("attribution", "developer key " + Masked(devKey));
}

void LogAttributionAnalytics::SetAppId(const std::string& appId) {
    log_.Append("attribution", "application " + appId);
}

void LogAttributionAnalytics::Initialize(const std::string& devKey,
                                         const std::string& callbackReceiver) {
    log_.Append("attribution", "initialize " + Masked(devKey) + " " + callbackReceiver);
}

}  // namespace quillow
