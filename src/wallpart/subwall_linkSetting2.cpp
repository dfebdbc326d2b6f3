/*
 * Reads, writes, compares and presets one record of link bar settings. load and save walk the
 * fields in one shared order (eleven floats, a switch, the layout number, the round switch and a
 * tagged extension), so a change to one needs the same change in the other. equals covers those
 * stored fields and leaves dirtyIndex out. applyWallTypeDefaults replaces the eleven floats and
 * touches no switch or count.
 */
#include "wallpart/subwall_linkSetting2.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "wallpart/WallPartRecordIO.h"

namespace zel {

using namespace wallrec;

namespace {
constexpr std::string_view kLinkExtensionTag = "[linkx]";
}

void subwall_linkSetting2::load(Loader& l, int32_t version)
{
    // The list order is the storage order. All eleven are plain floats, so a swapped pair would
    // load without an error into the wrong fields.
    for (float* f : {&verticalRebar_link_Radius, &verticalRebar_link_Spacing, &horizonRebar_link_Radius,
                     &horizonRebar_link_Spacing, &horizonRebar_link_HoleDistance, &horizonRebar_link_BottomDistance,
                     &horizonRebar_link_ExtenLen, &shourdingRebar_link_Radius, &conRebar_link_Radius,
                     &conRebar_link_ExtenLen, &conRebar_link_HoleDistance})
        *f = readF(l);
    createConRebar = readSw(l);
    wallShroudLayout = readI(l);
    // Records below 455 end here. The round switch becomes 0, not the member's initial 1, and
    // verticalRebar_link_Type keeps the value it had before the call.
    if (version < 455) {
        createConRebarRound = 0;
        return;
    }
    createConRebarRound = readSw(l);
    readExtension(l, kLinkExtensionTag, [this](Loader& x) { verticalRebar_link_Type = readI(x); });
}

void subwall_linkSetting2::save(ArchiveWriter& w) const
{
    for (float f : {verticalRebar_link_Radius, verticalRebar_link_Spacing, horizonRebar_link_Radius,
                    horizonRebar_link_Spacing, horizonRebar_link_HoleDistance, horizonRebar_link_BottomDistance,
                    horizonRebar_link_ExtenLen, shourdingRebar_link_Radius, conRebar_link_Radius,
                    conRebar_link_ExtenLen, conRebar_link_HoleDistance})
        w.writeFloat(f);
    w.writeBool(createConRebar);
    w.writeInt(wallShroudLayout);
    w.writeBool(createConRebarRound);
    writeExtension(w, kLinkExtensionTag, [this](ArchiveWriter& x) { x.writeInt(verticalRebar_link_Type); });
}

bool subwall_linkSetting2::equals(const subwall_linkSetting2& o) const
{
    // Both arrays must list the fields in the same order, since the loop pairs them by index.
    const float a[] = {verticalRebar_link_Radius, verticalRebar_link_Spacing, horizonRebar_link_Radius,
                       horizonRebar_link_Spacing, horizonRebar_link_HoleDistance, horizonRebar_link_BottomDistance,
                       horizonRebar_link_ExtenLen, shourdingRebar_link_Radius, conRebar_link_Radius,
                       conRebar_link_ExtenLen, conRebar_link_HoleDistance};
    const float b[] = {o.verticalRebar_link_Radius, o.verticalRebar_link_Spacing, o.horizonRebar_link_Radius,
                       o.horizonRebar_link_Spacing, o.horizonRebar_link_HoleDistance,
                       o.horizonRebar_link_BottomDistance, o.horizonRebar_link_ExtenLen,
                       o.shourdingRebar_link_Radius, o.conRebar_link_Radius, o.conRebar_link_ExtenLen,
                       o.conRebar_link_HoleDistance};
    for (size_t i = 0; i < std::size(a); ++i)
        if (!near(a[i], b[i]))
            return false;
    return createConRebarRound == o.createConRebarRound && createConRebar == o.createConRebar &&
           verticalRebar_link_Type == o.verticalRebar_link_Type && wallShroudLayout == o.wallShroudLayout;
}

void subwall_linkSetting2::applyWallTypeDefaults(int32_t t)
{
    if (t < 0 || t > 2)
        return;
    // Type 1 takes the first value of each pair. Types 0 and 2 share the second, which equals the
    // member's initial value: vertical spacing is 0.15 for type 1, otherwise 0.2.
    const bool cavity = t == 1;
    verticalRebar_link_Radius = 0.004f;
    verticalRebar_link_Spacing = cavity ? 0.15f : 0.2f;
    horizonRebar_link_Radius = 0.004f;
    horizonRebar_link_Spacing = cavity ? 0.15f : 0.13f;
    horizonRebar_link_HoleDistance = cavity ? 0.06f : 0.07f;
    horizonRebar_link_BottomDistance = cavity ? 0.025f : 0.06f;
    horizonRebar_link_ExtenLen = cavity ? 0.4f : 0.15f;
    shourdingRebar_link_Radius = cavity ? 0.004f : 0.003f;
    conRebar_link_Radius = cavity ? 0.006f : 0.005f;
    conRebar_link_ExtenLen = 0.4f;
    conRebar_link_HoleDistance = 0.04f;
}

// The setters pass on just the one field, so marking the bars for a new layout stays with the
// caller.
bool subwall_linkSetting2::setBarRadius(float v) { return setBounded(verticalRebar_link_Radius, v, 0.0f, kMaxRadius); }
bool subwall_linkSetting2::setBandBarRadius(float v)
{
    return setBounded(horizonRebar_link_Radius, v, 0.0f, kMaxRadius);
}
bool subwall_linkSetting2::setCountA(int32_t v) { return setExact(verticalRebar_link_Type, v); }
bool subwall_linkSetting2::setCountB(int32_t v) { return setExact(wallShroudLayout, v); }

}  // namespace zel
