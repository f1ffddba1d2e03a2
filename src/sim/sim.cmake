# The designer's simulator (`quillow simulate`, src/sim/) is part of the command line; its report
# carries the vendored charting library.

# The charting library is embedded into the binary as bytes, so a report needs no file at run time.
set(QUILLOW_UPLOT_DIR ${CMAKE_SOURCE_DIR}/third_party/uplot)
set(QUILLOW_UPLOT_CPP ${CMAKE_BINARY_DIR}/generated/UplotSource.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${QUILLOW_UPLOT_DIR}/uPlot.iife.min.js ${QUILLOW_UPLOT_DIR}/uPlot.min.css)
function(quillow_embed_bytes file symbol out)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  set(${out} "const unsigned char ${symbol}[] = {${bytes}};\n" PARENT_SCOPE)
endfunction()
quillow_embed_bytes(${QUILLOW_UPLOT_DIR}/uPlot.iife.min.js kJs js_bytes)
quillow_embed_bytes(${QUILLOW_UPLOT_DIR}/uPlot.min.css kCss css_bytes)
file(CONFIGURE OUTPUT ${QUILLOW_UPLOT_CPP} CONTENT
"#include \"sim/UplotSource.h\"
namespace quillow {
namespace {
${js_bytes}${css_bytes}}
std::string_view UplotJs() { return {reinterpret_cast<const char*>(kJs), sizeof kJs}; }
std::string_view UplotCss() { return {reinterpret_cast<const char*>(kCss), sizeof kCss}; }
}
" @ONLY)

target_sources(quillow_app PRIVATE ${QUILLOW_UPLOT_CPP})
