// The panel's texts in the 3D view: the name label with its companions, the parameter label
// (weight, thicknesses, bottom bars, truss type) and one label element per box or sleeve
// opening, all held by the panel's label batch.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "floor/NameLabelElements.h"
#include "floor/ObjectNames.h"
#include "foundation/RebarGrades.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "render/TextElement.h"
#include "render/overlay/OverlayEvents.h"
#include "render/overlay/LabelColours.h"
#include "render/overlay/TextBatch.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "slab/subPlateBarSteps.h"

namespace zel {

namespace {

// updateLabels drives the work: it checks that the panel is ready, has ensureLabelElements grow
// the batch, then places and styles the elements. Elements are known by index alone: 0 name, 1
// second line, 2 check marker, 3 parameter summary, 4 panel size, 5 kept hidden, and from 6 on the
// openings, boxes before sleeves, so the order of creation must not change. parameterLabelText
// gathers weight and extents and hands them to slabParameterLabelText, which builds the summary
// from its arguments. labelUpdateGuard is 1 while the elements are rewritten, and both ways out
// after that set it back to 0.
const VORN::Quaternion kPanelLabelFlat(VORN::Radian(float(-M_PI / 2)), VORN::Vector3::UNIT_X);

// Rounding to the nearest millimetre matters because values such as 0.06f are not exact in binary;
// cutting off the fraction could print 59 instead of 60.
std::string panelLabelMm(float metres) { return std::to_string(std::lround(double(metres) * 1000.0)); }

void setPanelLabelText(TextElement& e, const std::string& text)
{
    if (e.text.asUTF8() != text)
        e.setTextUtf8(text.c_str());
}

// Number of box (kind 3) and sleeve (kind 4) openings of the outline.
std::pair<size_t, size_t> countPanelOpeningLabels(const MultiLine& outline)
{
    size_t boxes = 0, sleeves = 0;
    for (size_t j = 1; j < outline.lines.size(); ++j) {
        if (outline.lines[j].kind == 3)
            ++boxes;
        else if (outline.lines[j].kind == 4)
            ++sleeves;
    }
    return {boxes, sleeves};
}

// The second colour of a name label framed for region bars.
const VORN::ColourValue kRegionBarFrameColour(1.0701101f, 0.6221570f, 1.0390022f, 1.0f);

}  // namespace

// One bar that is not a hoop and has at least one shape line is enough; updateLabels frames the
// name label on this answer.
bool subPlate::hasRegionBars() const
{
    if (!regionBars)
        return false;
    for (const auto& bar : regionBars->copyRebarList(true))
        if (bar && bar->kindFlag != RebarKind::Hoop && !bar->shape.lines.empty())
            return true;
    return false;
}

// updateLabels picks a row by groupIndex modulo 20, so groups 3 and 23 share a colour; that
// arithmetic relies on there being exactly 20 rows.
const std::array<std::array<uint8_t, 3>, 20>& panelLabelPalette()
{
    static const std::array<std::array<uint8_t, 3>, 20> palette{{
        {137, 190, 178}, {137, 190, 46}, {222, 164, 34}, {205, 114, 50}, {27, 49, 144},
        {27, 183, 144},  {200, 21, 30},  {131, 130, 194}, {38, 188, 213}, {255, 241, 47},
        {85, 246, 119},  {50, 50, 50},   {244, 90, 82},  {244, 13, 100}, {96, 129, 168},
        {250, 94, 222},  {176, 201, 244}, {43, 19, 180}, {255, 36, 23},  {52, 152, 255},
    }};
    return palette;
}

std::string slabParameterLabelText(const plateSetting& s, float weightKg, bool nonStandardWidth, float extentX,
                                   float extentZ)
{
    char weight[48];
    // to_chars ignores the locale, so 1250 kg gives 1.250 everywhere. The largest float needs 36
    // digits before the point, which fits in the 48 characters. No terminator is written, hence
    // the string built up to r.ptr.
    const auto r = std::to_chars(weight, weight + sizeof weight, double(weightKg) / 1000.0, std::chars_format::fixed, 3);
    std::string out = "W=" + std::string(weight, r.ptr) + "t\n";
    out += panelLabelMm(s.panelThickness) + "+" + panelLabelMm(s.toppingThickness) + "\n";
    const std::string g = rebarGradeSymbolCad(s.steelGradeIndex);
    if (s.slabType == 2) {
        // This form ends here: the plan size takes the place of the bar lines, with no newline
        // after it.
        if (nonStandardWidth)
            return out + panelLabelMm(extentX) + " X " + panelLabelMm(extentZ);
        out += g + panelLabelMm(s.tcBarDiameterX) + "@" + panelLabelMm(s.tcBarSpacingX) + "\n";
        out += g + panelLabelMm(s.tcBarDiameterZ) + "@" + panelLabelMm(s.tcBarSpacingZ) + "\n";
        return out;
    }
    const auto barLine = [&](float d, float d2, float spacing) {
        std::string line = g + panelLabelMm(d);
        // A second diameter is written when it is not zero and differs by more than 0.1 mm: 0.008
        // and 0.010 at 0.2 give 8/10@200, two equal ones give 8@200.
        if (d2 != 0.0f && std::fabs(d2 - d) > 0.0001f)
            line += "/" + panelLabelMm(d2);
        return line + "@" + panelLabelMm(spacing) + "\n";
    };
    out += barLine(s.bottomBarDiameterX, s.bottomBarDiameterX2, s.bottomBarSpacingX);
    out += barLine(s.bottomBarDiameterZ, s.bottomBarDiameterZ2, s.bottomBarSpacingZ);
    // Slab type 0 alone names its truss, and a specification name wins over the name found by type
    // index.
    if (s.slabType == 0)
        out += s.trussSpecName.empty() ? trussGirderTypeName(s.trussTypeIndex) : s.trussSpecName;
    return out;
}

std::string subPlate::parameterLabelText()
{
    const std::shared_ptr<plateSetting> s = effectivePlateSetting();
    if (!s)
        return {};
    // The extents over the plain outline lines (kind 0).
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    bool any = false;
    for (const SingleLine& line : baseOutline.lines) {
        if (line.kind != 0)
            continue;
        for (const auto& vertex : line.vertices) {
            const VORN::Vector3 v = vertex.position();
            // The first vertex seeds all four bounds. Starting from zero would stretch them to the
            // origin: vertices from x 2 to 5 would measure 5 instead of 3.
            minX = any ? std::min(minX, v.x) : v.x;
            maxX = any ? std::max(maxX, v.x) : v.x;
            minZ = any ? std::min(minZ, v.z) : v.z;
            maxZ = any ? std::max(maxZ, v.z) : v.z;
            any = true;
        }
    }
    return slabParameterLabelText(*s, getWeight(), s->slabType == 2 && isNonStandardWidth(), maxX - minX,
                                  maxZ - minZ);
}

// Grows the batch and does not shrink it; elements beyond the wanted number are left untouched
// here.
void subPlate::ensureLabelElements()
{
    if (!labelBatch)
        return;
    const auto [boxes, sleeves] = countPanelOpeningLabels(baseOutline);
    // With 2 boxes and 1 sleeve this is 9: elements 6 and 7 are box labels and 8 is the sleeve
    // label.
    const size_t wanted = 6 + boxes + sleeves;
    while (labelBatch->elementCount() < wanted) {
        std::shared_ptr<TextElement> e = labelBatch->addText();
        // Growth stops on a failure, which is why updateLabels checks for six elements before
        // indexing them.
        if (!e)
            break;
        // The new element is taken to be the last one, and its index decides its role. The first
        // three get their handlers here, once, at creation.
        const size_t index = labelBatch->elementCount() - 1;
        e->setOrientation(kPanelLabelFlat);
        e->setVisible(false);
        if (index == 0)
            bindNameLabelHandlers(*this, *labelBatch, *e);
        else if (index == 1)
            bindSecondLineHandler(*this, *labelBatch, *e);
        else if (index == 2)
            bindCheckMarkerHandlers(*this, *labelBatch, *e);
    }
    // The opening labels follow the outline order, boxes first: the split between box and
    // sleeve labels moves with every added or removed opening, so their handlers are rebound.
    const std::weak_ptr<BaseObject> weak = weak_from_this();
    const std::vector<std::shared_ptr<TextElement>> elements = labelBatch->snapshot();
    for (size_t i = 6; i < elements.size() && i < wanted; ++i) {
        TextElement* label = elements[i].get();
        // This runs with each label update, so the earlier handlers come off before new ones go
        // on.
        labelBatch->removeSponsor(label);
        const bool box = i < 6 + boxes;
        // The handlers hold the panel weakly: they do not keep it alive and do nothing once it is
        // gone, while the locked pointer keeps it alive during a call.
        const auto panelOf = [weak] { return std::static_pointer_cast<subPlate>(weak.lock()); };
        labelBatch->addHandler(label, kEventEditCommitted, makeEvent(kEventEditCommitted, [panelOf, label, box] {
                                   if (const std::shared_ptr<subPlate> self = panelOf())
                                       box ? self->onBoxLabelCommitted(label) : self->onSleeveLabelCommitted(label);
                               }));
        for (const auto& [event, started] : {std::pair{kEventTextChanged, false}, std::pair{kEventEditStarted, true}})
            labelBatch->addHandler(label, event, makeEvent(event, [panelOf, label, box, started = started] {
                                       if (const std::shared_ptr<subPlate> self = panelOf())
                                           box ? self->onBoxLabelTyped(label, started)
                                               : self->onSleeveLabelTyped(label, started);
                                   }));
    }
}

void subPlate::placeLabelBatch()
{
    const std::shared_ptr<plateSetting> s = effectivePlateSetting();
    if (!labelBatch || !sceneNode() || !labelBatch->attachToNode(sceneNode()) || !s)
        return;
    // The labels lie 10 mm below the full slab's top: 0.06 and 0.07 give a height of 0.12.
    labelBatch->setPosition(VORN::Vector3(0, s->panelThickness + s->toppingThickness - 0.01f, 0));
}

void subPlate::updateLabels()
{
    traceStep(*this, "updateLabels");
    // The early exits down to the group check leave regenerateRequested as it was, so a request
    // that comes too soon stays pending for a later call.
    if (!regenerateRequested || (number == -1 && name.empty()) || steps.barEndRelayoutPending || !labelBatch ||
        !sceneNode())
        return;
    const std::shared_ptr<BaseObject> owner = getOwner().lock();
    if (!owner || owner->getOwner().expired())
        return;
    const std::shared_ptr<plateSetting> s = effectivePlateSetting();
    if (!s)
        return;
    if (s->groupIndex == -1) {
        // The labels wait for the regrouping of equal settings.
        if (ObjectManager* manager = ObjectManager::getSingletonPtr())
            manager->regroupFloorsPending = 1;
        return;
    }
    // From here on the request counts as served, even if the check below finds too few elements.
    regenerateRequested = 0;
    labelUpdateGuard = 1;
    ensureLabelElements();
    const std::vector<std::shared_ptr<TextElement>> e = labelBatch->snapshot();
    if (e.size() < 6 || baseOutline.lines.empty()) {
        labelUpdateGuard = 0;
        return;
    }
    const SingleLine& edge = baseOutline.lines[0];
    VORN::Vector3 anchor = VORN::Vector3::ZERO;
    bool rotated = false;
    VORN::Quaternion frame = VORN::Quaternion::IDENTITY, turn = VORN::Quaternion::IDENTITY;
    // anchor, rotated, frame and turn receive the result: frame orients the whole batch, the
    // others place the size text and the summary.
    placeLabelWithCheckMarker(*this, *e[0], *e[2], e[1].get(), 0.13f, edge, anchor, rotated, frame, turn);
    labelBatch->setOrientation(frame);

    // A panel holding region bars shows its name label framed.
    TextElement& nameLabel = *e[0];
    if (hasRegionBars()) {
        nameLabel.setFramed(true);
        nameLabel.setBackgroundColour(kRegionBarFrameColour);
    } else if (nameLabel.framed) {
        nameLabel.setFramed(false);
    }

    // The panel's size, in line with the name label beyond its hint marker.
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    for (size_t k = 0; k < edge.vertices.size(); ++k) {
        const VORN::Vector3 v = edge.vertices[k].position();
        // Vertex 0 seeds the bounds. Unlike parameterLabelText, this measures the outer edge
        // alone.
        minX = k ? std::min(minX, v.x) : v.x;
        maxX = k ? std::max(maxX, v.x) : v.x;
        minZ = k ? std::min(minZ, v.z) : v.z;
        maxZ = k ? std::max(maxZ, v.z) : v.z;
    }
    TextElement& sizeText = *e[4];
    placeDimensionText(sizeText, 0.25f, maxX - minX, maxZ - minZ, rotated, turn);
    // The layout must be current before contentWidth is read, or the size text would follow the
    // width of an earlier name. A name 0.4 wide puts the size 0.9225 along X from the name label.
    nameLabel.updateLayout();
    const VORN::Vector3 sizeAt =
        nameLabel.position + VORN::Vector3(nameLabel.contentWidth() + 0.13f + 3 * 0.75f * 0.13f + 0.1f, 0, 0);
    if (sizeText.position.distance(sizeAt) > 0.001f)
        sizeText.setPosition(sizeAt);

    TextElement& parameters = *e[3];
    const float h = s->slabType == 2 ? 0.0741f : 0.1235f;
    if (parameters.fontSize != h)
        parameters.setFontSize(h);
    parameters.setSize(5.0f, h);
    parameters.setHAlign(0);
    parameters.setVAlign(0);
    parameters.setLineAlign(0);
    parameters.setFrameWidth(0.002f);
    parameters.setContentMargin(0.01f);
    parameters.setSpaceMode(1);
    // The summary is read only: it takes no pointer.
    parameters.setEnabled(false);
    const std::array<float, 3> shared = sharedLabelColour(0);
    parameters.setTextColour(VORN::ColourValue(shared[0], shared[1], shared[2], 1.0f));
    // The second modulo keeps negative groups in range: -3 gives 17, and 23 gives 3.
    const auto& c = panelLabelPalette()[size_t(((s->groupIndex % 20) + 20) % 20)];
    parameters.setBackgroundColour(VORN::ColourValue(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 0.5f));
    parameters.setFrameColour(VORN::ColourValue(2 / 255.0f, 38 / 255.0f, 237 / 255.0f, 1.0f));
    parameters.setShowBackground(true);
    parameters.setOrientation(kPanelLabelFlat);
    const VORN::Vector3 at = anchor + VORN::Vector3(0, 0, 0.156f);
    if (parameters.position.distance(at) > 0.001f)
        parameters.setPosition(at);
    if (!parameters.visible)
        parameters.setVisible(true);
    setPanelLabelText(parameters, parameterLabelText());
    // Element 5 shows nothing but keeps its index, so that the opening labels start at 6.
    if (e[5]->visible)
        e[5]->setVisible(false);
    labelUpdateGuard = 0;
}

}  // namespace zel
