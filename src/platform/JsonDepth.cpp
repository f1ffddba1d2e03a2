/*
 * Scans the text once, byte by byte, tracking bracket depth and string state, and stops at the
 * first bracket past the limit.
 */
#include "platform/JsonDepth.h"

namespace quillow {

bool JsonNestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // In "a\"[" the escaped quote does not end the string, so the bracket stays uncounted.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                // 64 open brackets pass; a 65th returns true.
                if (++depth > kMaxJsonDepth) {
                    return true;
                }
                break;
            case ']':
            case '}':
                // Unbalanced closing brackets are the parser's to reject.
                if (depth > 0) {
                    // Never below zero, so leading closers cannot offset later openers.
                    --depth;
                }
                break;
            default:
                break;
        }
    }
    return false;
}

}  // namespace quillow
