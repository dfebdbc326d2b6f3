// The main window on the null renderer with its wall settings panel shown through the
// selection-properties panel in work phase 2, a small building of prefabricated walls, and helpers
// that act on the panel's windows as a user does.
#pragma once

#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "../../ui/MainWindowFixture.h"
#include "app/GraphicsSystem.h"
#include "dialogs/GUI_WallSetting.h"
#include "foundation/ArchiveWriter.h"
#include "render/SceneNodePool.h"
#include "ui/GUI_SelectionProperty.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_beamSetting2.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_flatSetting2.h"
#include "wallpart/subwall_linkSetting2.h"
#include "wallpart/subwall_link_top.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_outsideSetting2.h"

namespace zel::wallpaneltest {

// Wall A (kind 0): edge member, three bodies whose flat records differ by 0.001 in one float, edge
// member, a link part, a coupling beam and an outer leaf. Wall B (kind 3): one body.
class WallPanelFixture : public mainwindowtest::MainWindowFixture {
protected:
    void SetUp() override
    {
        vroot = std::make_unique<VORN::Root>();
        scene = vroot->createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "wall panel");
        setModelScene(scene);
        MainWindowFixture::SetUp();
        graphics.workPhase = 2;
        main->selectionProperty->setVisible(true);
        for (CEGUI::Window* x = main->selectionProperty->rootWindow(); x; x = x->getParent())
            x->setVisible(true);
        panel = main->wallSetting.get();
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->rootWindow(), nullptr);

        wallA = makeWall(0);
        endLeft = addPart<subwall_endpoint>(*wallA, 0.0f);
        for (int i = 0; i < 3; ++i) {
            bodies[i] = addPart<subwall_flat>(*wallA, 0.4f + float(i));
            bodies[i]->flatSetting->verticalRebarExtendLen_Bold += 0.001f * float(i);
        }
        endRight = addPart<subwall_endpoint>(*wallA, 3.4f);
        link = addPart<subwall_link_top>(*wallA, 3.8f);
        beam = makeObject<subwall_beam>();
        wallA->addChild(beam);
        wallA->beamPart = beam.get();
        outside = makeObject<subwall_outside>();
        wallA->addChild(outside);
        wallA->outerLeafPart = outside.get();
        wallB = makeWall(3);
        bodyB = addPart<subwall_flat>(*wallB, 0.0f);
    }
    void TearDown() override
    {
        main->clearSelection(nullptr, false, false);
        wallA.reset();
        wallB.reset();
        for (auto& b : bodies)
            b.reset();
        endLeft.reset();
        endRight.reset();
        link.reset();
        beam.reset();
        outside.reset();
        bodyB.reset();
        MainWindowFixture::TearDown();
        // The walls' scene nodes belong to this fixture's scene, which goes before the base
        // fixture's object manager: the building is emptied while the scene is alive.
        floor.reset();
        objects.clear();
        releaseDeferredSceneObjects();
        setModelScene(nullptr);
        clearSceneNodePool();
    }

    std::shared_ptr<Wall_prefab3D> makeWall(int32_t kind)
    {
        auto wall = makeObject<Wall_prefab3D>();
        wall->mainSetting->wallPrefabType = kind;
        wall->size = {6.0f, 2.9f, 0.2f};
        floor->addChild(wall);
        return wall;
    }
    template <class T>
    static std::shared_ptr<T> addPart(Wall_prefab3D& wall, float x)
    {
        auto part = makeObject<T>();
        wall.addChild(part);
        wall.segments.push_back(std::make_unique<WallSegment>(&wall, 0.4f));
        wall.segments.back()->parts.push_back(part.get());
        part->setPositionPlain(VORN::Vector3(x, 0, 0));
        part->setSize(VORN::Vector3(0.4f, 2.8f, 0.2f));
        return part;
    }

    // Selects the objects and shows the panel as the selection-properties panel does.
    void select(const std::vector<std::shared_ptr<BaseObject>>& objects)
    {
        SelectionSet s;
        for (const auto& o : objects)
            s.objects.push_back(o);
        s.normalise();
        main->setSelection(s, nullptr, true, false);
        panel->refresh();
    }

    CEGUI::Window* w(const char* content, const char* name) const { return panel->widget(content, name); }
    std::string text(const char* content, const char* name) const
    {
        CEGUI::Window* x = w(content, name);
        return x ? std::string(x->getText().c_str()) : "?";
    }
    // A text colour as the panel writes it ("ffed0e0e"), read back from the toolkit.
    std::string colour(const char* content, const char* name, const char* property = "NormalTextColour") const
    {
        CEGUI::Window* x = w(content, name);
        if (!x)
            return "?";
        std::string value = x->getProperty(property).c_str();
        if (value.rfind("tl:", 0) == 0)
            value = value.substr(3, 8);
        for (char& c : value)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return value;
    }
    bool selected(const char* content, const char* name) const
    {
        auto* t = dynamic_cast<CEGUI::ToggleButton*>(w(content, name));
        return t && t->isSelected();
    }

    // Activate the box (its text is remembered), type, press Return, then leave it. (The
    // toolkit raises a deactivation even for a box that is not active, so none comes first.)
    void type(const char* content, const char* name, const std::string& value)
    {
        auto* box = dynamic_cast<CEGUI::Editbox*>(w(content, name));
        ASSERT_NE(box, nullptr) << name;
        box->activate();
        box->setText(reinterpret_cast<const CEGUI::utf8*>(value.c_str()));
        CEGUI::WindowEventArgs args(box);
        box->fireEvent(CEGUI::Editbox::EventTextAccepted, args, CEGUI::Editbox::EventNamespace);
        if (box->isActive())
            box->deactivate();
    }
    void click(const char* content, const char* name)
    {
        CEGUI::Window* x = w(content, name);
        ASSERT_NE(x, nullptr) << name;
        CEGUI::WindowEventArgs args(x);
        x->fireEvent(CEGUI::PushButton::EventClicked, args, CEGUI::PushButton::EventNamespace);
    }
    size_t undoSteps() const { return undo.activeRecords().size(); }
    int printed(const std::string& message) const
    {
        int n = 0;
        for (const auto& e : console.entries())
            n += e.text == message;
        return n;
    }

    template <class Record>
    static std::string bytesOf(const Record& record)
    {
        ArchiveWriter writer;
        record.save(writer);
        return std::string(writer.bytes());
    }
    // Every settings record of the building, serialised.
    std::string buildingBytes() const
    {
        std::string all;
        for (const auto* wall : {wallA.get(), wallB.get()}) {
            all += bytesOf(*wall->mainSetting) + "|" + wall->mouldName + "|";
            for (const auto& segment : wall->segments)
                for (subwall_base* part : segment->parts) {
                    if (auto* f = dynamic_cast<subwall_flat*>(part))
                        all += bytesOf(*f->hoopSetting) + bytesOf(*f->flatSetting);
                    if (auto* e = dynamic_cast<subwall_endpoint*>(part))
                        all += bytesOf(*e->hoopSetting) + bytesOf(*e->setting);
                }
        }
        all += bytesOf(*beam->setting) + bytesOf(*outside->outsideSetting) + bytesOf(*link->linkSetting);
        return all;
    }

    std::unique_ptr<VORN::Root> vroot;
    VORN::SceneManager* scene = nullptr;
    GraphicsSystem graphics;
    GUI_WallSetting* panel = nullptr;
    std::shared_ptr<Wall_prefab3D> wallA, wallB;
    std::shared_ptr<subwall_endpoint> endLeft, endRight;
    std::shared_ptr<subwall_flat> bodies[3], bodyB;
    std::shared_ptr<subwall_link_top> link;
    std::shared_ptr<subwall_beam> beam;
    std::shared_ptr<subwall_outside> outside;
};

}  // namespace zel::wallpaneltest
