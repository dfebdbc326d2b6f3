// The export dialog on the null renderer, docked into a 1200 x 800 GUI context so that every
// window takes clicks through the input adapter; its entries record what they were handed.
#pragma once

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiTestFixture.h"
#include "dialogs/GUI_Export.h"
#include "dxf/ExportDxfParm.h"
#include "exchange/IFC_IO.h"
#include "floor/FloorLayer.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"

namespace zel::testsupport {

// Replaces the dialog's outgoing entries, such as exports, questions and folder choice, with
// recorders, so a test can click through the dialog and then compare what was asked for. Tests set
// the answer members first, click, and read the recorded lists; deferred work waits until
// runDeferred. The object manager is created before the dialog and released after it, and both go
// before the base fixture is torn down.
class ExportDialogFixture : public GuiTestFixture {
protected:
    struct Call {
        std::string entry;
        // Stays -1 for entries without a kind; the IFC entry stores its options here instead.
        int kind = -1;
        std::shared_ptr<ExportDxfParm> parm;
    };

    void SetUp() override
    {
        sGui->setDisplaySize(CEGUI::Sizef(1200, 800));
        mWindow = sGui->createWindow(CEGUI::Sizef(1200, 800));
        mRoot = wm().createWindow("DefaultWindow", "root");
        mRoot->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        mWindow->context().setRootWindow(mRoot);
        // The GUI reads its time from mTime, so time moves only as the test says.
        mWindow->input().setClock([this] { return mTime; });
        // Practically zero, so that two quick clicks on one spot count as two single clicks and
        // not as a double click.
        mWindow->context().setMouseButtonMultiClickTimeout(1e-6);
        objects = std::make_unique<ObjectManager>();
        dialog = std::make_unique<GUI_Export>();
        ASSERT_NE(dialog->rootWindow(), nullptr);
        GUI_Export::Entries& e = dialog->entries;
        e.drawings = [this](int kind, BuildingRecord&, std::shared_ptr<ExportDxfParm> parm) {
            calls.push_back({"drawings", kind, parm});
            return 0;
        };
        e.excel = [this](std::shared_ptr<ExportDxfParm> parm) { calls.push_back({"excel", -1, parm}); };
        e.cam = [this](bool walls, BuildingRecord&, std::shared_ptr<ExportDxfParm> parm) {
            // One entry serves both kinds of panel, and the flag is kept as the recorded name.
            calls.push_back({walls ? "wallCam" : "slabCam", -1, parm});
            return 0;
        };
        e.upload = [this](BuildingRecord&, std::shared_ptr<ExportDxfParm> parm) {
            calls.push_back({"upload", -1, parm});
            // Read when the call happens, so a test can change the result after SetUp.
            return uploadResult;
        };
        e.ifc = [this](IFC_IO& io, BuildingRecord&, const std::vector<int32_t>& floors) {
            calls.push_back({"ifc", int(io.options), nullptr});
            ifcFloors = floors;
        };
        e.chooseFolder = [this](std::string& folder) {
            ++folderQuestions;
            folder = folderAnswer;
            // An empty answer acts as a cancelled choice and returns false, which is the starting
            // state.
            return !folderAnswer.empty();
        };
        e.askOkCancel = [this](const std::string& text, const std::string& title) {
            questions.push_back(title + ":" + text);
            return overwriteAnswer;
        };
        e.tell = [this](const std::string& text, const std::string& title) { questions.push_back(title + ":" + text); };
        // Nothing runs at this point, so a test can look at the state before the deferred work is
        // done.
        e.defer = [this](std::function<void()> call) { deferred.push_back(std::move(call)); };
        e.openUrl = [this](const std::string& url) {
            openedUrls.push_back(url);
            return true;
        };
        mRoot->addChild(dialog->rootWindow());
    }

    void TearDown() override
    {
        dialog.reset();
        objects.reset();
        GuiTestFixture::TearDown();
    }

    // Floors of the current building; removed ones are kept for undo and flagged.
    std::vector<std::shared_ptr<FloorLayer>> addFloors(int count)
    {
        std::vector<std::shared_ptr<FloorLayer>> made;
        for (int i = 0; i < count; ++i)
            made.push_back(objects->currentBuilding().addFloor(1));
        return made;
    }

    void show()
    {
        dialog->setVisible(true);
        dialog->rootWindow()->setVisible(true);
    }

    CEGUI::Window* w(const char* path) { return dialog->child(path); }
    bool sel(const char* path) { return dialog->selected(path); }
    void clickWindow(const char* path)
    {
        CEGUI::Window* window = w(path);
        ASSERT_NE(window, nullptr) << path;
        const CEGUI::Vector2f c = centreOf(window);
        click(c.d_x, c.d_y);
    }
    void clickWindow(CEGUI::Window* window)
    {
        const CEGUI::Vector2f c = centreOf(window);
        click(c.d_x, c.d_y);
    }
    void runDeferred()
    {
        // The list is moved out first: a call that defers more work adds to the emptied member
        // without disturbing this loop, and that work waits for the next runDeferred.
        auto list = std::move(deferred);
        deferred.clear();
        for (auto& call : list)
            call();
    }

    std::unique_ptr<ObjectManager> objects;
    std::unique_ptr<GUI_Export> dialog;
    std::vector<Call> calls;
    std::vector<int32_t> ifcFloors;
    std::vector<std::string> questions;
    std::vector<std::function<void()>> deferred;
    std::vector<std::string> openedUrls;
    std::string folderAnswer;
    bool overwriteAnswer = true;
    int folderQuestions = 0;
    int uploadResult = 0;
};

}  // namespace zel::testsupport
