#pragma once

namespace quillow {

// The `quillow` command line: play in a window (no command), `script`, `format` and, with the
// desktop back end, `shot`. Returns the process exit status: 0 on success, 1 when an expect
// fails (or there is no window to play in), 2 for a usage or script error.
int RunCli(int argc, char** argv);

}  // namespace quillow
