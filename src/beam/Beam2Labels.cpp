// The beam's plan notation as text: section, hoops, longitudinal bars, side bars and elevation
// offset, each from the resolved values, with colour markup for values that are missing.
#include <charconv>
#include <algorithm>
#include <cmath>
#include <string>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLookups.h"
#include "floor/NameLabelElements.h"
#include "floor/ObjectNames.h"
#include "foundation/RebarGrades.h"
#include "geometry/MultiLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "render/DynamicRenderable.h"
#include "render/TextElement.h"
#include "render/overlay/LabelColours.h"
#include "render/overlay/OverlayEvents.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/VisibilityFlags.h"
#include "wall/WallBuildIn_base.h"

namespace zel {

namespace {

// The builder writes just opening colour marks, so a segment that must not follow on in the
// previous colour has to start with its own kRed or kBlack.
const std::string kRed = std::string("[colour='") + "ffed0e0e" + "']";
const std::string kBlack = std::string("[colour='") + "ff000000" + "']";

// Works for counts and radii alike because both arrive as double. Anything within 1.0 of the mark
// counts as automatic, so a real value must lie further away than that.
bool isAuto(double value) { return std::fabs(value - double(Beam2::kAutomatic)) <= 1.0; }

// Metres to whole millimetres, rounded to nearest: 0.25 gives 250. diameter() also doubles, so a
// radius of 0.0125 gives 25.
int64_t labelMm(float metres) { return std::lround(double(metres) * 1000.0); }
int64_t diameter(float radius) { return std::lround(double(radius) * 2000.0); }
std::string num(int64_t v) { return std::to_string(v); }

// One row of a bar group: first count and diameter, second count and diameter, non-extended.
struct Row {
    // Bars counted in a have diameter d, those in b have diameter e. buildNotationText fills rows
    // by position, so reordering these fields would silently swap counts and diameters.
    int64_t a = 0, b = 0;
    int64_t d = 0, e = 0;
    int64_t u = 0;
};

// Non-extended bars are charged to the second diameter first, and only the excess to the first.
// With a=2, d=25, b=2, e=20, u=3 and grade symbol C the text is 2C25(-1)+2C20(-2); with u=1 it is
// 2C25+2C20(-1).
std::string rowText(const Row& r, const std::string& grade)
{
    std::string out;
    int64_t u = r.u;
    // Equal diameters merge into one count, so 2 and 2 bars of 25 read as 4 of 25, and u is then
    // written once for the whole row.
    if (r.e == r.d) {
        out += num(r.a + r.b) + grade + num(r.d);
    } else if (r.a == 0) {
        out += num(r.b) + grade + num(r.e);
    } else {
        out += num(r.a) + grade + num(r.d);
        if (r.b != 0) {
            // The part of u beyond b belongs to the first diameter and is written here; u is cut
            // to b so that the closing step writes just the remainder.
            if (u - r.b > 0) {
                out += "(-" + num(u - r.b) + ")";
                u = r.b;
            }
            out += "+" + num(r.b) + grade + num(r.e);
        }
    }
    if (u != 0)
        out += "(-" + num(u) + ")";
    return out;
}

// The short form gives the total, then the split with the second row in front: 4 bars in r1 and 2
// in r2, all of 25, read 6C25 2/4, and r2.u=2 makes that 6C25 2(-2)/4. Mixed diameters spell out
// each row instead, as in 2C20/4C25.
std::string groupText(const Row& r1, const Row& r2, const std::string& grade)
{
    // The diameters of an empty second row count here too. If they differ, a two-count first row
    // takes the row form, where rowText still merges equal diameters to the same text.
    const bool sameDiameters = r1.d == r1.e && r1.d == r2.d && r1.d == r2.e;
    std::string out;
    if ((r1.b == 0 && r2.a == 0 && r2.b == 0) || sameDiameters) {
        out += num(r1.a + r1.b + r2.a + r2.b) + grade + num(r1.d);
        if (r2.a + r2.b != 0) {
            out += " " + num(r2.a + r2.b);
            if (r2.u != 0)
                out += "(-" + num(r2.u) + ")";
            out += "/" + num(r1.a + r1.b);
            if (r1.u != 0)
                out += "(-" + num(r1.u) + ")";
        } else if (r1.u != 0) {
            out += "(-" + num(r1.u) + ")";
        }
        return out;
    }
    // Row form; a second row of second-diameter bars only is written too (it would otherwise
    // vanish from the notation).
    if (r2.a != 0 || r2.b != 0)
        out += rowText(r2, grade) + "/";
    return out + rowText(r1, grade);
}

}  // namespace

// Own value unless automatic, else the drawing setting's; the automatic mark without one.
template <class T>
static T resolvedInPlace(T own, const Beam2D_Data* d, T Beam2D_Data::* field)
{
    if (!isAuto(double(own)))
        return own;
    return d ? d->*field : T(Beam2::kAutomatic);
}

std::string Beam2::buildNotationText(bool)
{
    // d is borrowed from drawing, so drawing has to stay in scope as long as d is read.
    const auto drawing = findDrawingSetting();
    const Beam2D_Data* d = drawing.get();
    const beamSetting2& s = *setting;
    std::string out;

    // Line 1, section.
    const float w = resolveWidth(), h = resolveAutoDrawingValue();
    const float h0 = resolveHeightOnsite_0(), h1 = resolveHeightOnsite_1();
    // One missing dimension turns the start of the line red. A known height switches back to black
    // further down, so a missing width alone leaves the height black.
    out += (w <= 0 || h <= 0) ? kRed : kBlack;
    out += w <= 0 ? std::string("???") : num(labelMm(w));
    out += "*";
    const bool split = h0 > 0 && h1 > 0;
    if (h <= 0 && !split) {
        out += "???";
    } else {
        // When the parts add up to the present height within 1 mm, the total is dropped: 0.45 +
        // 0.15 at height 0.6 gives (450+150). At height 0.7 the total is written and the bracket
        // turns red. Without a bracket the red mark colours nothing, as the next line sets its own
        // colour.
        out += kBlack;
        // The beam's present height (its last placement) against the two cast-in-place heights.
        if (std::fabs(height - (h0 + h1)) > 0.001f) {
            out += num(labelMm(h));
            out += kRed;
        }
        if (split)
            out += "(" + num(labelMm(h0)) + "+" + num(labelMm(h1)) + ")";
    }
    out += "\n";

    // Line 2, hoops.
    const int32_t hoopGrade = resolveRebarIntensity_Hoop();
    // Both spacings are compared after rounding to millimetres, so a smaller difference is not
    // shown. Radius 0.005, spacings 0.1 and 0.2 and 2 limbs give the grade symbol followed by
    // 10@100 / 200(2).
    const int64_t dense = labelMm(resolveRebarSpaceDensty_Hoop()), spacing = labelMm(resolveRebarSpace_Hoop());
    out += hoopGrade == 4 ? kRed : kBlack;
    out += rebarGradeSymbolCad(hoopGrade) + num(diameter(resolveRebarRadius_Hoop())) + "@" + num(dense);
    if (dense != spacing)
        out += " / " + num(spacing);
    if (const int32_t limbs = resolveRebarCount_HoopLimb(); limbs != 0)
        out += "(" + num(limbs) + ")";
    out += "\n";

    // Line 3, longitudinal bars.
    const float top1 = resolveRebarRadius_Top();
    // A second radius of zero stands for the first one. The row then has equal diameters, so
    // rowText adds both counts together instead of writing a group of diameter 0.
    auto topSecond = [&](float own, float Beam2D_Data::* field, float first) {
        const float r = resolvedInPlace(own, d, field);
        return std::fabs(r) <= 0.0001f ? first : r;
    };
    const float top2 = resolveRebarRadius2_Top();
    const Row t1{resolvedInPlace(s.mRebarCount_Top, d, &Beam2D_Data::rebarCount_Top),
                 resolvedInPlace(s.mRebarCount_Top2, d, &Beam2D_Data::rebarCount_Top2), diameter(top1),
                 diameter(topSecond(s.mRebarRadius_Top2, &Beam2D_Data::rebarRadius_Top2, top1)),
                 resolvedInPlace(s.mRebarCount_Top_UnExtended, d, &Beam2D_Data::rebarCount_Top_UnExtended)};
    // The second row falls back on its own first radius, top2, not on that of the first row.
    const Row t2{resolvedInPlace(s.mRebarCount2_Top, d, &Beam2D_Data::rebarCount2_Top),
                 resolvedInPlace(s.mRebarCount2_Top2, d, &Beam2D_Data::rebarCount2_Top2), diameter(top2),
                 diameter(topSecond(s.mRebarRadius2_Top2, &Beam2D_Data::rebarRadius2_Top2, top2)),
                 resolvedInPlace(s.mRebarCount2_Top_UnExtended, d, &Beam2D_Data::rebarCount2_Top_UnExtended)};
    const Row b1{resolveRebarCount_Bottom(), resolveRebarCount_Bottom2(), diameter(resolveRebarRadius_Bottom()),
                 diameter(resolveRebarRadius_Bottom2()), resolveRebarCount_Bottom_UnExtended()};
    const Row b2{resolveRebarCount2_Bottom(), resolveRebarCount2_Bottom2(), diameter(resolveRebarRadius2_Bottom()),
                 diameter(resolveRebarRadius2_Bottom2()), resolveRebarCount2_Bottom_UnExtended()};
    const int32_t topGrade = resolveRebarIntensity_Top(), bottomGrade = resolveRebarIntensity_Bottom();
    out += topGrade == 4 ? kRed : kBlack;
    out += groupText(t1, t2, rebarGradeSymbolCad(topGrade));
    out += bottomGrade == 4 ? kRed : kBlack;
    out += " ; ";
    out += groupText(b1, b2, rebarGradeSymbolCad(bottomGrade));
    out += "\n";

    // Line 4, side bars; the diameter is truncated (in float, so 0.01 gives 20).
    if (const int32_t count = resolveRebarCount_Twist(); count != 0) {
        const int32_t grade = resolveRebarIntensity_Twist();
        const float twoR = resolveRebarRadius_Twist() * 2000.0f;
        out += grade == 4 ? kRed : kBlack;
        out += std::string(resolveIsTwistMatchTwist() != 0 ? "N" : "G") + num(count) + rebarGradeSymbolCad(grade) +
               num(int64_t(std::trunc(twoR)));
        out += "\n";
    }

    // Line 5, elevation offset.
    if (const float offset = resolveOffset_y(); offset != 0.0f) {
        // The longest finite float needs a sign, 39 digits, the point and three decimals, 44
        // characters, so 48 are enough. to_chars adds no terminating zero, hence the string is
        // built up to r.ptr. It writes the minus itself; only the plus is added by hand.
        char buffer[48];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, double(offset), std::chars_format::fixed, 3);
        out += kBlack + "(" + (offset > 0 ? "+" : "") + std::string(buffer, r.ptr) + ")";
    }
    return out;
}

namespace {

// A quarter turn about X takes the text's up direction from +Y to -Z, so it lies flat and reads
// from above.
const VORN::Quaternion kFlat(VORN::Radian(float(-M_PI / 2)), VORN::Vector3::UNIT_X);
const VORN::ColourValue kPurple(0.7804f, 0.3529f, 0.8784f, 1.0f);

VORN::ColourValue labelColour()
{
    const std::array<float, 3> c = sharedLabelColour(0);
    return VORN::ColourValue(c[0], c[1], c[2], 1.0f);
}

// Unchanged text is not set again, so the setter and the change handling behind it run just for
// real differences.
void setText(TextElement& e, const std::string& text)
{
    if (e.text.asUTF8() != text)
        e.setTextUtf8(text.c_str());
}

// Elements are created hidden by ensureLabelElements; for those styled here, this is the step that
// shows them.
void style(TextElement& e, float size, const VORN::ColourValue& background, const VORN::ColourValue& frame)
{
    if (e.fontSize != size)
        e.setFontSize(size);
    e.setTextColour(labelColour());
    e.setBackgroundColour(background);
    e.setFrameColour(frame);
    e.setShowBackground(true);
    e.setOrientation(kFlat);
    if (!e.visible)
        e.setVisible(true);
}

}  // namespace

void Beam2::ensureLabelBatch()
{
    if (!labelSet) {
        labelSet = TextBatch::create();
        labelSet->setLayerIndex(25);
        // Only the bits inside this mask are replaced by the label's own bit; the bits outside it
        // keep their values.
        constexpr uint32_t kUserBits = VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS;
        for (DynamicRenderable* r : {labelSet->textRenderable(), labelSet->frameRenderable(), labelSet->cursorRenderable()})
            if (r)
                r->setVisibilityFlags((r->getVisibilityFlags() & ~kUserBits) | (0x1000000u & kUserBits));
        labelAttachPending = 1;
    }
    // Scene attachment belongs to the application thread: the collision update calls this.
    if (labelAttachPending && sceneNode() && labelSet->attachToNode(sceneNode()))
        labelAttachPending = 0;
}

// Elements are addressed by position: 0 and 1 the name lines, 2 and 3 the ends, 4 the notation, 5
// the size, 6 onwards the built-ins. updateLabels relies on this order. The list is only extended
// here, so it can be longer than the built-ins need.
void Beam2::ensureLabelElements()
{
    // A batch made here is only marked for attachment; ensureLabelBatch does the attaching.
    if (!labelSet) {
        labelSet = TextBatch::create();
        labelSet->setLayerIndex(25);
        labelAttachPending = 1;
    }
    const size_t wanted = 6 + builtIns.size();
    while (labelSet->elementCount() < wanted) {
        std::shared_ptr<TextElement> e = labelSet->addText();
        if (!e)
            break;
        const size_t index = labelSet->elementCount() - 1;
        e->setOrientation(kFlat);
        e->setVisible(false);
        if (index == 0)
            bindNameLabelHandlers(*this, *labelSet, *e);
        else if (index == 1)
            bindSecondLineHandler(*this, *labelSet, *e);
    }
    // The elements after the six info texts name the built-ins: rebound on every call, as the
    // element of a built-in follows its place in the list.
    const std::vector<std::shared_ptr<TextElement>> elements = labelSet->snapshot();
    // The handlers hold the beam weakly, because the beam holds the batch that holds them; a
    // strong pointer would form a cycle. Once the beam is gone they do nothing.
    const std::weak_ptr<BaseObject> weak = weak_from_this();
    for (size_t i = 6; i < elements.size(); ++i) {
        TextElement* label = elements[i].get();
        const int item = int(i - 6);
        // Old handlers go first, otherwise each refresh would add another pair and one edit would
        // be handled several times.
        labelSet->removeSponsor(label);
        labelSet->addHandler(label, kEventTextChanged, makeEvent(kEventTextChanged, [weak, label, item]() {
                                 if (auto beam = std::static_pointer_cast<Beam2>(weak.lock()))
                                     beam->onBuiltInLabelEdited(item, *label);
                             }));
        labelSet->addHandler(label, kEventEditStarted, makeEvent(kEventEditStarted, [weak, label, item]() {
                                 if (auto beam = std::static_pointer_cast<Beam2>(weak.lock()))
                                     beam->onBuiltInLabelHovered(item, *label);
                             }));
    }
}

// updateLabels sets labelEditGuard while it writes, so its own text changes are not taken for user
// input. A known built-in name is applied; other text just brings up the list of names matching
// it.
void Beam2::onBuiltInLabelEdited(int index, TextElement& label)
{
    if (labelEditGuard || renamingBuiltIn)
        return;
    const std::string text = label.text.asUTF8();
    if (getBeamBuildInProperty(text)) {
        onBuiltInNameEdited(index, text);
        return;
    }
    label.showOptionList(validateBuiltInNameInput(text));
}

// Bound to the start of editing, not to the pointer passing over. The range check matters because
// label elements can outnumber the built-ins.
void Beam2::onBuiltInLabelHovered(int index, TextElement& label)
{
    if (labelEditGuard || index < 0 || size_t(index) >= builtIns.size() || !builtIns[size_t(index)])
        return;
    // The names a replacement may take, the item's own first.
    std::vector<std::string> options = validateBuiltInNameInput("");
    const std::string& own = builtIns[size_t(index)]->name;
    // Removed before being put in front, so the name is not listed twice: A, B, C with own name B
    // becomes B, A, C.
    std::erase(options, own);
    options.insert(options.begin(), own);
    label.showOptionList(options);
}

// installOrder[0] is packed: the number sits from bit 2 upwards and bit 0 is the conflict flag
// read by updateLabels. A value of 21 gives number 5 with the flag set; with installOrder[1] = 3
// the start label reads 5, then 3 in brackets.
std::string Beam2::endLabelText(bool atStart) const
{
    return std::to_string(installOrder[0] >> 2) + "  (" + std::to_string(atStart ? installOrder[1] : installOrder[2]) +
           ")";
}

// Without a drawing setting only the weight line is returned, so the notation is built when there
// are drawing values to fall back on. A weight of 2350 reads (W=2.350t).
std::string Beam2::notationLabelText()
{
    const auto drawing = findDrawingSetting();
    std::string out;
    if (drawing)
        out += drawing->name;
    char weight[48];
    const auto r = std::to_chars(weight, weight + sizeof weight, double(getWeight()) * 0.001,
                                 std::chars_format::fixed, 3);
    out += "(W=" + std::string(weight, r.ptr) + "t)\n";
    if (drawing)
        out += sceneGradeSymbols(buildNotationText(true)) + "\n";
    return out;
}

// Without a search result or drawing setting the colours stay as they are.
void Beam2::updateWarningColour()
{
    if (!getSearchResult() || !findDrawingSetting())
        return;
    bool warn = lowerLappingBeam != 0;
    if (!warn && liftingRings) {
        // A lifting ring reaching below the beam bottom.
        float lowest = height;
        // Heights are measured from the beam bottom at y = 0. Starting from the beam height means
        // an empty bar list gives no warning; a vertex at 0.02 with a bar offset of -0.05 lands at
        // -0.03 and does.
        for (const auto& bar : liftingRings->copyRebarList(false)) {
            const SingleLineList& lines = bar->shape.lines.empty() ? bar->baseLines : bar->shape.lines;
            for (const SingleLine& line : lines)
                for (const auto& v : line.vertices)
                    lowest = std::min(lowest, v.y + bar->offset.y);
        }
        warn = lowest < 0.0f;
    }
    if (warn) {
        customColour = {1.0f, 0.51f, 0.0f};
        updateColours();
        if (hasChildren())
            for (const auto& child : getChildren())
                child->setCustomColour(customColour);
        colourFlags |= 0x1;
    } else {
        colourFlags &= ~0x1u;
    }
    // Runs after bit 0 of colourFlags has been settled in either branch, so it has to stay last.
    updateColours();
}

// Places the name lines first, then derives the end, notation and size labels from their
// positions. An early return in the first check leaves labelDirty set, so a later call tries
// again.
void Beam2::updateLabels()
{
    if (!labelDirty || getOwner().expired() || !sceneNode() || isRenderDataDirty())
        return;
    labelDirty = 0;
    updateWarningColour();
    if (!isPrecast() || !bodyMesh || (number == -1 && name.empty())) {
        if (labelSet)
            labelSet->clear();
        return;
    }
    // Every exit from here on must clear the guard, or later edits by the user would be ignored.
    labelEditGuard = 1;
    ensureLabelElements();
    const std::vector<std::shared_ptr<TextElement>> e = labelSet->snapshot();
    if (e.size() < 6) {
        labelEditGuard = 0;
        return;
    }
    SingleLine rect;
    // The beam's outline in its own frame, centred on the origin: length 6 and width 0.3 give
    // corners at x = ±3, z = ±0.15.
    for (const auto& [x, z] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}})
        rect.vertices.push_back(SingleLine::Vertex(VORN::Vector3(x * length / 2, 0, z * width / 2)));
    rect.closed = true;
    VORN::Vector3 anchor = VORN::Vector3::ZERO;
    bool rotated = false;
    VORN::Quaternion frame = VORN::Quaternion::IDENTITY, turn = VORN::Quaternion::IDENTITY;
    // Must come before the other labels: anchor and turn are used for the end labels, and the
    // positions of e[0] and e[1] for the rest.
    placeTextLabel(*this, *e[0], e[1].get(), 0.07f, rect, anchor, rotated, frame, turn, true);
    labelSet->setOrientation(frame);

    const bool conflict = installOrder[0] & 1;
    const VORN::ColourValue endBackground = conflict ? kPurple : VORN::ColourValue(0.3451f, 0.7176f, 0.8392f, 1.0f);
    const VORN::Vector3 endAt = anchor + turn * VORN::Vector3(0, 0.084f, 0);
    for (int i = 0; i < 2; ++i) {
        TextElement& label = *e[size_t(2 + i)];
        style(label, 0.055f, endBackground, VORN::ColourValue(0.2588f, 0.5216f, 0.2275f, 1.0f));
        // The second end label mirrors the first in x. Which of them shows the start is decided by
        // the sign of x, not by the index, so the texts stay at the right ends when the anchor
        // lies on the positive side.
        const VORN::Vector3 at = i == 0 ? endAt : VORN::Vector3(-endAt.x, endAt.y, endAt.z);
        if (label.position.distance(at) > 0.001f)
            label.setPosition(at);
        if (i == 1)
            label.setAlignment(2, label.vAlign);
        setText(label, endLabelText(at.x < 0));
    }

    TextElement& notation = *e[4];
    style(notation, 0.049f, conflict ? kPurple : VORN::ColourValue(0.5373f, 0.7451f, 0.6980f, 0.5f),
          VORN::ColourValue(0.0078f, 0.1490f, 0.9294f, 1.0f));
    // The notation hangs under the lowest name line in use, measured along that line's own up axis
    // so that it follows a turned label.
    const TextElement& above = e[1]->visible ? *e[1] : *e[0];
    const VORN::Vector3 below = above.position + above.orientation * VORN::Vector3(0, -0.105f, 0);
    if (notation.position.distance(below) > 0.001f)
        notation.setPosition(below);
    setText(notation, notationLabelText());

    TextElement& size = *e[5];
    style(size, 0.06f, VORN::ColourValue(1, 1, 1, 0), VORN::ColourValue(1, 1, 1, 0));
    setText(size, std::to_string(std::lround(double(length) * 1000.0)) + "*" +
                      std::to_string(std::lround(double(width) * 1000.0)));
    // Depends on the width of the finished name text, so it cannot move ahead of placeTextLabel.
    const VORN::Vector3 beside =
        e[0]->position + e[0]->orientation * VORN::Vector3(e[0]->contentWidth() + 0.105f, -0.035f, 0);
    if (size.position.distance(beside) > 0.001f)
        size.setPosition(beside);
    labelEditGuard = 0;
}

std::string Beam2::sceneGradeSymbols(const std::string& text)
{
    // The qualifier is needed: without it the name would resolve to this member, which would call
    // itself without end.
    return zel::sceneGradeSymbols(text);
}

}  // namespace zel
