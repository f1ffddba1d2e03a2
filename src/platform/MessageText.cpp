/*
 * Turns outside bytes into text that prints on one line. Both public functions go through Escape,
 * which walks the input once, copies well-formed UTF-8 sequences whole and writes escapes for
 * bytes that could disturb the output. Utf8Length makes that decision for bytes of 0x80 and above.
 */
#include "platform/MessageText.h"

#include <cstdint>
#include <cstdio>

namespace quillow {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0 when it is not one.
size_t Utf8Length(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    // Reads the first byte unchecked, so `text` must not be empty; Escape calls this only while
    // `i` is inside its text.
    const uint8_t lead = byte(0);
    size_t length = 0;
    uint32_t code = 0;
    // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 would pass U+10FFFF, so
    // the ranges leave them out.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) {
            return 0;
        }
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    // E0 80 AF, for example, decodes to 0x2F, which is below 0x800 and so refused.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // The C1 controls (U+0080 to U+009F) include a terminal's one-character escape introducer.
    const bool control = code >= 0x80 && code <= 0x9F;
    if (overlong || surrogate || control || code > 0x10FFFF) {
        return 0;
    }
    return length;
}

void AppendHex(std::string& out, uint8_t byte) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", byte);
    out += buf;
}

// `limit` counts input bytes; escapes and the closing note can make the result longer.
std::string Escape(std::string_view text, size_t limit, bool quote) {
    std::string out;
    if (quote) {
        out += '"';
    }
    size_t i = 0;
    while (i < text.size() && i < limit) {
        const char ch = text[i];
        const auto byte = static_cast<uint8_t>(ch);
        if (byte >= 0x80) {
            // Measured against the whole text, not the limit, so a character that starts before
            // the limit is written whole and `i` can end up to three bytes past it.
            const size_t length = Utf8Length(text.substr(i));
            if (length == 0) {
                AppendHex(out, byte);
                ++i;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        switch (ch) {
            case '"':
                out += quote ? "\\\"" : "\"";
                break;
            // Escaped in both modes, so that a literal backslash cannot be mistaken for the start
            // of an escape.
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    AppendHex(out, byte);
                } else {
                    out += ch;
                }
        }
        ++i;
    }
    if (quote) {
        out += '"';
    }
    if (i < text.size()) {
        out += "... (" + std::to_string(text.size()) + " bytes in all)";
    }
    return out;
}

}  // namespace

std::string Quoted(std::string_view text, size_t limit) {
    return Escape(text, limit, true);
}

std::string Escaped(std::string_view text, size_t limit) {
    return Escape(text, limit, false);
}

}  // namespace quillow
