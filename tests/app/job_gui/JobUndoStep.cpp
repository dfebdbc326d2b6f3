// The job's door and windows typed into the precast walls, their place in the exported wall
// sheets, and the undo of an edit after the project is opened again: see WholeJobWindow.h.
#include <algorithm>
#include <chrono>
#include <sstream>

#include "WholeJobWindow.h"
#include "render/LoadableIDObject.h"
#include "model/UndoStack.h"
#include "wallpart/subwall_base.h"
#include "ui/SideBarManager.h"
#include "ui/TreeRowWindows.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"

namespace jobtest {

namespace {

// The openings the plan drawing shows on the two precast walls of each storey (job_plan.py's
// DOOR_AND_WINDOWS), typed as the command takes them: the lower left corner from the wall's
// start and base, then the width and height, in millimetres. Doors stand on the wall's base,
// windows 900 above it.
struct TypedOpening {
    bool door;
    int start, width, height;
};
constexpr int kWindowSill = 900;
const std::vector<std::vector<TypedOpening>> kWallOpenings = {
    {{true, 800, 900, 2100}, {false, 2750, 1500, 1200}},
    {{false, 800, 1500, 1200}, {false, 3200, 1500, 1200}},
};

// The precast walls of a storey from the first along its plan line.
std::vector<std::shared_ptr<Wall_prefab3D>> wallsAlongTheStorey(const BaseObject& floor)
{
    std::vector<std::shared_ptr<Wall_prefab3D>> walls;
    for (const auto& c : floor.getChildren())
        if (auto w = std::dynamic_pointer_cast<Wall_prefab3D>(c); w && !c->isRemoved())
            walls.push_back(w);
    std::sort(walls.begin(), walls.end(), [](const auto& a, const auto& b) {
        return a->getPosition().x + a->getPosition().z < b->getPosition().x + b->getPosition().z;
    });
    return walls;
}

// A wall's openings as its segments hold them: start, end, bottom and top in millimetres.
std::vector<std::array<int, 4>> openingsOf(const Wall_prefab3D& wall)
{
    std::vector<std::array<int, 4>> out;
    for (const auto& segment : wall.segments)
        if (const SegmentOpening* o = segment->firstOpening())
            out.push_back({int(std::lround(o->x0 * 1000)), int(std::lround(o->x1 * 1000)),
                           int(std::lround(o->bottom * 1000)), int(std::lround(o->top * 1000))});
    std::sort(out.begin(), out.end());
    return out;
}

// A wall's parts in segment order: kind, place and size in millimetres.
struct PartFacts {
    int32_t kind;
    std::array<int, 6> box;
    bool operator==(const PartFacts&) const = default;
};
std::vector<PartFacts> partsOf(const Wall_prefab3D& wall)
{
    std::vector<PartFacts> out;
    const auto mm = [](float v) { return int(std::lround(v * 1000)); };
    for (const auto& segment : wall.segments)
        for (const subwall_base* part : segment->parts)
            if (part) {
                const VORN::Vector3 p = part->getPosition();
                out.push_back({part->kind,
                               {mm(p.x), mm(p.y), mm(p.z), mm(part->size.x), mm(part->size.y), mm(part->size.z)}});
            }
    return out;
}

// The archive's varint at `from` (sign and magnitude: 6 bits in the first byte, 7 in each
// further one) into value; its length, 0 when it runs past the end or past ten bytes.
size_t varintAt(const std::string& bytes, size_t from, int64_t& value)
{
    uint64_t magnitude = 0;
    int shift = 0;
    for (size_t i = from; i < bytes.size() && i < from + 10; ++i) {
        const uint8_t b = uint8_t(bytes[i]);
        magnitude |= uint64_t(i == from ? b & 0x3F : b & 0x7F) << shift;
        shift += i == from ? 6 : 7;
        if (!(b & 0x80)) {
            value = (uint8_t(bytes[from]) & 0x40) ? -int64_t(magnitude) : int64_t(magnitude);
            return i + 1 - from;
        }
    }
    return 0;
}

// Prints how long a step took, for the test's time budget.
struct StepClock {
    const char* name;
    std::chrono::steady_clock::time_point begun = std::chrono::steady_clock::now();
    ~StepClock()
    {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun);
        std::cout << name << ": " << ms.count() / 1000.0 << " s\n";
    }
};

std::string described(const std::vector<std::array<int, 4>>& openings)
{
    std::ostringstream s;
    for (const auto& o : openings)
        s << "[" << o[0] << ".." << o[1] << " x " << o[2] << ".." << o[3] << "] ";
    return s.str();
}

}  // namespace

void WholeJobWindow::typeLine(const std::string& text)
{
    // The keys reach the program in order at its next frames.
    apptest::xdotool({"windowfocus", "--sync", mainX});
    apptest::xdotool({"type", "--delay", "20", text});
    apptest::xdotool({"key", "Return"});
    frames(1);
}

void WholeJobWindow::typeOpeningsIntoThePrecastWalls()
{
    const StepClock clock{"typeOpeningsIntoThePrecastWalls"};
    ObjectManager& objects = ObjectManager::getSingleton();
    const auto& floors = objects.currentBuilding().floors;
    int shownBefore = -1;  // the storey shown alone now, shown alone again at the end
    for (size_t i = 0; i < floors.size(); ++i)
        if (floors[i]->isShownInHierarchy())
            shownBefore = shownBefore == -1 ? int(i) : -2;
    // In the model phase, whose building list shows a storey alone.
    ASSERT_NO_FATAL_FAILURE(switchPhaseFromTheRibbon("modelsetting", 2));
    for (size_t i = 0; i < floors.size(); ++i) {
        const auto& f = floors[i];
        SCOPED_TRACE(f->getName());
        // The storey alone by its row in the building list, seen from the front by the side bar's
        // buttons: each wall then stands on its own in the view.
        ASSERT_NO_FATAL_FAILURE(showOnlyStoreyFromTheBuildingList(int64_t(i)));
        ASSERT_TRUE(framesUntil([&] { return !objects.busy; }, 60000));
        click(main->sideBar->child("front"));
        click(main->sideBar->child("zoomfit"));
        frames(5);
        const auto walls = wallsAlongTheStorey(*f);
        ASSERT_EQ(walls.size(), kWallOpenings.size());
        for (size_t w = 0; w < walls.size(); ++w) {
            Wall_prefab3D& wall = *walls[w];
            ASSERT_TRUE(openingsOf(wall).empty()) << described(openingsOf(wall));
            std::vector<std::array<int, 4>> expected;
            for (const TypedOpening& o : kWallOpenings[w]) {
                // The wall picked by a click on its middle, 400 mm above its base (below every
                // sill, beside the door), then "wa" with the two corners.
                const VORN::Aabb bounds = wall.getWorldBounds(true, 0xFFFFFFFFu);
                const VORN::Vector3 middle = (bounds.getMinimum() + bounds.getMaximum()) * 0.5f;
                const auto [px, py] =
                    screenOfWorldPoint(VORN::Vector3(middle.x, bounds.getMinimum().y + 0.4f, middle.z));
                // Esc first drops what was selected before, so the click picks the wall alone.
                if (!main->selection.objects.empty()) {
                    pressKeys("Escape");
                    ASSERT_TRUE(framesUntil([&] { return main->selection.objects.empty(); }, 10000));
                }
                ASSERT_NO_FATAL_FAILURE(clickViewPixelSelecting(mainX, px, py, walls[w]));
                ASSERT_EQ(main->selection.objects.size(), 1u);
                const size_t added = consoleCount("添加成功");
                const int bottom = o.door ? 0 : kWindowSill;
                typeLine("wa");
                typeLine(std::to_string(o.start) + "," + std::to_string(bottom));
                typeLine(std::to_string(o.width) + "," + std::to_string(o.height));
                ASSERT_TRUE(framesUntil([&] { return consoleCount("添加成功") > added; }, 10000)) << consoleText();
                expected.push_back({o.start, o.start + o.width, bottom, bottom + o.height});
            }
            ASSERT_TRUE(framesUntil([&] { return !objects.busy; }, 30000));
            frames(1);
            // The wall holds the openings as typed, the door standing on its base.
            EXPECT_EQ(openingsOf(wall), expected) << described(openingsOf(wall)) << " in a wall of "
                                                  << wall.length() << " x " << wall.height();
            size_t doors = 0;
            for (const auto& segment : wall.segments)
                doors += segment->hasOpening() && segment->isDoor();
            EXPECT_EQ(doors, w == 0 ? 1u : 0u);
        }
    }
    // Seen from the front, where the walls stand.
    pressKeys("Escape");
    ASSERT_TRUE(framesUntil([&] { return main->selection.objects.empty(); }, 10000));
    frames(5);
    apptest::shoot("job_openings.png");
    // Back in the prefabrication phase with the storeys it showed, from above.
    ASSERT_NO_FATAL_FAILURE(switchPhaseFromTheRibbon("widgetsetting", 1));
    objects.refreshObjects(shownBefore < 0 ? -1 : shownBefore);  // prepared in code, as the stair step ends
    click(main->sideBar->child("top"));
    click(main->sideBar->child("zoomfit"));
    frames(2);
}

void WholeJobWindow::checkOpeningsInTheWallSheets(const std::string& stemName)
{
    const StepClock clock{"checkOpeningsInTheWallSheets"};
    ObjectManager& objects = ObjectManager::getSingleton();
    const std::string stem = (start.path() / "出图-墙" / (stemName + "-墙")).string();
    using Size = std::pair<int, int>;  // width, height in millimetres
    for (const auto& f : objects.currentBuilding().floors) {
        auto& floor = static_cast<FloorLayer&>(*f);
        SCOPED_TRACE(floor.getName());
        std::map<Size, size_t> inModel;
        for (const auto& wall : wallsAlongTheStorey(floor))
            for (const auto& o : openingsOf(*wall))
                ++inModel[{o[1] - o[0], o[3] - o[2]}];
        ASSERT_FALSE(inModel.empty());
        // The storey's sheet read by ezdxf: the mark across each opening in its views.
        const fs::path sheet = floorDrawingFileName(stem, "dxf", floor.startFloorNumber(), floor.storeyCount);
        std::string out;
        ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(),
                                           std::string(KVTA_SOURCE_DIR) + "/tests/app/job_gui/wall_openings_check.py",
                                           sheet.string()},
                                          &out),
                  0)
            << out;
        std::map<Size, size_t> marked;
        std::istringstream lines(out);
        for (std::string kind; lines >> kind;) {
            Size size;
            lines >> size.first >> size.second;
            if (kind == "diagonal")
                ++marked[size];
        }
        // Every view that shows the wall faces marks each of its openings once: the sheet has
        // the model's sizes, each as often as the model has openings of it times the views.
        std::ostringstream told;
        for (const auto& [size, n] : marked)
            told << size.first << "x" << size.second << ": " << n << "  ";
        ASSERT_EQ(marked.size(), inModel.size()) << told.str() << "\n" << out.substr(0, 2000);
        const size_t views = marked.begin()->second / inModel.begin()->second;
        EXPECT_GT(views, 0u) << told.str();
        for (const auto& [size, n] : inModel)
            EXPECT_EQ(marked[size], n * views) << size.first << "x" << size.second << " / " << told.str();
    }
}

void WholeJobWindow::undoAnEditAfterReopening(const std::string& reopenedArchive)
{
    const StepClock clock{"undoAnEditAfterReopening"};
    ObjectManager& objects = ObjectManager::getSingleton();
    UndoStack& undo = UndoStack::getSingleton();
    const auto savedArchive = [&](const std::string& name) {
        const fs::path file = start.path() / name;
        system->projectPath = file.string();
        EXPECT_TRUE(system->saveProject()) << consoleText();
        return archiveOf(file);
    };
    // Opening a project starts a new history: "u" right after it finds nothing to take back. The
    // console shows only the command's echo, and the model saves as it was opened.
    EXPECT_TRUE(undo.activeRecords().empty()) << undo.activeRecords().size() << " records";
    const size_t before = console.entries().size();
    typeLine("u");
    ASSERT_TRUE(framesUntil([&] { return !objects.busy; }, 30000));
    ASSERT_GT(console.entries().size(), before);
    for (size_t i = before; i < console.entries().size(); ++i) {
        EXPECT_EQ(console.entries()[i].level, kConsoleHint) << console.entries()[i].text;
        EXPECT_TRUE(console.entries()[i].text.find("u") != std::string::npos) << console.entries()[i].text;
    }
    EXPECT_TRUE(consoleHas("(  undo  )")) << consoleText();
    const std::string untouched = savedArchive("job_u.kvtx");
    EXPECT_TRUE(untouched == reopenedArchive) << untouched.size() << " bytes against " << reopenedArchive.size();

    // An edit by the user's path: one more window typed into the first storey's first wall,
    // then "u" takes it back.
    const auto walls = wallsAlongTheStorey(*objects.currentBuilding().floors[0]);
    ASSERT_FALSE(walls.empty());
    Wall_prefab3D& wall = *walls.front();
    const auto opened = openingsOf(wall);
    const auto partsOpened = partsOf(wall);
    const uint32_t firstNew = nextRuntimeId();
    ASSERT_EQ(opened.size(), kWallOpenings.front().size()) << described(opened);
    selectInView({walls.front()});
    const size_t records = undo.activeRecords().size();
    const size_t added = consoleCount("添加成功");
    typeLine("wa");
    typeLine("4550," + std::to_string(kWindowSill));
    typeLine("600,1200");
    ASSERT_TRUE(framesUntil([&] { return consoleCount("添加成功") > added; }, 10000)) << consoleText();
    ASSERT_TRUE(framesUntil([&] { return !objects.busy; }, 30000));
    selectInView({});
    EXPECT_EQ(openingsOf(wall).size(), opened.size() + 1) << described(openingsOf(wall));
    EXPECT_EQ(undo.activeRecords().size(), records + 1) << "the opening is one step";
    typeLine("u");
    ASSERT_TRUE(framesUntil([&] { return !objects.busy && openingsOf(wall) == opened; }, 30000))
        << described(openingsOf(wall));
    frames(5);
    EXPECT_TRUE(partsOf(wall) == partsOpened) << partsOf(wall).size() << " parts against " << partsOpened.size();

    // Saved again: the archive as opened, but where the objects under the wall that the undo
    // built anew write their running ids (new objects take new ones; the loader only resolves
    // references by them).
    const std::string undone = savedArchive("job_undone.kvtx");
    ASSERT_EQ(undone.size(), reopenedArchive.size());
    // Each stretch that differs is a running id: of an object the undo made anew (numbered from
    // firstNew on) where the opened archive has the id of the object it replaced.
    size_t differences = 0;
    for (size_t at = 0; at < undone.size(); ++at) {
        if (undone[at] == reopenedArchive[at])
            continue;
        size_t end = 0;
        for (size_t from = at - std::min<size_t>(at, 4); from <= at && !end; ++from) {
            int64_t now = 0, then = 0;
            const size_t n = varintAt(undone, from, now), o = varintAt(reopenedArchive, from, then);
            if (n != 0 && n == o && from + n > at && now >= int64_t(firstNew) && then > 0 && then < int64_t(firstNew))
                end = from + n;
        }
        ASSERT_NE(end, 0u) << "the archives differ at " << at << " of " << undone.size();
        at = end - 1;
        ++differences;
    }
    std::cout << differences << " running ids differ\n";
    // (The phase the project opens in shows the recognised outlines, not the members.)
    frames(3);
    apptest::shoot((previous / "job_undone.png").string());
}

}  // namespace jobtest
