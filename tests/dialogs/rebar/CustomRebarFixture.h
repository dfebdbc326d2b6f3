// The custom bar dialog of a main window on the null renderer, shown, over a temporary data home
// (its shape folder starts empty, so the library holds the eight defaults).
#pragma once

#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <cstdlib>

#include "../../ui/MainWindowFixture.h"
#include "TestSupport.h"
#include "dialogs/GUI_CustomRebar.h"
#include "os/OpenFile.h"
#include "ui/TreeView_Container.h"

namespace zel::customrebartest {

class CustomRebarFixture : public mainwindowtest::MainWindowFixture {
protected:
    void SetUp() override
    {
        setenv("XDG_DATA_HOME", home.str().c_str(), 1);
        MainWindowFixture::SetUp();
        dialog = main->customRebar.get();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->rootWindow(), nullptr);
        ASSERT_NE(dialog->list(), nullptr);
        dialog->attach(root, nullptr);
        dialog->setVisible(true);
    }
    void TearDown() override
    {
        os::setFileOpener(nullptr);
        MainWindowFixture::TearDown();
    }
    void select(int entry)
    {
        dialog->list()->selectItem(entry);
        dialog->onShapeSelected();
    }
    testsupport::TempDir home;
    GUI_CustomRebar* dialog = nullptr;
};

}  // namespace zel::customrebartest
