#include <string>

#include "FuzzTarget.h"
#include "config/ABTestsManager.h"
#include "config/ConfigHandler.h"
#include "config/ConfigManager.h"
#include "platform/Ui.h"

// A configuration document as the server or the cache file could hold it: read into the record,
// its defaults and every cohort's values applied, and a cohort drawn across the whole range.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillow;
    fuzz::QuietLogs();
    const std::string document(reinterpret_cast<const char*>(data), size);
    Text debug;
    ConfigManager manager;
    manager.debugText = &debug;
    // A second document read on top of the first, as a cache followed by a served one.
    manager.Processjson(R"({"ABTests":[{"id":"A","CohortWeight":50}]})", ConfigSource::Cache);
    if (!manager.Processjson(document)) {
        return 0;
    }
    ConfigHandler handler;
    handler.debugText = &debug;
    handler.ApplyConfig(manager.Config);
    for (const ABTest& cohort : manager.Config.aBTests) {
        for (const auto& [name, value] : cohort.Paramethers) {
            handler.ApplyParametherFromABTest(name, value);
        }
    }
    for (float x : {0.0f, 0.5f, 33.3f, 50.0f, 99.9f, 100.0f}) {
        ABTestsManager::SelectCohort(manager.Config.aBTests, x);
    }
    for (const char* name : kRecognisedParamethers) {
        manager.Config.GetValue(name);
        handler.Value(name);
    }
    return 0;
}
