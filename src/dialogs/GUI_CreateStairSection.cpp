// The stair section dialog's line assignment (levels, walls, support ends, step starts) with its
// undo state, and the overlays and flight previews drawn over the section.
#include <cmath>
#include <limits>

#include "dialogs/GUI_CreateStair.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/ObjectManager.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "model/UndoRecords.h"
#include "stair/Stair.h"
#include "ui/GUI_Main.h"

namespace zel {

using VORN::Vector3;

namespace {

struct StepPrompt {
    int32_t step;
    const char* prompt;
};
constexpr StepPrompt kPrompts[] = {
    {GUI_CreateStair::kStepLevelZero, "请指定0.000标高线"},
    {GUI_CreateStair::kStepWalls, "请指定楼梯间墙竖线（每个楼层两个）"},
    {GUI_CreateStair::kStepSupports, "请指定 < 支座端部 > 处竖线（每个梯段两个）"},
    {GUI_CreateStair::kStepStepStarts, "请指定 < 踏步起步 > 处竖线（每个梯段一个）"},
};

void sectionHint(const std::string& text, int level)
{
    consolePrint(text, level, kConsoleBlack);
}

float sectionFlightRise(const stairSetting& setting, int flight)
{
    const StepCompList* rows = setting.flightSteps(flight);
    float rise = 0;
    if (rows)
        for (const StepComp& row : *rows)
            rise += float(row.count) * row.height;
    return rise;
}

std::vector<FloorLayer*> sectionFloorLayers()
{
    std::vector<FloorLayer*> layers;
    if (ObjectManager* objects = ObjectManager::getSingletonPtr())
        for (const auto& floor : objects->currentBuilding().floors)
            layers.push_back(dynamic_cast<FloorLayer*>(floor.get()));
    return layers;
}

void writeSectionPoint(ArchiveWriter& w, const GUI_CreateStair::OptionalPoint& p)
{
    w.writeBool(p.has_value());
    if (p) {
        w.writeFloat(p->x);
        w.writeFloat(p->y);
        w.writeFloat(p->z);
    }
}

void readSectionPoint(Loader& l, GUI_CreateStair::OptionalPoint& p)
{
    bool present = false;
    l.readBoolOrThrow(present);
    if (!present) {
        p.reset();
        return;
    }
    Vector3 v = p.value_or(Vector3::ZERO);
    l.readFloatOrThrow(v.x);
    l.readFloatOrThrow(v.y);
    l.readFloatOrThrow(v.z);
    p = v;
}

void addSectionSegment(MultiLine& lines, const Vector3& a, const Vector3& b)
{
    lines.addPoint(a);
    lines.addPoint(b);
    lines.closeCurrentLine(false);
}

}  // namespace

float GUI_CreateStair::landingLevel(const SectionStorey& storey, int i)
{
    float level = storey.level();
    for (int j = 0; j < i; ++j)
        level -= sectionFlightRise(storey.setting, j);
    return level;
}

void GUI_CreateStair::startAssignment(int32_t newStep)
{
    step = newStep;
    switchMainMode(GUI_Main::kModeSurfacePick, false, true);
    for (const StepPrompt& p : kPrompts)
        if (p.step == newStep)
            sectionHint(p.prompt, kConsoleHint);
}

bool GUI_CreateStair::pickSegment(const Vector3& first, const Vector3& second, uint32_t ownerType)
{
    (void)ownerType;
    if (!visible)
        return false;
    if (step != kStepLevelZero && step != kStepWalls && step != kStepSupports && step != kStepStepStarts)
        return false;
    if (storeys.empty())
        return true;
    const float m = (first.z + second.z) * 0.5f;
    int k = 0;
    for (size_t i = 0; i < storeys.size(); ++i) {
        const SectionStorey& s = storeys[i];
        if (s.hasLevel() && s.level() - s.height() < m && m < s.level()) {
            k = int(i);
            break;
        }
    }
    const int r = assignSectionLine(first, second, k);
    if (r == -1 && k > 0)
        assignSectionLine(first, second, k - 1);
    else if (r == 1 && size_t(k) + 1 < storeys.size())
        assignSectionLine(first, second, k + 1);
    rebuildOverlays();
    return true;
}

int GUI_CreateStair::assignSectionLine(Vector3 first, Vector3 second, int k)
{
    if (k < 0 || size_t(k) >= storeys.size())
        return 0;
    SectionStorey& storey = storeys[size_t(k)];
    if (step != kStepLevelZero) {
        if (!storey.hasLevel()) {
            sectionHint("请先指定0.000标高线......", kConsoleError);
            return 0;
        }
        if ((step == kStepSupports || step == kStepStepStarts) && !storey.hasBothWalls()) {
            sectionHint("请先指定楼梯间墙线......", kConsoleError);
            return 0;
        }
    }
    Vector3 d = second - first;
    d.normalise();
    const bool alongZ = std::fabs(d.z) > std::fabs(d.x);
    if ((alongZ ? first.z > second.z : first.x > second.x))
        std::swap(first, second);

    int result = 0;
    if (step == kStepLevelZero) {
        if (alongZ) {
            sectionHint("请指定水平线......", kConsoleError);
            return 0;
        }
        recordStateUndo();
        zeroLeft = Vector3(first.x, 0, first.z);
        zeroRight = Vector3(second.x, 0, second.z);
        const bool fromLayers = !customStoreyCount();
        const std::vector<FloorLayer*> layers = sectionFloorLayers();
        size_t zero = 0;
        if (fromLayers && !layers.empty())
            for (size_t i = 0; i < storeys.size() && i < layers.size(); ++i)
                if (layers[i] && layers[i]->startFloorNumber() == 1)
                    zero = i;
        auto storeyRise = [&](size_t i) {
            float h = storeys[i].height();
            if (fromLayers && i < layers.size() && layers[i])
                h *= float(std::max<int32_t>(1, layers[i]->storeyCount));
            return h;
        };
        std::vector<float> levels(storeys.size(), first.z);
        for (size_t i = zero; i-- > 0;)
            levels[i] = levels[i + 1] + storeyRise(i);
        for (size_t i = zero; i + 1 < storeys.size(); ++i)
            levels[i + 1] = levels[i] - storeyRise(i);
        for (size_t i = 0; i < storeys.size(); ++i) {
            storeys[i].levelLeft = Vector3(first.x, 0, levels[i]);
            storeys[i].levelRight = Vector3(second.x, 0, levels[i]);
        }
    } else {
        if (!alongZ) {
            sectionHint("请指定竖向线......", kConsoleError);
            return 0;
        }
        const float Z = storey.level(), H = storey.height();
        if (step == kStepWalls) {
            const bool has1 = storey.wall1Lower.has_value(), has2 = storey.wall2Lower.has_value();
            bool replaceFirst = true;
            if (!has1 && !has2)
                replaceFirst = true;
            else if (has1 && !has2)
                replaceFirst = false;
            else if (!has1 && has2)
                replaceFirst = true;
            else
                replaceFirst = std::fabs(storey.wall1Lower->x - first.x) < std::fabs(storey.wall2Lower->x - first.x);
            const OptionalPoint& other = replaceFirst ? storey.wall2Lower : storey.wall1Lower;
            if (other && std::fabs(other->x - first.x) < 2.0f) {
                sectionHint("与已有的楼梯间墙线过近，请重新选择......", kConsoleError);
                return 0;
            }
            recordStateUndo();
            const Vector3 lower(first.x, first.y, Z), upper(second.x, second.y, Z - H + 0.15f);
            if (replaceFirst) {
                storey.wall1Lower = lower;
                storey.wall1Upper = upper;
            } else {
                storey.wall2Lower = lower;
                storey.wall2Upper = upper;
            }
            if (storey.wall1Lower && storey.wall2Lower && storey.wall1Lower->x > storey.wall2Lower->x) {
                std::swap(storey.wall1Lower, storey.wall2Lower);
                std::swap(storey.wall1Upper, storey.wall2Upper);
            }
            if (storey.hasBothWalls()) {
                const SectionStorey source = storey;
                for (SectionStorey& s : storeys) {
                    const float z = s.level(), h = s.height();
                    if (!s.wall1Lower) {
                        s.wall1Lower = Vector3(source.wall1Lower->x, 0, z);
                        s.wall1Upper = Vector3(source.wall1Upper->x, 0, z - h + 0.15f);
                    }
                    if (!s.wall2Lower) {
                        s.wall2Lower = Vector3(source.wall2Lower->x, 0, z);
                        s.wall2Upper = Vector3(source.wall2Upper->x, 0, z - h + 0.15f);
                    }
                }
            }
            for (SectionStorey& s : storeys) {
                if (!s.hasBothWalls())
                    continue;
                const float w = s.wall2Lower->x - s.wall1Lower->x;
                if (double(w) > double(s.setting.maxFlightLength(false)) + 0.1 && double(w) <= 15.0001 &&
                    std::fabs(double(w) - double(s.setting.length)) > 0.0001)
                    s.setting.length = w;
            }
        } else {
            const int n = storey.flightCount();
            const int candidates = step == kStepSupports ? n + 1 : n;
            int found = -1;
            for (int i = 0; i < candidates && found < 0; ++i) {
                const float L = landingLevel(storey, i);
                const auto inside = [L](float z) { return L - 0.5f < z && z < L + 0.5f; };
                if (inside(first.z) && inside(second.z))
                    found = i;
            }
            if (found < 0) {
                sectionHint(step == kStepSupports ? "指定的线高度不对，请指定平台处高度范围500之内的线，或者检查梯段踏步设置是否正确......"
                                           : "指定的线高度不对，踏步起步处高度范围500之内的线，或者检查梯段踏步设置是否正确......",
                     kConsoleHint);
                return 0;
            }
            recordStateUndo();
            if (storey.supportLines.size() != size_t(2 * n + 2))
                storey.supportLines.resize(size_t(2 * n + 2));
            if (storey.stepStartLines.size() != size_t(2 * n))
                storey.stepStartLines.resize(size_t(2 * n));
            std::vector<OptionalPoint>& lines = step == kStepSupports ? storey.supportLines : storey.stepStartLines;
            lines[size_t(2 * found)] = first;
            lines[size_t(2 * found + 1)] = second;
            if (step == kStepSupports)
                result = found == 0 ? -1 : (found == n ? 1 : 0);
        }
    }

    // The level lines reach 0.3 beyond the ±0.000 line and the walls.
    if (zeroLeft && zeroRight) {
        float xl = zeroLeft->x, xr = zeroRight->x;
        for (const SectionStorey& s : storeys)
            if (s.hasBothWalls()) {
                xl = std::min(xl, s.wall1Lower->x);
                xr = std::max(xr, s.wall2Lower->x);
            }
        for (SectionStorey& s : storeys) {
            if (s.levelLeft)
                s.levelLeft->x = xl - 0.3f;
            if (s.levelRight)
                s.levelRight->x = xr + 0.3f;
        }
    }
    sectionHint("指定成功......", kConsoleHint);
    return result;
}

void GUI_CreateStair::recordStateUndo()
{
    ModifyUndo2<std::string>::create([this] { return getSectionState(); },
                                     [this](const std::string& state) { setSectionState(state); }, std::string(),
                                     nullptr, true);
}

std::string GUI_CreateStair::getSectionState() const
{
    ArchiveWriter w;
    w.writeBool(false);
    writeSectionPoint(w, zeroLeft);
    writeSectionPoint(w, zeroRight);
    w.writeVarint(int64_t(storeys.size()));
    for (const SectionStorey& s : storeys)
        for (const OptionalPoint* p : {&s.levelLeft, &s.levelRight, &s.wall1Lower, &s.wall1Upper, &s.wall2Lower, &s.wall2Upper})
            writeSectionPoint(w, *p);
    for (auto list : {&SectionStorey::supportLines, &SectionStorey::stepStartLines})
        for (const SectionStorey& s : storeys) {
            w.writeVarint(int64_t((s.*list).size()));
            for (const OptionalPoint& p : s.*list)
                writeSectionPoint(w, p);
        }
    return w.takeBytes();
}

void GUI_CreateStair::setSectionState(const std::string& state)
{
    Loader l(state);
    try {
        bool header = false;
        l.readBoolOrThrow(header);
        readSectionPoint(l, zeroLeft);
        readSectionPoint(l, zeroRight);
        int64_t count = 0;
        l.readInt64OrThrow(count);
        if (count != int64_t(storeys.size()))
            return;
        for (SectionStorey& s : storeys)
            for (OptionalPoint* p : {&s.levelLeft, &s.levelRight, &s.wall1Lower, &s.wall1Upper, &s.wall2Lower, &s.wall2Upper})
                readSectionPoint(l, *p);
        // Each list's count must be the storey's own; reading stops at the first that is not.
        for (auto list : {&SectionStorey::supportLines, &SectionStorey::stepStartLines})
            for (SectionStorey& s : storeys) {
                int64_t n = 0;
                l.readInt64OrThrow(n);
                if (n != int64_t((s.*list).size()))
                    return;
                for (OptionalPoint& p : s.*list)
                    readSectionPoint(l, p);
            }
    } catch (const LoaderError&) {
    }
    rebuildOverlays();
}

// ---- overlays ---------------------------------------------------------------------------------------

void GUI_CreateStair::prepareOverlayShape(std::shared_ptr<Shape3D>& slot, const std::array<float, 3>& colour)
{
    if (!slot)
        slot = makeShape3D();
    Shape3D& shape = *slot;
    const Colour3 c{colour[0], colour[1], colour[2]};
    shape.setCustomColour(c);
    shape.setSecondCustomColour(c);
    shape.addColourFlags(0x1, true);
    shape.updateColours();
    if ((shape.lineStyle & 0xF) != 7) {
        shape.lineStyle = (shape.lineStyle & ~0xF) | 7;
        shape.applyColourClassRenderQueue();
    }
    shape.setOptionBits5(false);
    shape.setRebarFlag10Recursive(false);
}

std::vector<Vector3> GUI_CreateStair::buildFlightLayout(const stairSetting& setting, int flight, bool plain)
{
    return setting.buildFlightProfile(flight, plain, nullptr);
}

size_t GUI_CreateStair::firstPreviewOf(int storey) const
{
    size_t index = 0;
    for (int k = 0; k < storey && size_t(k) < storeys.size(); ++k)
        index += size_t(std::max(0, storeys[size_t(k)].flightCount()));
    return index;
}

void GUI_CreateStair::rebuildOverlays()
{
    const std::array<std::array<float, 3>, 4> colours{kLevelColour, kWallColour, kSupportColour, kStepStartColour};
    for (size_t i = 0; i < overlays.size(); ++i) {
        prepareOverlayShape(overlays[i], colours[i]);
        overlays[i]->outline->clear();
        queueObjectRefresh(overlays[i].get());
    }
    for (const auto& preview : previews) {
        preview->outline->clear();
        queueObjectRefresh(preview.get());
    }
    size_t total = 0;
    for (const SectionStorey& s : storeys)
        total += size_t(std::max(0, s.flightCount()));
    while (previews.size() < total) {
        std::shared_ptr<Shape3D> preview;
        prepareOverlayShape(preview, kForwardColour);
        preview->collisionEnabled = 1;
        preview->lineStyle = (preview->lineStyle & ~0xF) | 6;
        preview->applyColourClassRenderQueue();
        previews.push_back(preview);
    }

    bool corrected = false;
    for (size_t k = 0; k < storeys.size(); ++k) {
        SectionStorey& storey = storeys[k];
        const int n = storey.flightCount();
        const size_t p = firstPreviewOf(int(k));
        if (n <= 0 || storey.supportLines.size() < size_t(2 * n + 2) || storey.stepStartLines.size() < size_t(2 * n))
            continue;
        float b = storey.level();
        for (int j = 0; j < n; ++j) {
            OptionalPoint& lowA = storey.supportLines[size_t(2 * j)];
            OptionalPoint& lowB = storey.supportLines[size_t(2 * j + 1)];
            OptionalPoint& highA = storey.supportLines[size_t(2 * j + 2)];
            OptionalPoint& highB = storey.supportLines[size_t(2 * j + 3)];
            const OptionalPoint& start = storey.stepStartLines[size_t(2 * j)];
            std::vector<Vector3> P;
            if (lowA && highA && start)
                P = buildFlightLayout(storey.setting, j, true);
            if (P.size() >= 7) {
                float sl = lowA->x;
                const float su = highA->x, st = start->x;
                const float g = P.back().x - std::fabs(sl - st);
                P[0].x = P[1].x = g;
                const float h = g + std::fabs(su - sl);
                P[4].x = P[5].x = h;
                const bool backwards = sl > su;
                auto moveLine = [](OptionalPoint& a, OptionalPoint& c, float delta) {
                    if (a)
                        a->x += delta;
                    if (c)
                        c->x += delta;
                };
                if (P[2].x - P[1].x + 0.001f < 0.15f) {
                    const float old = P[0].x;
                    P[0].x = P[1].x = P[2].x - 0.15f;
                    float delta = P[0].x - old;
                    if (backwards)
                        delta = -delta;
                    moveLine(lowA, lowB, delta);
                    if (j == 0 && k > 0) {
                        std::vector<OptionalPoint>& below = storeys[k - 1].supportLines;
                        if (below.size() >= 2)
                            moveLine(below[below.size() - 2], below[below.size() - 1], delta);
                    }
                    corrected = true;
                }
                if (P[4].x - P[3].x + 0.001f < 0.15f) {
                    const float old = P[4].x;
                    P[4].x = P[5].x = P[3].x + 0.15f;
                    float delta = P[4].x - old;
                    if (backwards)
                        delta = -delta;
                    moveLine(highA, highB, delta);
                    if (j == n - 1 && k + 1 < storeys.size()) {
                        std::vector<OptionalPoint>& above = storeys[k + 1].supportLines;
                        if (above.size() >= 2)
                            moveLine(above[0], above[1], delta);
                    }
                    corrected = true;
                }
                sl = lowA->x;
                for (Vector3& q : P) {
                    if (backwards)
                        q.x = -q.x;
                    q = Vector3(q.x, 0, -q.y);
                }
                const Vector3 shift(sl - P[0].x, 0, b - P[0].z);
                for (Vector3& q : P)
                    q = q + shift;
                if (p + size_t(j) < previews.size()) {
                    Shape3D& preview = *previews[p + size_t(j)];
                    const std::array<float, 3>& c = backwards ? kBackwardColour : kForwardColour;
                    preview.setCustomColour({c[0], c[1], c[2]});
                    preview.setSecondCustomColour({c[0], c[1], c[2]});
                    preview.updateColours();
                    for (const Vector3& q : P)
                        preview.outline->addPoint(q);
                    preview.outline->closeCurrentLine(true);
                    queueObjectRefresh(&preview);
                }
            }
            b -= sectionFlightRise(storey.setting, j);
        }
    }
    if (corrected)
        sectionHint("检测到支座长度不正确，已经自动修正......", kConsoleHint);

    for (const SectionStorey& s : storeys) {
        if (s.levelLeft && s.levelRight)
            addSectionSegment(*overlays[0]->outline, *s.levelLeft, *s.levelRight);
        if (s.wall1Lower && s.wall1Upper)
            addSectionSegment(*overlays[1]->outline, *s.wall1Lower, *s.wall1Upper);
        if (s.wall2Lower && s.wall2Upper)
            addSectionSegment(*overlays[1]->outline, *s.wall2Lower, *s.wall2Upper);
        for (const auto& [lines, overlay] : {std::pair{&s.supportLines, 2}, std::pair{&s.stepStartLines, 3}})
            for (size_t i = 0; i + 1 < lines->size(); i += 2)
                if ((*lines)[i] && (*lines)[i + 1])
                    addSectionSegment(*overlays[size_t(overlay)]->outline, *(*lines)[i], *(*lines)[i + 1]);
    }
    if (!storeys.empty() && storeys.back().levelLeft && storeys.back().levelRight) {
        const SectionStorey& top = storeys.back();
        const float z = top.levelLeft->z - top.height();
        addSectionSegment(*overlays[0]->outline, Vector3(top.levelLeft->x, top.levelLeft->y, z),
                   Vector3(top.levelRight->x, top.levelRight->y, z));
    }
    for (const auto& shape : overlays)
        queueObjectRefresh(shape.get());
    for (const auto& shape : previews)
        queueObjectRefresh(shape.get());
}

}  // namespace zel
