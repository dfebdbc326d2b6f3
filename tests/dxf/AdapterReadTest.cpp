// Reading drawings through the adapter: an ezdxf-written file arrives in the document as written.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/dx_data.h"
#include "dxf/dx_iface.h"
#include "dxfrw/DRW_Entities.h"

namespace zel {
namespace {

// Has a script write a DXF file, imports it through dx_iface into a dx_data and checks the blocks,
// entities and lists found there. The same fixture, copied under other names, shows which file
// names and contents the import accepts. A last test reads no file and drives the adapter's add
// calls by hand to check where inserts and styles land. The tests that import take the process
// lock first and hold it to their end.
std::string writeFixture(const std::filesystem::path& path)
{
    std::string out;
    const std::string script = std::string(KVTA_SOURCE_DIR) + "/tests/dxf/make_fixture.py";
    EXPECT_EQ(testsupport::runProgram({testsupport::debianPython(), script, path.string()}, &out), 0) << out;
    return path.string();
}

// The cast is unchecked, so T must be the class that belongs to the kind, as DRW_Line does to
// DRW::LINE. The pointers still belong to the block and are valid only while its document lives.
template <class T>
std::vector<T*> ofKind(const dx_ifaceBlock* block, DRW::ETYPE kind)
{
    std::vector<T*> out;
    for (DRW_Entity* e : block->entities)
        if (e->eType == kind)
            out.push_back(static_cast<T*>(e));
    return out;
}

TEST(AdapterRead, EzdxfFixtureArrivesFieldByField)
{
    testsupport::TempDir dir;
    const std::string path = writeFixture(dir.path() / "fixture.dxf");
    dx_data data;
    dx_iface adapter;
    std::lock_guard lock(DXF_IO::processLock());
    ASSERT_TRUE(adapter.fileImport(path, &data)) << adapter.lastError();

    dx_ifaceBlock* inner = nullptr;
    dx_ifaceBlock* outer = nullptr;
    for (dx_ifaceBlock* b : data.blocks) {
        if (b->name == "INNER")
            inner = b;
        if (b->name == "OUTER")
            outer = b;
    }
    // Both pointers stay null when no block has the name, so the test stops here before using
    // them.
    ASSERT_TRUE(inner && outer);
    EXPECT_EQ(inner->basePoint, DRW_Coord(1, 2, 0));
    auto innerLines = ofKind<DRW_Line>(inner, DRW::LINE);
    ASSERT_EQ(innerLines.size(), 1u);
    EXPECT_EQ(innerLines[0]->layer, "L1");
    EXPECT_EQ(innerLines[0]->color, 3);
    EXPECT_EQ(innerLines[0]->secPoint, DRW_Coord(10, 0, 0));
    auto nested = ofKind<DRW_Insert>(outer, DRW::INSERT);
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(nested[0]->name, "INNER");
    EXPECT_EQ(ofKind<DRW_Circle>(outer, DRW::CIRCLE).size(), 1u);
    // Attribute definitions arrive as attribute records of the block.
    auto attdefs = ofKind<DRW_Attrib>(outer, DRW::ATTRIB);
    ASSERT_EQ(attdefs.size(), 1u);
    EXPECT_EQ(attdefs[0]->tag, "TAG");
    EXPECT_EQ(attdefs[0]->height, 2.5);

    const dx_ifaceBlock* model = data.modelSpace;
    auto refs = ofKind<DRW_Insert>(model, DRW::INSERT);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0]->name, "OUTER");
    EXPECT_EQ(refs[0]->xscale, 2.0);
    // The file gives the turn in degrees and the entity holds radians: 30 becomes about 0.5236,
    // compared with a tolerance because of the conversion.
    EXPECT_NEAR(refs[0]->angle, 30.0 * M_PI / 180.0, 1e-12);
    // The attribute is reached through its insert, which shows that the reader attached it to its
    // owner.
    ASSERT_EQ(refs[0]->attlist.size(), 1u);
    EXPECT_EQ(refs[0]->attlist[0]->text, "value 1");

    auto hatches = ofKind<DRW_Hatch>(model, DRW::HATCH);
    ASSERT_EQ(hatches.size(), 1u);
    EXPECT_EQ(hatches[0]->color, 5);
    ASSERT_EQ(hatches[0]->looplist.size(), 1u);
    const auto& edges = hatches[0]->looplist[0]->objlist;
    // Stops the test before the edges are indexed if the loop is shorter.
    ASSERT_EQ(edges.size(), 3u);
    EXPECT_EQ(edges[0]->eType, DRW::LINE);
    EXPECT_EQ(edges[1]->eType, DRW::ARC);
    EXPECT_EQ(static_cast<DRW_Arc*>(edges[1].get())->radious, 5.0);

    EXPECT_EQ(ofKind<DRW_MLine>(model, DRW::MLINE).size(), 1u);
    EXPECT_FALSE(data.mlineStyles.empty());
    ASSERT_EQ(data.images.size(), 1u);
    EXPECT_EQ(data.images.front()->path, "pic.png");
    EXPECT_EQ(data.images.front()->basePoint, DRW_Coord(50, 50, 0));

    auto polys = ofKind<DRW_LWPolyline>(model, DRW::LWPOLYLINE);
    ASSERT_EQ(polys.size(), 1u);
    // Bit 1 marks a closed polyline, so the three vertices make three segments. A bulge is the
    // tangent of a quarter of the arc's angle: 0.5 means an arc of about 106 degrees.
    EXPECT_EQ(polys[0]->flags & 1, 1);
    ASSERT_EQ(polys[0]->vertlist.size(), 3u);
    EXPECT_EQ(polys[0]->vertlist[0].bulge, 0.5);
    auto texts = ofKind<DRW_Text>(model, DRW::TEXT);
    ASSERT_EQ(texts.size(), 1u);
    // Umlauts and Chinese characters in one string show that no single-language code page was
    // applied on the way.
    EXPECT_EQ(texts[0]->text, "ÄÖ 汉字");
    EXPECT_EQ(texts[0]->basePoint, DRW_Coord(7, 8, 0));
}

TEST(AdapterRead, ReaderChosenByTheFileNamesExtension)
{
    testsupport::TempDir dir;
    // A folder with a dot chooses nothing; the extension's case does not matter.
    std::filesystem::create_directories(dir.path() / "drawings.dxf");
    const std::string fixture = writeFixture(dir.path() / "drawings.dxf" / "plan.DxF");
    std::lock_guard lock(DXF_IO::processLock());
    {
        // A new document and adapter for each import, so entities or an error from an earlier one
        // cannot decide a check.
        dx_data data;
        dx_iface adapter;
        EXPECT_TRUE(adapter.fileImport(fixture, &data)) << adapter.lastError();
        EXPECT_FALSE(data.modelSpace->entities.empty());
    }
    // The last dot of this path is in the folder's name; taking the text after it would give
    // "dxf/plan" instead of no extension.
    const auto noExt = dir.path() / "drawings.dxf" / "plan";
    std::filesystem::copy_file(fixture, noExt);
    const auto dxb = dir.path() / "plan.dxb";
    std::filesystem::copy_file(fixture, dxb);
    // Both files are copies of the fixture that was just read, so only their names can cause the
    // refusal. Model space exists even after a refused import, and is empty.
    for (const auto& p : {noExt, dxb}) {
        dx_data data;
        dx_iface adapter;
        EXPECT_FALSE(adapter.fileImport(p.string(), &data)) << p;
        EXPECT_EQ(adapter.lastError(), "file extension can be dxf or dwg");
        EXPECT_TRUE(data.modelSpace->entities.empty());
    }
    // DXF content in a ".dwg" is read; a real DWG drawing is refused, and that is a failure.
    const auto asDwg = dir.path() / "plan.DWG";
    std::filesystem::copy_file(fixture, asDwg);
    {
        dx_data data;
        dx_iface adapter;
        EXPECT_TRUE(adapter.fileImport(asDwg.string(), &data)) << adapter.lastError();
    }
    const auto realDwg = dir.path() / "real.dwg";
    // A DWG file begins with its version tag, so the tag and 200 zero bytes are enough to be
    // recognised as one without being a complete drawing.
    testsupport::writeFileBytes(realDwg, std::string("AC1027") + std::string(200, '\0'));
    {
        dx_data data;
        dx_iface adapter;
        EXPECT_FALSE(adapter.fileImport(realDwg.string(), &data));
        EXPECT_FALSE(adapter.lastError().empty());
    }
    dx_data data;
    dx_iface adapter;
    // The extension is accepted here, so the failure comes from the absent file.
    EXPECT_FALSE(adapter.fileImport((dir.path() / "missing.dxf").string(), &data));
}

TEST(AdapterRead, AttributeOwnerSearch)
{
    dx_data data;
    dx_iface adapter;
    // With no import to set them, the document and the current block are given by hand before the
    // first add call.
    adapter.data = &data;
    adapter.currentBlock = data.modelSpace;
    DRW_Insert modelInsert;
    // The two inserts differ by handle, 0x40 in model space and 0x41 in the block, so each search
    // shows which place was looked in.
    modelInsert.handle = 0x40;
    adapter.addInsert(modelInsert);
    DRW_Block block;
    block.name = "B";
    adapter.addBlock(block);
    DRW_Insert blockInsert;
    blockInsert.handle = 0x41;
    adapter.addInsert(blockInsert);
    // While a block is open only inserts inside blocks are found.
    EXPECT_EQ(adapter.findInsertByHandle(0x40), nullptr);
    ASSERT_NE(adapter.findInsertByHandle(0x41), nullptr);
    adapter.endBlock();
    // Nothing was added since the search that missed 0x40; closing the block alone makes it
    // visible again.
    ASSERT_NE(adapter.findInsertByHandle(0x40), nullptr);
    EXPECT_EQ(adapter.findInsertByHandle(0x40)->handle, 0x40u);
    // MLINE styles never go to a block.
    adapter.addBlock(block);
    adapter.addMLineStyle(DRW_MLineStyle());
    EXPECT_EQ(data.mlineStyles.size(), 1u);
    // The last block is the "B" opened second; the first one holds insert 0x41 and would not be
    // empty.
    EXPECT_TRUE(data.blocks.back()->entities.empty());
}

}  // namespace
}  // namespace zel
