#include "app/FormatTool.h"

#include <istream>
#include <optional>
#include <ostream>

#include "app/NumberText.h"
#include "core/NumberSystem.h"

namespace quillow {

namespace {
std::string_view Trim(std::string_view s) {
    const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; };
    while (!s.empty() && blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Appends the numbers of standard input; false after reporting the first bad line.
bool ReadValues(std::istream& in, std::vector<double>& numbers, std::ostream& err) {
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string_view text = Trim(line);
        if (text.empty()) {
            continue;
        }
        const auto value = ParseDecimal(text);
        if (!value) {
            err << "<stdin>:" << number << ": error: " << WhyNotDecimal(text) << '\n';
            return false;
        }
        numbers.push_back(*value);
    }
    return true;
}
}  // namespace

int RunFormatTool(const std::vector<std::string>& values, std::istream& in, std::ostream& out,
                  std::ostream& err) {
    std::vector<double> numbers;
    bool readInput = values.empty();
    for (const std::string& value : values) {
        if (value == "-") {
            if (!ReadValues(in, numbers, err)) {
                return 2;
            }
            readInput = false;
            continue;
        }
        const auto number = ParseDecimal(value);
        if (!number) {
            err << "quillow format: error: " << WhyNotDecimal(value) << '\n';
            return 2;
        }
        numbers.push_back(*number);
    }
    if (readInput && !ReadValues(in, numbers, err)) {
        return 2;
    }
    std::string text;
    text.reserve(numbers.size() * 16);
    for (double number : numbers) {
        text += NumberSystem::Output(number);
        text += '\t';
        text += NumberSystem::OutputTwoNumbers(number);
        text += '\n';
    }
    out << text << std::flush;
    return 0;
}

}  // namespace quillow
