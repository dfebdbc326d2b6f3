// Carries the precompiled header of the window and dialog tests (tests/CMakeLists.txt); it has no
// code of its own.
