/*
 * Keeps a list of reminders in memory and mirrors it to a JSON file. The constructor loads the
 * list; Schedule and CancelAll change it and then have Save write it out whole. The folder and the
 * clock are held by reference, so both must outlive the object.
 */
#include "platform/ReminderFile.h"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "platform/JsonDepth.h"

namespace quillow {

ReminderFile::ReminderFile(const DataFolder& files, const Clock& clock)
    : files_(files), clock_(clock) {
    // Reminders written by an earlier run stay listed until the game cancels them.
    auto bytes = files_.Read(kFileName);
    if (!bytes) {
        return;
    }
    // Checked before parsing, so a document past the limit is never built.
    if (JsonNestsTooDeep(*bytes)) {
        spdlog::warn(
            "ignoring a damaged {} (it nests deeper than {} levels); it is replaced at "
            "the next change",
            kFileName, kMaxJsonDepth);
        return;
    }
    try {
        const auto doc = nlohmann::json::parse(*bytes);
        // A missing "reminders" key throws, as does a field of the wrong type; an absent field
        // just takes its default.
        for (const auto& item : doc.at("reminders")) {
            Reminder r;
            r.due = item.value("due", "");
            r.delaySeconds = item.value("delaySeconds", 0.0);
            r.title = item.value("title", "");
            r.body = item.value("body", "");
            r.icon = item.value("icon", "");
            r.smallIcon = item.value("smallIcon", "");
            const auto tint = item.value("tint", std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f});
            // A list of any other length leaves the tint at Color's own default.
            if (tint.size() == 4) {
                r.tint = {tint[0], tint[1], tint[2], tint[3]};
            }
            reminders_.push_back(std::move(r));
        }
    } catch (const std::exception& e) {
        spdlog::warn("ignoring a damaged {} ({}); it is replaced at the next change", kFileName,
                     e.what());
        // Entries read before the bad one are already in the list; dropping them makes a load all
        // or nothing.
        reminders_.clear();
    }
}

void ReminderFile::CancelAll() {
    // The file is checked too, because an ignored damaged file leaves the list empty and still has
    // to be replaced.
    if (reminders_.empty() && !files_.Exists(kFileName)) {
        return;
    }
    reminders_.clear();
    spdlog::info("reminders cancelled");
    Save();
}

void ReminderFile::Schedule(double delaySeconds, const std::string& title, const std::string& body,
                            const std::string& icon, const std::string& smallIcon, Color tint) {
    Reminder r;
    r.due = clock_.Now().AddSeconds(delaySeconds).ToIsoLocal();
    r.delaySeconds = delaySeconds;
    r.title = title;
    r.body = body;
    r.icon = icon;
    r.smallIcon = smallIcon;
    r.tint = tint;
    spdlog::info("reminder at {}: {} - {}", r.due, title, body);
    // The move comes after the log line, which still reads r's strings.
    reminders_.push_back(std::move(r));
    Save();
}

void ReminderFile::Save() const {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& r : reminders_) {
        // In these braces a list made up of pairs that start with a string becomes an object,
        // while the four tint numbers become an array.
        list.push_back({{"due", r.due},
                        {"delaySeconds", r.delaySeconds},
                        {"title", r.title},
                        {"body", r.body},
                        {"icon", r.icon},
                        {"smallIcon", r.smallIcon},
                        {"tint", {r.tint.r, r.tint.g, r.tint.b, r.tint.a}}});
    }
    const nlohmann::json doc = {{"reminders", list}};
    files_.Write(kFileName, doc.dump(2) + "\n");
}

}  // namespace quillow
