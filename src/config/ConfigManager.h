#pragma once

#include <string>

#include "config/parseJSON.h"
#include "platform/Component.h"

namespace quillow {

class Text;

// Appends to a diagnostic label; nothing when there is none. Past
// ConfigManager::kMaxDebugTextBytes the oldest lines are dropped and the text opens with
// kDebugTextCut.
void AppendDebug(Text* label, const std::string& text);

// Owns the configuration record, reads configuration documents into it and keeps the last one in
// the cache file. A document comes from outside the game, so anything malformed in it is logged
// and skipped, never trusted: the record keeps the values it had.
class ConfigManager : public Behaviour<ConfigManager> {
  public:
    // The cache of the last document, directly under the data folder.
    static constexpr const char* kCacheFile = "save.txt";
    // A cache file larger than this is not a document we wrote.
    static constexpr size_t kMaxDocumentBytes = 256 * 1024;
    // A cohort's id longer than this, or holding a control or an invisible format character
    // (bidi controls, zero-width characters), names no cohort: the cohort is skipped with a log
    // line.
    static constexpr size_t kMaxCohortIdCharacters = 64;
    // A parameter value longer than this, or holding a control character, is no number or
    // switch: it is skipped with a log line and the value in the record stays.
    static constexpr size_t kMaxValueBytes = 64;
    // A cohort list longer than this is ignored whole with a log line and the earlier list stays:
    // shares are in percent, and every cohort repeats the values on the diagnostic text.
    static constexpr size_t kMaxCohorts = 100;
    // The diagnostic text of a scene holds at most this much, whatever the documents read.
    static constexpr size_t kMaxDebugTextBytes = 32 * 1024;
    static constexpr const char* kDebugTextCut = "(earlier lines dropped)";

    // The diagnostic text; every step appends to it. Scene data.
    Text* debugText = nullptr;
    parseJSON Config;

    // Reads a configuration document into Config, its values marked as coming from `source`.
    // False, with a log line and nothing changed, when the text is not a JSON object, is larger
    // than kMaxDocumentBytes or nests deeper than kMaxJsonDepth.
    bool Processjson(const std::string& jsonString, ConfigSource source = ConfigSource::Remote);
    // Writes the text to the cache file, replacing it atomically; false (logged) on failure.
    bool SaveConfigToFile(const std::string& saveStr);
    // Reads the cache file, if present, through Processjson; true when it held a document.
    bool LoadConfigFromFile();
    // Tells the cohort manager on this object which cohorts the current configuration lists. A
    // configuration that lists none says nothing about the tests, so nobody is moved then.
    void CheckIfABTestsTurnedOff();
    // Appends the summary of the record to the diagnostic text.
    void DebugValues();
};

}  // namespace quillow
