/*
 * Decides by prefix alone which addresses may be opened, and rewrites the store's own addresses as
 * web pages; no address is parsed any further.
 */
#include "platform/Addresses.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace quillow {

namespace {

// Letters, digits and . _ : - only, and at least one: nothing that could change the address.
bool PlainStoreTerm(const std::string& term) {
    return !term.empty() && std::all_of(term.begin(), term.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '_' ||
               c == ':' || c == '-';
    });
}

}  // namespace

bool OpenableAddress(const std::string& url) {
    auto starts = [&](const char* prefix) { return url.rfind(prefix, 0) == 0; };
    return starts("mailto:") || starts("https://") || starts("http://");
}

std::string StoreWebPage(const std::string& address) {
    const auto after = [&address](const std::string& prefix) -> std::optional<std::string> {
        if (address.rfind(prefix, 0) != 0) {
            return std::nullopt;
        }
        return address.substr(prefix.size());
    };
    if (const auto id = after("market://details?id=")) {
        // The term is appended without escaping, so it is checked first: "a.b" gives a page,
        // "a&c=d" an empty text.
        return PlainStoreTerm(*id) ? "https://play.google.com/store/apps/details?id=" + *id : "";
    }
    if (const auto terms = after("market://search?q=")) {
        return PlainStoreTerm(*terms) ? "https://play.google.com/store/search?q=" + *terms : "";
    }
    if (after("https://") || after("http://")) {
        return address;
    }
    return {};
}

}  // namespace quillow
