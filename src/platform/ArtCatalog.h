#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"

namespace quillow {

// The size of an SVG document's root viewBox, else of its width and height; nullopt when it has
// neither.
std::optional<Vec2> SvgNaturalSize(const std::string& svg);

// Whether `id` can name a sprite: a plain file name, nothing that could leave the art folder.
bool IsArtId(std::string_view id);

// The id of `id` + `suffix` when `exists` says there is such a sprite (e.g. a walking frame), or
// null; the answer is remembered per suffix in `variants` ("" for none).
template <typename Exists>
const std::string* RememberedVariant(std::unordered_map<std::string, std::string>& variants,
                                     std::string_view id, std::string_view suffix, Exists exists) {
    auto it = variants.find(std::string(suffix));
    if (it == variants.end()) {
        std::string candidate = std::string(id) + std::string(suffix);
        std::string value = exists(candidate) ? candidate : std::string();
        it = variants.emplace(std::string(suffix), std::move(value)).first;
    }
    return it->second.empty() ? nullptr : &it->second;
}

// What the art folder holds, for a back end that has the pictures drawn elsewhere (the browser
// loads the SVG files itself): which sprites exist, their natural sizes and their variants. Ids
// are plain file names without the ".svg"; anything that could leave the folder is no sprite.
class ArtCatalog {
  public:
    explicit ArtCatalog(std::filesystem::path artDir) : artDir_(std::move(artDir)) {}

    std::optional<Vec2> NaturalSize(std::string_view id);
    bool Exists(std::string_view id) { return NaturalSize(id).has_value(); }
    // The id of `id` + `suffix` when that sprite exists (e.g. a walking frame), or null.
    const std::string* Variant(std::string_view id, std::string_view suffix);
    // Every sprite of the folder, sorted.
    std::vector<std::string> List() const;

    const std::filesystem::path& artDir() const { return artDir_; }

  private:
    struct Entry {
        std::optional<Vec2> natural;
        std::unordered_map<std::string, std::string> variants;  // suffix -> id, "" when none
    };
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    Entry& Lookup(std::string_view id);

    std::filesystem::path artDir_;
    std::unordered_map<std::string, Entry, StringHash, std::equal_to<>> entries_;
};

}  // namespace quillow
