#pragma once

namespace varnex {

// The program: hands its document argument to a running program of the same
// user and installation and ends, or starts the windows and runs until the
// main window closes. Returns the process's exit code.
int ProgramMain(int argc, char** argv);

} // namespace varnex
