#pragma once
// The program's sub-commands (backup, restore, import, check, export) that run without a window.

namespace cli {

// True when argv asks for a sub-command, --help or --version rather than the window: any
// argument other than Qt's own window options (-platform, -style, ...).
bool is_command_line(int argc, char** argv);

// Runs the sub-command and returns the exit status: 0 done, 1 the operation failed, 2 bad
// usage. Creates its own application object (no window, no display needed).
int run(int argc, char** argv);

}  // namespace cli
