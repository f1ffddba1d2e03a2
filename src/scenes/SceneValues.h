#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace quillow {

// A rectangle of the layout: centre relative to the parent, and size.
struct LayoutRect {
    Vec2 position;
    Vec2 size;
};

// The scene values of data/, read from one JSON file in which every tunable is an object with
// its "value" and a one-line "why". Every error names the file and the entry.
class SceneValues {
  public:
    // Throws std::runtime_error naming the file when it is missing or not valid JSON.
    static SceneValues Load(const std::filesystem::path& file);
    SceneValues(nlohmann::json root, std::filesystem::path file);

    // Entries by JSON pointer ("/game/coins"); a missing entry or a value of the wrong kind
    // throws std::runtime_error naming the file and the pointer.
    double Number(std::string_view pointer) const;
    int Int(std::string_view pointer) const;
    bool Bool(std::string_view pointer) const;
    std::string String(std::string_view pointer) const;
    std::vector<double> Numbers(std::string_view pointer) const;
    // A list of whole numbers, each within the range of an int.
    std::vector<int> Ints(std::string_view pointer) const;
    // A value that is either one for every world or a list holding one for each world; these
    // return world `world`'s.
    double NumberOfWorld(std::string_view pointer, int world, int worlds) const;
    std::vector<int> IntsOfWorld(std::string_view pointer, int world, int worlds) const;
    std::vector<std::string> Strings(std::string_view pointer) const;
    LayoutRect Rect(std::string_view pointer) const;
    Color HexColor(std::string_view pointer) const;
    // Elements of a plain array of entry groups ("/crops").
    size_t Count(std::string_view pointer) const;
    // The raw value of an entry, for lists of lists.
    const nlohmann::json& Value(std::string_view pointer) const;

    const std::filesystem::path& file() const { return file_; }

  private:
    [[noreturn]] void Fail(std::string_view pointer, const std::string& what) const;
    const nlohmann::json& Node(std::string_view pointer) const;

    // Shared, so that copies of the values (every scene builder keeps one) cost nothing; only
    // the reader needs the whole JSON library.
    std::shared_ptr<const nlohmann::json> root_;
    std::filesystem::path file_;
};

}  // namespace quillow
