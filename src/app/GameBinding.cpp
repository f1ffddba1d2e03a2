#include "app/GameBinding.h"

#if __has_include("platform/AssetLocator.h")
#include "platform/AssetLocator.h"
#define QUILLOW_HAS_ASSET_LOCATOR 1
#endif

namespace quillow {

GameBinding QuillowGame(const std::filesystem::path& /*gameDataDir*/) {
    GameBinding game;
    return game;
}

std::filesystem::path GameDataDir() {
#ifdef QUILLOW_HAS_ASSET_LOCATOR
    return FindDataDir();
#else
    return QUILLOW_SOURCE_DATA_DIR;
#endif
}

}  // namespace quillow
