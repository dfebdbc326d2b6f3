// An assignment shows and hides only the entities whose category it changed; after any sequence
// of clicks and other display edits every entity shows what the full passes over the drawing
// give.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "FullPassCategoryDisplay.h"
#include "RecordingConsole.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "model/UndoStack.h"
#include "recognition/StrReferenceGraph.h"

namespace zel {
namespace {

std::shared_ptr<Shape3D> plainEntity(float x)
{
    auto shape = makeShape3D();
    shape->outline = std::make_shared<MultiLine>();
    shape->outline->addPoint(VORN::Vector3(x, 0, 0), 0);
    shape->outline->addPoint(VORN::Vector3(x + 1, 0, 0), 0);
    return shape;
}

// What every entity shows and every category holds after a step, with the step's console text.
struct Shown {
    struct Entity {
        uint32_t colourFlags, optionMask, displayFlags;
        Colour3 colour;
        bool operator==(const Entity&) const = default;
    };
    std::vector<Entity> entities;
    std::map<int32_t, std::vector<int>> categories;  // by entity number
    std::array<StrReferenceGraph::Colour, StrReferenceGraph::kLayerCategoryCount> colours{};
    std::string message;
    bool inStep = false;
    bool operator==(const Shown& o) const
    {
        return entities == o.entities && categories == o.categories && colours == o.colours && message == o.message;
    }
};

// A random drawing and a random sequence of clicks and other display edits on it, by the
// drawing's own calls or (full) by the full passes; what it shows after each step. The two runs
// go one after the other: a display pass of one drawing makes what another recorded stale.
std::vector<Shown> runClicks(unsigned seed, bool full)
{
    const std::vector<std::string> names = {"0", "A-COLU", "A-COLU2", "BEAM", "B", "C10", "C2", "WALL", "Z"};
    std::mt19937 random(seed);
    auto below = [&](size_t n) { return size_t(random() % n); };
    UndoStack stack;
    testsupport::RecordingConsole console;
    StrReferenceGraph d;
    std::vector<std::shared_ptr<Shape3D>> items;
    auto make = [&] {
        items.push_back(plainEntity(float(items.size())));
        return items.size() - 1;
    };
    for (const std::string& name : names) {
        const size_t count = below(25);
        for (size_t k = 0; k < count; ++k)
            d.entityLayerMap[name].push_back(items[make()]);
    }
    // Some entities on a second layer, and some on none.
    for (size_t k = 0; k < 6 && !items.empty(); ++k)
        d.entityLayerMap[names[below(names.size())]].push_back(items[below(items.size())]);
    for (size_t k = 0; k < 3; ++k)
        make();
    auto hide = [&] { full ? fullpass::hideCategorised(d) : d.hideCategorised(); };
    auto shown = [&] {
        Shown out;
        for (const auto& e : items)
            out.entities.push_back({e->colourFlags, e->optionMask, e->displayFlags, e->customColour});
        for (const auto& [c, list] : d.objectLists)
            for (const auto& e : list) {
                int number = -1;
                for (size_t i = 0; i < items.size(); ++i)
                    if (items[i].get() == e.get())
                        number = int(i);
                out.categories[c].push_back(number);
            }
        out.colours = d.displayColours;
        for (const auto& line : console.lines)
            out.message += line.text + "\n";
        console.lines.clear();
        out.inStep = d.displayInStep();
        return out;
    };
    d.refreshDisplay();
    hide();
    std::vector<Shown> steps{shown()};
    for (int step = 0; step < 120; ++step) {
        const size_t kind = below(100);
        if (kind < 70) {
            // A click: a few entities picked, their layers join a category.
            const int c = int(below(StrReferenceGraph::kLayerCategoryCount));
            std::vector<std::shared_ptr<BaseObject>> picked;
            const size_t count = 1 + below(4);
            for (size_t k = 0; k < count && !items.empty(); ++k)
                picked.push_back(items[below(items.size())]);
            UndoBase* group = nullptr;
            if (full) {
                if (const std::string message = fullpass::assignLayersToCategory(d, picked, c); !message.empty())
                    console.lines.push_back({message, 3, "FF000000"});
            } else {
                d.assignLayersToCategory(picked, c, group);
            }
            hide();
        } else if (kind < 77) {
            d.setVisible(true);
        } else if (kind < 82) {
            d.fadeFactor = float(below(5)) / 4.0f;
            d.refreshDisplay();
        } else if (kind < 86) {
            d.resetCategories();
            d.refreshDisplay();
            hide();
        } else if (kind < 91) {
            UndoBase* group = nullptr;
            d.clearCategory(int(below(StrReferenceGraph::kLayerCategoryCount)), group);
            hide();
        } else if (kind < 96) {
            // A new entity on a layer, not yet shown.
            const std::string& name = names[below(names.size())];
            d.entityLayerMap[name].push_back(items[make()]);
        } else {
            d.setPickable(true);
        }
        steps.push_back(shown());
    }
    return steps;
}

TEST(CategoryDisplayInStep, RandomClicksShowWhatTheFullPassesShow)
{
    size_t clicksInStep = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        const std::vector<Shown> ours = runClicks(seed, false);
        const std::vector<Shown> full = runClicks(seed, true);
        ASSERT_EQ(ours.size(), full.size());
        for (size_t step = 0; step < ours.size(); ++step) {
            ASSERT_TRUE(ours[step] == full[step]) << "seed " << seed << " step " << step;
            clicksInStep += ours[step].inStep;
        }
    }
    // Most steps leave the drawing in step, so that the next click is a short one.
    EXPECT_GT(clicksInStep, 12u * 60u);
}

// A copy shares the drawing's entities: a display pass of either makes the other's record stale.
TEST(CategoryDisplayInStep, ACopysPassMakesTheDrawingPassOverEveryEntityAgain)
{
    UndoStack stack;
    testsupport::RecordingConsole console;
    StrReferenceGraph drawing;
    auto colu = plainEntity(0), beam = plainEntity(1);
    drawing.entityLayerMap["COLU"] = {colu};
    drawing.entityLayerMap["BEAM"] = {beam};
    drawing.refreshDisplay();
    drawing.hideCategorised();
    EXPECT_TRUE(drawing.displayInStep());
    StrReferenceGraph copy = drawing;
    EXPECT_FALSE(copy.displayInStep());  // a copy starts with nothing recorded
    UndoBase* group = nullptr;
    copy.assignLayersToCategory({colu}, 0, group);
    copy.hideCategorised();
    EXPECT_FALSE(colu->displayFlags & BaseObject::kVisible);
    EXPECT_FALSE(drawing.displayInStep());
    // The drawing has no category: its next hiding shows every entity again.
    drawing.hideCategorised();
    EXPECT_TRUE(colu->displayFlags & BaseObject::kVisible);
    EXPECT_TRUE(beam->displayFlags & BaseObject::kVisible);
}

}  // namespace
}  // namespace zel
