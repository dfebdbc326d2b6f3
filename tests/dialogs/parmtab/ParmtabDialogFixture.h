// The parsing dialog as the main window builds it over a floor whose processor holds hand-made
// sheets, with scripted message boxes; shared by the tests of this folder.
#pragma once

#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <memory>
#include <string>

#include "../../ui/MainWindowFixture.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "dialogs/GUI_ParmtabPhase.h"
#include "os/MessageBox.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/TabPhaseResoult.h"
#include "ui/TabSystem.h"

namespace zel {
namespace parmtabtest {

using mainwindowtest::MainWindowFixture;

// A PNG of w x h filled with the colour, written by python3-pil.
inline std::string pilPng(const testsupport::TempDir& dir, int w, int h, const char* colour)
{
    const std::string file = (dir.path() / (std::string("p") + std::to_string(w) + colour + ".png")).string();
    const std::string script = "from PIL import Image\nImage.new('RGB', (" + std::to_string(w) + ", " + std::to_string(h) +
                               "), '" + colour + "').save('" + file + "')\n";
    std::string out;
    EXPECT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c", script}, &out), 0) << out;
    return testsupport::readFileBytes(file);
}

inline std::string textOf(const CEGUI::Window* window)
{
    return window ? std::string(window->getText().c_str()) : std::string();
}

inline bool isRed(const CEGUI::Window* window)
{
    // A colour-rectangle property reads back as "tl:FFC00000 tr:FFC00000 ...".
    return window && std::string(window->getProperty("NormalTextColour").c_str()).find("FFC00000") != std::string::npos;
}

class ParmtabDialog : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        dialog = main->parmtabPhase.get();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->rootWindow(), nullptr) << "the layout loads";
        floor->slabDrawingProcessor = std::make_shared<ParmTabSearchProssor>();
        processor = floor->slabDrawingProcessor.get();
        os::setMessageBoxBackend(&boxes);
    }
    void TearDown() override
    {
        os::setMessageBoxBackend(nullptr);
        MainWindowFixture::TearDown();
    }

    // A complete slab sheet: 3000 x 1200 x (60 + 70), one rebar row and one truss row.
    DwgDraw_SingleSubPlate* addSheet(const std::string& number)
    {
        DwgDraw_SingleSubPlate* sheet = newDrawingRecord();
        sheet->result = makeAttachedDataRecord();
        PlateInfo& p = *sheet->result->plate;
        p.number = number;
        p.length = 3.0f, p.width = 1.2f, p.thickness = 0.06f, p.castThickness = 0.07f;
        p.concreteGrade = 3;
        p.countPerFloor = 2, p.floorCount = 3, p.totalCount = 6;
        p.volume = 0.216f, p.totalVolume = 1.296f, p.weight = 0.54f, p.totalWeight = 3.24f;
        auto bar = std::make_shared<rebarInfo>();
        bar->mark = "1";
        bar->grade = 2;
        bar->count = 4;
        bar->radius = 0.005f;
        bar->unitLength = 2.5f;
        bar->unitWeight = 1.541f;
        bar->totalLength = 10.0f;
        bar->totalWeight = 6.164f;
        sheet->result->rebars.push_back(bar);
        auto truss = std::make_shared<rebarInfo>();
        truss->kind = 3;
        truss->mark = "T1";
        truss->name = "A80";
        truss->count = 2;
        truss->unitLength = 2.8f;
        truss->unitWeight = 4.2f;
        sheet->result->trusses.push_back(truss);
        processor->sheets.push_back(sheet);
        return sheet;
    }

    // The cell of the row whose column header reads header.
    std::shared_ptr<Tab_ItemBase> cell(int tableIndex, const std::string& header, size_t row = 0)
    {
        TabSystem& t = dialog->table(tableIndex);
        int32_t column = -1;
        for (const auto& h : t.headers())
            if (textOf(h->window) == header)
                column = h->column;
        EXPECT_GE(column, 0) << header;
        if (row >= t.rows().size())
            return nullptr;
        for (const auto& c : t.rows()[row].cells)
            if (c->column == column)
                return c;
        return nullptr;
    }
    // Types into a cell and ends the edit, as leaving the box does.
    void edit(const std::shared_ptr<Tab_ItemBase>& c, const std::string& text)
    {
        ASSERT_NE(c, nullptr);
        c->window->setText(CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(text.c_str())));
        c->commitCell();
    }
    // The refresh an edit queued, as the next frame runs it.
    void nextFrame() { graphics.runDeferred(GraphicsSystem::kDeferredA); }

    GraphicsSystem graphics;
    os::ScriptedMessageBoxes boxes;
    GUI_ParmtabPhase* dialog = nullptr;
    ParmTabSearchProssor* processor = nullptr;
};

}  // namespace parmtabtest
}  // namespace zel
