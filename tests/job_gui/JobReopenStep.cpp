// The job's project opened by a fresh process of this program: the child half of the whole
// job's reopen, run by WholeJobWindow with the saved project and a file for its findings.
#include "FreshProcess.h"
#include "HeadlessProjectFixture.h"
#include "WholeJobWindow.h"

namespace jobtest {

namespace {

// The whole job saves under the program's own envelope keys, as a user's project is saved.
class JobInFreshProcess : public testsupport::HeadlessProjectTest {
protected:
    void SetUp() override
    {
        HeadlessProjectTest::SetUp();
        resetEnvelopeKeysForTesting();
    }
};

// Opens the first file as the program does (a few frames after the open) and writes the model
// it finds into the second.
TEST_F(JobInFreshProcess, OpensTheSavedJob)
{
    const std::vector<std::string> files = testsupport::reopenedFiles();
    if (files.size() != 2)
        GTEST_SKIP() << "run by WholeJobWindow";
    ASSERT_TRUE(system->loadProject(files[0], kProjectOpen));
    for (int frame = 0; frame < 3; ++frame)
        system->update(1.0f / 30);
    testsupport::writeFileBytes(files[1], describedModel());
}

}  // namespace

}  // namespace jobtest
