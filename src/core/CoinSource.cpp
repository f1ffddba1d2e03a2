/*
 * The initialiser copies current_ before the body overwrites it; destruction puts it back.
 */
#include "core/CoinSource.h"

namespace quillow {

CoinSourceScope::CoinSourceScope(CoinSource source) : previous_(current_) {
    current_ = source;
}

CoinSourceScope::~CoinSourceScope() {
    current_ = previous_;
}

}  // namespace quillow
