#include "TestPaths.h"

namespace testsupport {

const char* sourceDir()
{
    return KVTA_BUILD_SOURCE_DIR;
}

const char* testDataDir()
{
    return KVTA_BUILD_TEST_DATA_DIR;
}

}  // namespace testsupport
