#pragma once

#include <string_view>

namespace quillow {

// The vendored charting library (third_party/uplot), embedded at build time.
std::string_view UplotJs();
std::string_view UplotCss();

}  // namespace quillow
