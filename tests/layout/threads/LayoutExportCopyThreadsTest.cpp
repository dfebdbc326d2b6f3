// An export takes its copies of the layouts and switches on the application thread and hands them
// to workers, which read them while the editor, undo and a project load change the originals.
// Meant to run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Base.h"
#include "layout/LayoutSet_Beam.h"
#include "layout/LayoutSet_SubPlate.h"
#include "layout/SheetElementLists.h"
#include "model/UndoStack.h"

using namespace zel;

// Three workers loop over one copy and count each value that differs from what was there when it
// was taken, while this thread makes 200 rounds of changes to the originals.
TEST(LayoutExportCopyThreads, WorkersReadTheirCopyWhileTheEditorChangesTheSets)
{
    UndoStack stack;
    LayoutManager manager;
    // Serves twice: workers compare the copy with it, and the end of the test puts the global
    // switches back from it.
    const SheetSwitchSet switchesBefore = SheetSwitchSet::current();
    // Four sets of each kind keep round % 4 a valid index into beamSets and give the count of 4
    // the workers expect.
    for (int kind = 0; kind < 5; ++kind)
        for (int i = 0; i < 4; ++i)
            manager.createUniqueSet(LayoutManager::kReadSheet, kind, 1.0f);
    ArchiveWriter block;
    manager.save(block);

    // Taken before any worker starts. The workers hold it by reference, so they must be joined
    // before it goes out of scope.
    const LayoutExportCopy copy = manager.exportCopy();
    const float expectedRight = copy.layouts.beamSets[0]->drawAreas[0].rect.right;
    std::atomic<bool> stop{false};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w) {
        workers.emplace_back([&] {
            while (!stop.load()) {
                for (const auto& beam : copy.layouts.beamSets) {
                    const LayoutRect inner = copy.drawAreaInnerRect(*beam, beam->drawAreas[0]);
                    // The negated comparison also counts a NaN edge as a mismatch.
                    if (beam->drawAreas[0].rect.right != expectedRight || beam->getPaperName() != "A2" ||
                        !(inner.right < inner.left + 1.0f))
                        mismatches.fetch_add(1);
                }
                if (copy.exceedsFirstArea(*copy.layouts.beamSets[0], 0.01f, 0.01f) ||
                    copy.switches.beam[3] != switchesBefore.beam[3] || copy.layouts.slabPanelSets.size() != 4u)
                    mismatches.fetch_add(1);
            }
        });
    }

    // The application thread edits, undoes and reloads meanwhile.
    for (int round = 0; round < 200; ++round) {
        const auto beam = manager.beamSets[static_cast<size_t>(round % 4)];
        UndoBase* group = nullptr;
        beam->recordUndo(group, 1001);
        beam->setScale(2.0f + static_cast<float>(round % 3));
        // Flips the very switch the workers check in their copy.
        beamSheetOptions[3] = static_cast<SheetElementSwitch>(round % 2);
        stack.undo();
        manager.createUniqueSet(LayoutManager::kReadSheet, 0, 1.0f);
        manager.setTableTextHeight(0.002f + 0.001f * static_cast<float>(round % 3));
        // Reloads the same saved bytes in rounds 49, 99, 149 and 199.
        if (round % 50 == 49) {
            Loader loader(block.bytes());
            manager.load(loader, true, true, true);
        }
    }
    stop.store(true);
    for (std::thread& t : workers)
        t.join();
    // EXPECT rather than ASSERT, so a failure still reaches the restore below.
    EXPECT_EQ(mismatches.load(), 0);
    switchesBefore.makeCurrent();
}
