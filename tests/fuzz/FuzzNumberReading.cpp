#include <cmath>
#include <sstream>
#include <string>

#include "FuzzTarget.h"
#include "app/FormatTool.h"
#include "app/NumberText.h"
#include "core/NumberSystem.h"

// Amounts as `quillow format` reads them from standard input, one a line, and each line through
// the readers the formatter and the saved game use.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillow;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunFormatTool({"-"}, in, out, err);
    if (status != 0 && status != 2) {
        __builtin_trap();
    }
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (const auto value = ParseDecimal(line)) {
            // Whatever the reader accepts is a finite number the formatter can show.
            if (!std::isfinite(*value) || NumberSystem::Output(*value).empty() ||
                NumberSystem::OutputTwoNumbers(*value).empty()) {
                __builtin_trap();
            }
        } else {
            WhyNotDecimal(line);
        }
        ParseInteger(line);
        double stored = 0.0;
        if (NumberSystem::TryParseGeneral(line, stored)) {
            NumberSystem::GeneralFormat(stored);
        }
    }
    return 0;
}
