/*
 * Looks up SVG sprites by id in the art folder and tells their natural size, taken from the text
 * of the opening svg tag without a full XML parser. Size and variant requests go through Lookup,
 * which reads the file the first time an id is asked for and keeps the answer, a miss included.
 * Lookup does not reread a file for an id it holds, while List goes through the folder on each
 * call.
 */
#include "platform/ArtCatalog.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "platform/SafeFile.h"

namespace quillow {

namespace {

// Matches `name` only as a whole attribute, with white space before it and an equals sign and
// quote right after, so stroke-width is passed over when width is asked for. A unit after the
// number is ignored: "24px" gives 24. Text that is no number gives 0, which the caller rejects.
std::optional<float> Attribute(std::string_view tag, std::string_view name) {
    size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        const bool startsWord = at == 0 || tag[at - 1] == ' ' || tag[at - 1] == '\n' ||
                                tag[at - 1] == '\t' || tag[at - 1] == '\r';
        size_t p = at + name.size();
        if (startsWord && p + 1 < tag.size() && tag[p] == '=' &&
            (tag[p + 1] == '"' || tag[p + 1] == '\'')) {
            return std::strtof(std::string(tag.substr(p + 2, 32)).c_str(), nullptr);
        }
        at = p;
    }
    return std::nullopt;
}

}  // namespace

// Lookup joins the id to a folder path, so it must be one plain name: "a/b" and "a..b" are both
// refused.
bool IsArtId(std::string_view id) {
    return !id.empty() && id.find('/') == std::string_view::npos &&
           id.find('\\') == std::string_view::npos && id.find("..") == std::string_view::npos;
}

std::optional<Vec2> SvgNaturalSize(const std::string& svg) {
    const size_t open = svg.find("<svg");
    if (open == std::string::npos) {
        return std::nullopt;
    }
    const size_t close = svg.find('>', open);
    if (close == std::string::npos) {
        return std::nullopt;
    }
    const std::string_view tag(svg.data() + open, close - open);
    const size_t vb = tag.find("viewBox=");
    // The name and equals sign take 8 characters and the quote one more, so the numbers begin at
    // offset 9. A viewBox of "0 0 24 32" gives 24 by 32; the first two values are read but not
    // used.
    if (vb != std::string_view::npos && vb + 9 < tag.size()) {
        const std::string values(tag.substr(vb + 9, 64));
        char* end = nullptr;
        const char* p = values.c_str();
        float v[4];
        int n = 0;
        for (; n < 4; ++n) {
            v[n] = std::strtof(p, &end);
            // No number could be read here; n stays below 4 and the width and height attributes
            // are tried instead.
            if (end == p) {
                break;
            }
            p = end;
            while (*p == ' ' || *p == ',') {
                ++p;
            }
        }
        if (n == 4 && v[2] > 0.0f && v[3] > 0.0f) {
            return Vec2{v[2], v[3]};
        }
    }
    auto w = Attribute(tag, "width");
    auto h = Attribute(tag, "height");
    if (w && h && *w > 0.0f && *h > 0.0f) {
        return Vec2{*w, *h};
    }
    return std::nullopt;
}

ArtCatalog::Entry& ArtCatalog::Lookup(std::string_view id) {
    auto it = entries_.find(id);
    if (it != entries_.end()) {
        return it->second;
    }
    Entry entry;
    if (IsArtId(id)) {
        if (auto svg = ReadRegularFile(artDir_ / (std::string(id) + ".svg"))) {
            entry.natural = SvgNaturalSize(*svg);
            if (!entry.natural) {
                spdlog::warn("sprite \"{}\" has no usable size in its <svg> element",
                             std::string(id));
            }
        }
    }
    // Stored even when the id was refused or the file gave no size, so the disk is not tried again
    // and the warning is not repeated.
    return entries_.emplace(std::string(id), std::move(entry)).first->second;
}

std::optional<Vec2> ArtCatalog::NaturalSize(std::string_view id) {
    return Lookup(id).natural;
}

const std::string* ArtCatalog::Variant(std::string_view id, std::string_view suffix) {
    return RememberedVariant(Lookup(id).variants, id, suffix,
                             [this](std::string_view candidate) { return Exists(candidate); });
}

std::vector<std::string> ArtCatalog::List() const {
    std::vector<std::string> ids;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (std::filesystem::directory_iterator it(artDir_, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::filesystem::path& p = it->path();
        if (p.extension() == ".svg" && it->is_regular_file(ec)) {
            ids.push_back(p.stem().string());
        }
    }
    // Directory order is unspecified; sorting makes the list repeatable.
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace quillow
