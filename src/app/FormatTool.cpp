/*
 * Collects numbers from the arguments and from standard input into one list, in the order given,
 * then formats the whole list into one string and writes it once. Parsing finishes before
 * formatting begins, so a bad value leaves `out` untouched. ReadValues reports bad input lines
 * itself; RunFormatTool reports bad arguments and turns either failure into exit code 2.
 */
#include "app/FormatTool.h"

#include <istream>
#include <optional>
#include <ostream>

#include "app/NumberText.h"
#include "core/NiceCurrencyFormat.h"
#include "core/NumberSystem.h"

namespace quillow {

namespace {
// The result is a view into `s`, valid only as long as its buffer. Carriage returns count as blank
// so that lines ending in CR LF parse like the others.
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

// Appends the numbers of standard input; false after reporting the first bad line. The input is
// read in large blocks and split here: a line at a time through the stream was most of the cost
// of a long table.
bool ReadValues(std::istream& in, std::vector<double>& numbers, std::ostream& err) {
    constexpr size_t kBlock = 1 << 16;
    // The start of a line whose end has not been read yet; while it is empty, the next block
    // begins at the start of a line.
    std::string pending;
    std::vector<char> block(kBlock);
    int number = 0;
    // False after reporting a bad line.
    const auto take = [&](std::string_view line) {
        // Blank lines are counted too, so the number in an error message is the real line of the
        // input.
        ++number;
        const std::string_view text = Trim(line);
        if (text.empty()) {
            return true;
        }
        const auto value = ParseDecimal(text);
        if (!value) {
            err << "<stdin>:" << number << ": error: \"" << text << "\" is not a number\n";
            return false;
        }
        numbers.push_back(*value);
        return true;
    };
    // Reading from the buffer directly bypasses the stream's state flags, which is why the
    // end-of-file bit is set by hand after the loop.
    std::streambuf* source = in.rdbuf();
    while (source != nullptr) {
        const std::streamsize got =
            source->sgetn(block.data(), static_cast<std::streamsize>(kBlock));
        if (got <= 0) {
            break;
        }
        std::string_view rest(block.data(), static_cast<size_t>(got));
        size_t end = rest.find('\n');
        // Joins a line split between blocks: with "12" pending and a block "34\n5\n", the line
        // taken is "1234" and "5\n" remains for the loop below.
        if (!pending.empty() && end != std::string_view::npos) {
            pending.append(rest.substr(0, end));
            if (!take(pending)) {
                return false;
            }
            pending.clear();
            rest.remove_prefix(end + 1);
            end = rest.find('\n');
        }
        while (pending.empty() && end != std::string_view::npos) {
            if (!take(rest.substr(0, end))) {
                return false;
            }
            rest.remove_prefix(end + 1);
            end = rest.find('\n');
        }
        // A line that runs on into the next block.
        pending.append(rest);
    }
    // The last line needs no line break, as with getline.
    if (!pending.empty() && !take(pending)) {
        return false;
    }
    in.setstate(std::ios::eofbit);
    return true;
}
}  // namespace

int RunFormatTool(const std::vector<std::string>& values, std::istream& in, std::ostream& out,
                  std::ostream& err) {
    std::vector<double> numbers;
    bool readInput = values.empty();
    for (const std::string& value : values) {
        // Input lines land at the place of the dash: "5 - 7" prints 5, then the values read, then
        // 7.
        if (value == "-") {
            if (!ReadValues(in, numbers, err)) {
                return 2;
            }
            readInput = false;
            continue;
        }
        const auto number = ParseDecimal(value);
        if (!number) {
            err << "quillow format: error: \"" << value << "\" is not a number\n";
            return 2;
        }
        numbers.push_back(*number);
    }
    if (readInput && !ReadValues(in, numbers, err)) {
        return 2;
    }
    std::string text;
    // Sixteen bytes a line is only an estimate that saves regrowth; longer lines still fit.
    text.reserve(numbers.size() * 16);
    const bool suffixes = NumberSystem::notation == NumberSystem::Notation::Suffixes;
    for (double number : numbers) {
        if (suffixes) {
            NiceCurrencyFormat::AppendBoth(number, text);
        } else {
            text += NumberSystem::Output(number);
            text += '\t';
            text += NumberSystem::OutputTwoNumbers(number);
        }
        text += '\n';
    }
    out << text << std::flush;
    return 0;
}

}  // namespace quillow
