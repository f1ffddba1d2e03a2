#include <string>

#include "FuzzTarget.h"
#include "app/Script.h"
#include "app/ScriptError.h"

// A script as a tester could write it: read and checked whole, as `quillow script` does before
// the first frame. A script error is the expected answer to most inputs; anything else thrown,
// and any memory error, is a fault.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillow;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const Script script = ParseScript(text, "fuzz.script");
        for (const ScriptCommand& command : script.commands) {
            if (command.line < 1) {
                __builtin_trap();
            }
        }
    } catch (const ScriptError&) {
    }
    return 0;
}
