// Worker threads look records up while the application thread edits, renames, adds and purges:
// readers must always see whole records and a consistent list. Run under ThreadSanitizer.
#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLibraryUsers.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/propertyBase.h"
#include "foundation/ArchiveWriter.h"

using namespace zel;

namespace {

// Names starting with "keep" are in use; the rest go at the next purge.
class KeepUsers : public PropertyLibraryUsers {
public:
    bool isNameInUse(int, const std::string& name) override { return name.rfind("keep", 0) == 0; }
    void refreshUsers(int, const std::string&) override {}
    void renameReferences(int, const std::string&, const std::string&) override {}
};

}  // namespace

TEST(LibraryThreads, ReadersSeeWholeRecordsWhileTheApplicationThreadEdits)
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyBeamBuildIn);
    library.clear();
    setPropertyLibraryUsers(std::make_shared<KeepUsers>());
    for (int i = 0; i < 20; ++i)
        library.getOrCreate("keep" + std::to_string(i));

    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::atomic<int> broken{0};

    auto reader = [&](int id) {
        while (!stop.load(std::memory_order_relaxed)) {
            // Every record is edited as a whole: its two half sizes are always equal.
            for (const auto& record : library.snapshot()) {
                const auto* beam = dynamic_cast<const BeamBuildInProperty*>(record.get());
                if (!beam || beam->halfSize_x != beam->halfSize_y || beam->name.empty())
                    broken.fetch_add(1);
            }
            // Looked up by name while records are appended, renamed and purged: the record found
            // bears the name asked for.
            const std::string asked = "keep" + std::to_string(id);
            if (auto found = getBeamBuildInProperty(asked))
                if (found->halfSize_x != found->halfSize_y || found->name != asked)
                    broken.fetch_add(1);
            if (auto temp = library.find("temp" + std::to_string(id)))
                if (temp->name != "temp" + std::to_string(id))
                    broken.fetch_add(1);
            library.findNamesContaining("KEEP1");
            RecordList sorted = library.snapshot();
            std::sort(sorted.begin(), sorted.end(), naturalRecordLess);
            ArchiveWriter writer;
            library.save(writer);
            reads.fetch_add(1);
        }
    };

    std::vector<std::thread> readers;
    for (int i = 0; i < 8; ++i)
        readers.emplace_back(reader, i);

    for (int round = 0; round < 300; ++round) {
        const std::string temp = "temp" + std::to_string(round);
        library.getOrCreate(temp);
        library.getOrCreate(library.makeUniqueName("keep"));
        const float size = 0.01f * static_cast<float>(round % 50 + 1);
        library.editRecord("keep" + std::to_string(round % 20), [&](propertyBase& r) {
            auto& beam = dynamic_cast<BeamBuildInProperty&>(r);
            beam.halfSize_x = size;
            beam.halfSize_y = size;
        });
        const std::string from = "keep" + std::to_string(round % 20);
        const std::string to = "keep" + std::to_string(round % 20) + "x";
        if (library.rename(from, to))
            library.rename(to, from);
        if (round % 10 == 9)
            library.purgeUnused();
    }
    // Let the readers overlap the last edits, then stop them.
    while (reads.load() < 16)
        std::this_thread::yield();
    stop = true;
    for (auto& t : readers)
        t.join();

    EXPECT_EQ(broken.load(), 0);
    for (const auto& record : library.snapshot())
        EXPECT_EQ(record->name.rfind("keep", 0), 0u) << record->name;
    setPropertyLibraryUsers(nullptr);
    library.clear();
}
