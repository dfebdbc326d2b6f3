// The source tree and its test data as the build configured them. Part of the tests' precompiled
// header, so every test sees KVTA_SOURCE_DIR and KVTA_TEST_DATA_DIR; the paths themselves live in
// TestPaths.cpp alone, so that the compiler cache serves the other objects to a checkout in
// another folder.
#pragma once

namespace testsupport {

const char* sourceDir();
const char* testDataDir();

}  // namespace testsupport

#define KVTA_SOURCE_DIR (::testsupport::sourceDir())
#define KVTA_TEST_DATA_DIR (::testsupport::testDataDir())
