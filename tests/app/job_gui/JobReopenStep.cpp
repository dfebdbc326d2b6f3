// The job's project opened by a fresh process of this program: the child half of the whole
// job's reopen, run by WholeJobWindow with the saved project and a file for its findings.
#include "FreshProcess.h"
#include "HeadlessProjectFixture.h"
#include "WholeJobWindow.h"

namespace jobtest {

namespace {

using JobInFreshProcess = testsupport::HeadlessProjectTest;

// Opens the first file as the program does (a few frames after the open) and writes the model
// it finds into the second. The third names the start folder of the installation that saved
// it, whose envelope keys the program started again reads, as the same installation does.
TEST_F(JobInFreshProcess, OpensTheSavedJob)
{
    const std::vector<std::string> files = testsupport::reopenedFiles();
    if (files.size() != 3)
        GTEST_SKIP() << "run by WholeJobWindow";
    std::string problem;
    setEnvelopeKeysForTesting(loadEnvelopeKeys(files[2], &problem));
    ASSERT_EQ(problem, "");
    const bool opened = system->loadProject(files[0], kProjectOpen);
    std::string said;
    for (const ConsoleEntry& entry : console.entries())
        said += entry.text + "\n";
    ASSERT_TRUE(opened) << "failure " << int(system->lastLoadFailure()) << "\n" << said;
    for (int frame = 0; frame < 3; ++frame)
        system->update(1.0f / 30);
    // The bars and parts the open asked for, built before the model is written.
    for (int frame = 0; frame < 3000 && ObjectManager::getSingleton().busy; ++frame)
        system->update(1.0f / 30);
    testsupport::writeFileBytes(files[1], describedModel() + describedDrawings());
}

}  // namespace

}  // namespace jobtest
