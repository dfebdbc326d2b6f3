// The program's entry: single instance, update hand-off, settings, the application thread with
// its frame loop, and the orderly end. Returns the process's exit code.
#pragma once

namespace zel {

// 0 after a normal run, a second instance or an update hand-off; non-zero when the program
// cannot run (no display, no usable OpenGL, no lock file).
int runApplication(int argc, char** argv);

}  // namespace zel
