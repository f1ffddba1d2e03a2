# The browser build: the game compiled to WebAssembly with emscripten, drawing, sounding and
# saving through the page (src/platform/web/). Configured by `cmake --preset web`; it builds
# site/ in the build folder, which any static file host serves.
#
# emscripten's own SDL, zlib and libpng would be downloaded at build time, so none of them is used
# here: the page draws through the canvas, and the few libraries the game needs are header-only.

set(QUILLOW_HOST_INCLUDE_DIR "/usr/include" CACHE PATH
    "Where the host's header-only libraries (nlohmann/json, spdlog, fmt) are installed")
# Only those three folders are staged for the compiler, so no other host header can leak into a
# WebAssembly object.
set(QUILLOW_WEB_INCLUDE "${CMAKE_BINARY_DIR}/web-include")
foreach(library nlohmann spdlog fmt)
  if(NOT EXISTS "${QUILLOW_HOST_INCLUDE_DIR}/${library}")
    message(FATAL_ERROR "The browser build needs the headers of ${library} in "
                        "${QUILLOW_HOST_INCLUDE_DIR} (Debian: nlohmann-json3-dev, libspdlog-dev, "
                        "libfmt-dev); run scripts/deps.sh web")
  endif()
  file(COPY "${QUILLOW_HOST_INCLUDE_DIR}/${library}" DESTINATION "${QUILLOW_WEB_INCLUDE}")
endforeach()

set(QUILLOW_FONT_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH
    "Where DejaVuSans.ttf and DejaVuSans-Bold.ttf are, shipped with the page as its web fonts")
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
  if(NOT EXISTS "${QUILLOW_FONT_DIR}/${font}")
    message(FATAL_ERROR "The browser build ships ${font} and found none in ${QUILLOW_FONT_DIR} "
                        "(Debian: fonts-dejavu-core); run scripts/deps.sh web")
  endif()
endforeach()

# emscripten's JavaScript optimiser needs acorn, which Debian installs under /usr/share/nodejs; a
# Node.js from elsewhere (NodeSource's) does not look there by itself.
set(QUILLOW_NODE_PATH "/usr/share/nodejs" CACHE PATH "Where Node.js finds acorn for emscripten")
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=${QUILLOW_NODE_PATH}")

set(QUILLOW_WEB_FLAGS -fexceptions)
add_compile_options(${QUILLOW_WEB_FLAGS})
add_compile_definitions(FMT_HEADER_ONLY=1 QUILLOW_WEB=1)
include_directories(SYSTEM "${QUILLOW_WEB_INCLUDE}")

# libc++ 14 keeps the coroutine library under std::experimental (platform/CoroutineCompat.h), which
# clang 14 warns is going away.
set(QUILLOW_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-deprecated-experimental-coroutine)

# Everything of the engine but the host-only pieces: the SQLite store and the save lock's file
# locks give way to the page's own (src/platform/web/); PNG files and the save text go through our
# own deflate (platform/Deflate.h, PngFormat.h), as no QUILLOW_HAS_LIBPNG or QUILLOW_HAS_ZLIB is
# defined here.
file(GLOB_RECURSE QUILLOW_PLATFORM_SOURCES CONFIGURE_DEPENDS src/platform/*.cpp)
list(FILTER QUILLOW_PLATFORM_SOURCES EXCLUDE REGEX "src/platform/(desktop|web|headless)/")
list(FILTER QUILLOW_PLATFORM_SOURCES EXCLUDE REGEX "src/platform/SqlitePrefStore\\.cpp$")
file(GLOB QUILLOW_HEADLESS_SOURCES CONFIGURE_DEPENDS src/platform/headless/*.cpp)
add_library(quillow_platform STATIC ${QUILLOW_PLATFORM_SOURCES} ${QUILLOW_HEADLESS_SOURCES})
target_include_directories(quillow_platform PUBLIC src)
target_compile_options(quillow_platform PRIVATE ${QUILLOW_WARNINGS})
target_compile_definitions(quillow_platform PRIVATE QUILLOW_SOURCE_DATA_DIR="/data")

file(GLOB_RECURSE QUILLOW_GAME_SOURCES CONFIGURE_DEPENDS
  src/core/*.cpp src/persistence/*.cpp src/farm/*.cpp src/feedback/*.cpp src/boosters/*.cpp
  src/panels/*.cpp src/ads/*.cpp src/analytics/*.cpp src/config/*.cpp src/services/*.cpp
  src/devtools/*.cpp src/scenes/*.cpp)
add_library(quillow_game STATIC ${QUILLOW_GAME_SOURCES})
target_compile_options(quillow_game PRIVATE ${QUILLOW_WARNINGS})
target_compile_definitions(quillow_game PUBLIC QUILLOW_SOURCE_DATA_DIR="/data")
target_link_libraries(quillow_game PUBLIC quillow_platform)

# The game's binding (its scenes, statics and the operations the tools use); the command line
# itself (CLI11, and its number checks) stays on the host.
file(GLOB QUILLOW_APP_SOURCES CONFIGURE_DEPENDS src/app/*.cpp)
list(FILTER QUILLOW_APP_SOURCES EXCLUDE REGEX "src/app/(main|Cli|NumberOptions)\\.cpp$")
add_library(quillow_app STATIC ${QUILLOW_APP_SOURCES})
target_compile_options(quillow_app PRIVATE ${QUILLOW_WARNINGS})
target_link_libraries(quillow_app PUBLIC quillow_game)

set(QUILLOW_SITE "${CMAKE_BINARY_DIR}/site")
file(GLOB QUILLOW_WEB_SOURCES CONFIGURE_DEPENDS src/platform/web/*.cpp src/app/web/*.cpp)
file(GLOB QUILLOW_WEB_LIBRARIES CONFIGURE_DEPENDS src/platform/web/js/*.js)
file(GLOB QUILLOW_WEB_PRE CONFIGURE_DEPENDS src/platform/web/js/pre/*.js)
file(GLOB_RECURSE QUILLOW_DATA_FILES CONFIGURE_DEPENDS data/*)
add_executable(quillow_web ${QUILLOW_WEB_SOURCES})
target_compile_options(quillow_web PRIVATE ${QUILLOW_WARNINGS})
target_link_libraries(quillow_web PRIVATE quillow_app)
set_target_properties(quillow_web PROPERTIES OUTPUT_NAME quillow SUFFIX ".js"
                      RUNTIME_OUTPUT_DIRECTORY "${QUILLOW_SITE}")
set(QUILLOW_WEB_LINK
  ${QUILLOW_WEB_FLAGS}
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sDISABLE_EXCEPTION_CATCHING=0
  -sEXIT_RUNTIME=0
  "-sEXPORTED_FUNCTIONS=_main,_malloc,_free"
  "-sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString,stringToUTF8,lengthBytesUTF8,addRunDependency,removeRunDependency,FS"
  --preload-file "${CMAKE_SOURCE_DIR}/data@/data")
foreach(library ${QUILLOW_WEB_LIBRARIES})
  list(APPEND QUILLOW_WEB_LINK "--js-library=${library}")
endforeach()
foreach(pre ${QUILLOW_WEB_PRE})
  list(APPEND QUILLOW_WEB_LINK "--pre-js=${pre}")
endforeach()
target_link_options(quillow_web PRIVATE ${QUILLOW_WEB_LINK})
set_property(TARGET quillow_web APPEND PROPERTY LINK_DEPENDS
             ${QUILLOW_WEB_LIBRARIES} ${QUILLOW_WEB_PRE} ${QUILLOW_DATA_FILES})

# The page around the program: the shell, the art the browser draws and the fonts it writes with.
file(GLOB QUILLOW_WEB_SHELL CONFIGURE_DEPENDS web/*)
add_custom_target(quillow_site ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory "${QUILLOW_SITE}/fonts"
  COMMAND ${CMAKE_COMMAND} -E copy ${QUILLOW_WEB_SHELL} "${QUILLOW_SITE}"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/data/art" "${QUILLOW_SITE}/art"
  COMMAND ${CMAKE_COMMAND} -E copy "${QUILLOW_FONT_DIR}/DejaVuSans.ttf"
          "${QUILLOW_FONT_DIR}/DejaVuSans-Bold.ttf" "${QUILLOW_SITE}/fonts"
  DEPENDS ${QUILLOW_WEB_SHELL}
  COMMENT "Putting the page together in ${QUILLOW_SITE}"
  VERBATIM)
add_dependencies(quillow_site quillow_web)
include(src/platform/web/synth/synth.cmake)

# A page of its own that checks in a real browser that the saved game comes back exactly after a
# reload (tests/web/store/store_check.sh builds and runs it).
add_executable(quillow_store_check EXCLUDE_FROM_ALL tests/web/store/StoreCheck.cpp
               src/platform/web/WebPrefStore.cpp)
target_compile_options(quillow_store_check PRIVATE ${QUILLOW_WARNINGS})
target_link_libraries(quillow_store_check PRIVATE quillow_platform)
set_target_properties(quillow_store_check PROPERTIES OUTPUT_NAME store-check SUFFIX ".js"
                      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/store-check")
target_link_options(quillow_store_check PRIVATE ${QUILLOW_WEB_FLAGS} -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1
  "--js-library=${CMAKE_SOURCE_DIR}/src/platform/web/js/store.js"
  "--js-library=${CMAKE_SOURCE_DIR}/tests/web/store/check.js"
  "--pre-js=${CMAKE_SOURCE_DIR}/src/platform/web/js/pre/storage.js")
set_property(TARGET quillow_store_check APPEND PROPERTY LINK_DEPENDS
             "${CMAKE_SOURCE_DIR}/src/platform/web/js/store.js"
             "${CMAKE_SOURCE_DIR}/tests/web/store/check.js"
             "${CMAKE_SOURCE_DIR}/src/platform/web/js/pre/storage.js")
add_custom_command(TARGET quillow_store_check POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/tests/web/store/store-check.html"
          "${CMAKE_BINARY_DIR}/store-check/"
  VERBATIM)
