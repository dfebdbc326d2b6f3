// The main window on the null renderer with recognised beams on its floor, shown through the
// selection-properties panel in work phase 2 (the beam settings) or 4 (the beam height), and
// helpers that act on the panels' widgets as a user does.
#pragma once

#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "../../ui/MainWindowFixture.h"
#include "app/GraphicsSystem.h"
#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "dialogs/GUI_BeamHeight.h"
#include "dialogs/GUI_BeamSetting.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_SelectionProperty.h"

namespace zel::beampaneltest {

class BeamPanelsFixture : public mainwindowtest::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        getPropertyLibrary(kPropertyBeamSection).clear();
        if (!floor->search)
            floor->search = std::make_shared<BPCSearch>();
        floor->storeyHeight = 3.0f;
        graphics.workPhase = 2;
        main->selectionProperty->setVisible(true);
        // The right-hand area of the main window is shown, as in the running program.
        for (CEGUI::Window* x = main->selectionProperty->rootWindow(); x; x = x->getParent())
            x->setVisible(true);
        panel = main->beamSetting.get();
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->rootWindow(), nullptr);
    }
    void TearDown() override
    {
        main.reset();
        getPropertyLibrary(kPropertyBeamSection).clear();
        MainWindowFixture::TearDown();
    }

    // A plan notation: 300 x 600 (or as given), 4 + 4 bars of 22 mm, 8 mm hoops.
    static std::shared_ptr<Beam2D_Data> planNotation(const std::string& name, float width = 0.3f,
                                                     float height = 0.6f, bool torsion = false)
    {
        auto type = std::dynamic_pointer_cast<Beam2D_Data>(getPropertyLibrary(kPropertyBeamSection).getOrCreate(name));
        type->width = width;
        type->height = height;
        type->rebarRadius_Bottom = 0.011f;
        type->rebarCount_Bottom = 4;
        type->rebarRadius_Top = 0.011f;
        type->rebarCount_Top = 4;
        type->rebarRadius_Hoop = 0.004f;
        type->rebarSpace_Hoop = 0.2f;
        type->rebarSpaceDensty_Hoop = 0.1f;
        type->rebarCount_HoopLimb = 2;
        type->rebarRadius_Twist = 0.006f;
        type->rebarCount_Twist = torsion ? 4 : 0;
        type->isTwistMatchTwist = torsion;
        return type;
    }

    // A precast beam from a recognised group along x at the given z; an empty type: no plan notation.
    std::shared_ptr<Beam2> beam(float z, const std::string& type = "KL1")
    {
        auto r = floor->search->createResult(3);
        for (const VORN::Vector3& p : {VORN::Vector3(0, 0, z), VORN::Vector3(6, 0, z), VORN::Vector3(6, 0, z + 0.3f),
                                       VORN::Vector3(0, 0, z + 0.3f)})
            r->recognisedOutline.push_back(p);
        r->beamSettingName = type;
        r->prefab = r->prefabEnabled = true;
        auto b = floor->makeBeamFromResult(r);
        EXPECT_NE(b, nullptr);
        return b;
    }

    void select(const std::vector<std::shared_ptr<Beam2>>& beams)
    {
        SelectionSet s;
        for (const auto& b : beams)
            s.objects.push_back(b);
        s.normalise();
        main->setSelection(s, nullptr, true, false);
    }

    CEGUI::Window* w(const char* name) const { return panel->widget(name); }
    std::string text(const char* name) const { return w(name) ? std::string(w(name)->getText().c_str()) : "?"; }
    // The colour of a text colour property as the panels write it ("ffed0e0e"), read back from the
    // toolkit's colour rectangle ("tl:FFED0E0E tr:...").
    std::string colour(const char* name, const char* property = "NormalTextColour") const
    {
        if (!w(name))
            return "?";
        std::string value = w(name)->getProperty(property).c_str();
        if (value.rfind("tl:", 0) == 0)
            value = value.substr(3, 8);
        for (char& c : value)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return value;
    }

    // Click into the box (its text is remembered), type, press Return.
    void type(const char* name, const std::string& value)
    {
        CEGUI::Window* box = w(name);
        ASSERT_NE(box, nullptr) << name;
        box->deactivate();
        box->activate();
        box->setText(reinterpret_cast<const CEGUI::utf8*>(value.c_str()));
        panel->acceptEdit(box);
    }
    // A click on a radio or check box (its state changes and the handler runs).
    void click(const char* name, bool on = true)
    {
        auto* toggle = dynamic_cast<CEGUI::ToggleButton*>(w(name));
        ASSERT_NE(toggle, nullptr) << name;
        toggle->setSelected(on);
    }
    size_t undoSteps() const { return undo.activeRecords().size(); }
    int printed(const std::string& message) const
    {
        int n = 0;
        for (const auto& e : console.entries())
            n += e.text == message;
        return n;
    }

    GraphicsSystem graphics;
    GUI_BeamSetting* panel = nullptr;
};

}  // namespace zel::beampaneltest
