#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "app/DesktopCommands.h"
#include "platform/AssetLocator.h"

namespace quillow {

// The headless program: the window and `shot` are the desktop program's, started in this
// process's place with the same arguments, standard streams and environment, so its exit status
// is this command's.
int RunDesktopCommand(const DesktopCommand& command, int argc, char** argv) {
    (void)command;
    (void)argc;
#ifdef QUILLOW_DESKTOP_PROGRAM
    const std::filesystem::path self = ExecutablePath();
    const std::filesystem::path program = self.parent_path() / QUILLOW_DESKTOP_PROGRAM;
    std::cout.flush();
    ::execv(program.c_str(), argv);
    const int error = errno;
    std::cerr << "quillow: error: the window and screenshots are drawn by " << program.string()
              << ", which cannot be started (" << std::strerror(error) << ")\n";
    return error == ENOENT ? 1 : 2;
#else
    (void)argv;
    std::cerr << "quillow: this build has no window to play in (it was built without the desktop "
                 "back end); try quillow script or quillow format\n";
    return 1;
#endif
}

}  // namespace quillow
