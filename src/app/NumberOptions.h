#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace quillow {

// Checks for numbers on the command line, read as the script tool reads them: decimal only, so
// that "010" is ten and "0x10", "nan" and "-1" for a count are refused with the value quoted. Each
// hands the value on in a plain form the option's own conversion cannot misread (no leading 0 to
// take as octal).

// A seed: a whole number from 0 to 2^64 - 1.
CLI::Validator SeedOption();
// A whole number from `low` to `high`.
CLI::Validator WholeNumberOption(int low, int high, const std::string& name);
// A finite decimal number from `low` to `high`.
CLI::Validator DecimalOption(double low, double high, const std::string& name);

}  // namespace quillow
