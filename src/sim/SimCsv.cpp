/*
 * Writes a simulation run as comma-separated text and reads such a table back. Both directions
 * build on the same header text: the writer puts it out first, and the reader compares the first
 * line with it and takes from it the number of fields a row must have. Columns are found by
 * position, so a new one has to enter the header, the writer and the reader's index arithmetic
 * together. Events are only written here.
 */
#include "sim/SimCsv.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/FloatChars.h"
#include "platform/MessageText.h"
#include "sim/CoinLedger.h"

namespace quillow {

namespace {

std::string Number(double value) {
    char text[32];
    const auto done = ToChars(text, text + sizeof text, value);
    return std::string(text, done.ptr);
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ',')) {
        fields.push_back(field);
    }
    // getline yields no field after a final comma, so "1,2," would count as two; the empty third
    // is added by hand and then refused as a number.
    if (!line.empty() && line.back() == ',') {
        fields.emplace_back();
    }
    return fields;
}

}  // namespace

namespace {
// The header before the cheapest price was recorded; such tables still read, for comparisons.
std::string OldSeriesHeader() {
    // Ten fixed names come before the sources, which is why ReadSeries finds the first source at
    // index 10.
    std::string header =
        "second,world,balance,income_per_s,level,profit_lvl,worker_lvl,field_lvl,purchases,earned";
    for (CoinSource source : CoinLedger::kEarning) {
        header += ',';
        header += CoinLedger::Name(source);
    }
    header += ",spent";
    return header;
}
}  // namespace

std::string SeriesHeader() {
    return OldSeriesHeader() + ",cheapest";
}

void WriteSeries(std::ostream& out, const SimResult& result) {
    out << SeriesHeader() << '\n';
    for (const SimRow& r : result.rows) {
        out << r.second << ',' << r.world << ',' << Number(r.balance) << ',' << Number(r.income)
            << ',' << r.level << ',' << r.tracks[0] << ',' << r.tracks[1] << ',' << r.tracks[2]
            << ',' << r.purchases << ',' << Number(r.earned);
        for (double s : r.sources) {
            out << ',' << Number(s);
        }
        out << ',' << Number(r.spent) << ',' << Number(r.cheapest) << '\n';
    }
}

void WriteEvents(std::ostream& out, const SimResult& result) {
    out << "time,kind,detail\n";
    for (const SimEvent& e : result.events) {
        out << Number(e.time) << ',' << e.kind << ',' << e.detail << '\n';
    }
}

SimResult ReadSeries(std::istream& in, const std::string& name) {
    SimResult result;
    result.label = name;
    std::string line;
    int lineNumber = 1;
    if (!std::getline(in, line)) {
        throw std::runtime_error(name + ": empty; a simulation table starts with its header");
    }
    // getline leaves the '\r' of a Windows line ending in place, and the exact comparison with the
    // header would then fail.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    const bool old = line == OldSeriesHeader();
    if (line != SeriesHeader() && !old) {
        throw std::runtime_error(name + ":1: not a simulation table (its header should read \"" +
                                 SeriesHeader() + "\")");
    }
    const size_t columns = Split(old ? OldSeriesHeader() : SeriesHeader()).size();
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        const std::vector<std::string> f = Split(line);
        const auto bad = [&](const std::string& why) {
            return std::runtime_error(name + ":" + std::to_string(lineNumber) + ": " + why);
        };
        if (f.size() != columns) {
            throw bad(std::to_string(f.size()) + " fields where the header has " +
                      std::to_string(columns));
        }
        std::vector<double> v(columns);
        for (size_t i = 0; i < columns; ++i) {
            const char* end = f[i].data() + f[i].size();
            const auto parsed = FromChars(f[i].data(), end, v[i]);
            // The parse must use up the whole field: "12x" stops at the x, so ptr differs from end
            // and the line is refused. An infinity or NaN is refused as well.
            if (f[i].empty() || parsed.ec != std::errc() || parsed.ptr != end ||
                !std::isfinite(v[i])) {
                throw bad(Quoted(f[i]) + " is not a number");
            }
        }
        // These columns become int below: second, world, level, the three tracks and purchases.
        // The limit of 10^9 fits a 32-bit int, so the casts cannot overflow.
        for (size_t i : {0, 1, 4, 5, 6, 7, 8}) {
            if (v[i] < 0.0 || v[i] > 1e9 || v[i] != std::floor(v[i])) {
                throw bad(Quoted(f[i]) + " is not a whole number from 0 to 10^9");
            }
        }
        SimRow r;
        r.second = static_cast<int>(v[0]);
        r.world = static_cast<int>(v[1]);
        r.balance = v[2];
        r.income = v[3];
        r.level = static_cast<int>(v[4]);
        r.tracks = {static_cast<int>(v[5]), static_cast<int>(v[6]), static_cast<int>(v[7])};
        r.purchases = static_cast<int>(v[8]);
        r.earned = v[9];
        for (size_t i = 0; i < r.sources.size(); ++i) {
            r.sources[i] = v[10 + i];
        }
        r.spent = v[10 + r.sources.size()];
        // -1 marks the price as unknown, which the report's LongestWait tests for; it is not a
        // price of zero.
        r.cheapest = old ? -1.0 : v[11 + r.sources.size()];
        // A repeated second is refused too, since the report looks rows up by binary search on the
        // second.
        if (!result.rows.empty() && r.second <= result.rows.back().second) {
            throw bad("the seconds must rise from line to line");
        }
        result.rows.push_back(r);
    }
    if (result.rows.empty()) {
        throw std::runtime_error(name + ": the table has no rows");
    }
    return result;
}

}  // namespace quillow
