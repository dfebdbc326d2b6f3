/*
 * Builds one constant layout table for each member kind 0 to 4 and applies the layout editor's row
 * boxes to a sheet. The views, options and link groups refer to each other by view index, which is
 * the position in the views list, so inserting or moving a view means renumbering the other lists
 * of that table. The tables are reached through of(); visibility() then turns a switch array into
 * shown or hidden frames. The scale edits read their text first, record the old state, store the
 * new scale and pass the resized view through applyViewFrame, so that linked views follow. The
 * caller's undo group is handed through each of these steps.
 */
#include "dialogs/SheetKindTable.h"

#include <cstdlib>

#include "layout/LayoutSet_SubPlate.h"
#include "layout/LayoutSet_SubStair.h"
#include "layout/LayoutSet_WallOutFrame.h"
#include "layout/LinkedExtents.h"
#include "layout/SheetElementLists.h"

namespace zel {

namespace {

using H = SheetKindTable::Handles;
using layoutsheet::ViewLinkGroup;

// A group whose members all take the new width and height by the generic rules.
ViewLinkGroup sameSize(std::vector<int> views)
{
    // The list is copied and not moved here, because the lambda below needs its own copy to walk
    // when the group is resized.
    ViewLinkGroup group{views, nullptr};
    group.resize = [views](LayoutSet_Base& set, float width, float height) {
        for (int v : views) {
            // The negative test comes first: cast to size_t, -1 would become a huge number.
            // Indexes beyond the set's draw areas are passed over, so a set with fewer areas is
            // still resized as far as it goes.
            if (v < 0 || static_cast<size_t>(v) >= set.drawAreas.size())
                continue;
            setLengthRule(set.drawAreas[static_cast<size_t>(v)], width);
            setWidthRule(set.drawAreas[static_cast<size_t>(v)], height);
        }
    };
    return group;
}

// A group resized through a setter of its layout kind; sets of another kind are left alone.
template <class Set>
ViewLinkGroup kindGroup(std::vector<int> views, float (Set::*byWidth)(float), float (Set::*byHeight)(float))
{
    ViewLinkGroup group{std::move(views), nullptr};
    group.resize = [byWidth, byHeight](LayoutSet_Base& set, float width, float height) {
        auto* kind = dynamic_cast<Set*>(&set);
        if (!kind)
            return;
        // A null setter leaves that dimension alone. This lets one group drive the width and
        // another the height of overlapping view lists.
        if (byWidth)
            (kind->*byWidth)(width);
        if (byHeight)
            (kind->*byHeight)(height);
    };
    return group;
}

SheetKindTable slabPanelTable()
{
    SheetKindTable t;
    t.kind = 0;
    t.viewCount = 8;
    t.tableViewIndex = t.tableTextView = 5;
    t.axonometricView = 6;
    t.serviceView = 7;
    t.kindPanel = "PlateTotalSetting";
    t.foldTitle = "板布局";
    // The order gives the view indexes used below: the parameter table is entry 5, the axonometric
    // view entry 6 and the water/electric view entry 7, matching the three fields set above.
    t.views = {{"板模板图", H::All},   {"板配筋图", H::All},   {"1-1剖面图", H::WidthOnly}, {"2-2剖面图", H::HeightOnly},
               {"位置示意图", H::All}, {"底板参数表", H::WidthOnly}, {"轴测图", H::All}, {"水电预埋图", H::All}};
    // Each option is {views, text frames}, in the order of the kind's switch bytes. The first six
    // all govern view 5, so the table shows while at least one of them is on. Views 0 to 3 appear
    // in no option and keep their visibility.
    t.options = {{{5}, {}}, {{5}, {}}, {{5}, {}}, {{5}, {}}, {{5}, {}}, {{5}, {}}, {{4}, {}},
                 {{}, {0}}, {{}, {1}}, {{}, {2}}, {{6}, {}}, {{7}, {}}, {{}, {3}}};
    t.links.tableViews = {5};
    // Views 0 and 1 belong to both groups: a new width goes to 0, 1 and section 2, a new height to
    // 0, 1 and section 3. That fits the handles above, where view 2 can change only its width and
    // view 3 only its height.
    t.links.groups = {kindGroup<LayoutSet_SubPlate>({0, 1, 2}, &LayoutSet_SubPlate::setPlanLength, nullptr),
                      kindGroup<LayoutSet_SubPlate>({0, 1, 3}, nullptr, &LayoutSet_SubPlate::setPlanWidth)};
    return t;
}

SheetKindTable beamTable()
{
    SheetKindTable t;
    t.kind = 1;
    t.viewCount = 11;
    t.tableViewIndex = t.tableTextView = 8;
    t.axonometricView = 10;
    t.kindPanel = "BeamTotalSetting";
    t.foldTitle = "梁布局";
    t.views = {{"正视图", H::All},   {"正视配筋图", H::All},    {"俯视图", H::All}, {"左视图", H::All},
               {"右视图", H::All},   {"横向剖面", H::All},      {"纵向剖面", H::All}, {"图例", H::All},
               {"梁参数表", H::WidthOnly}, {"定位图", H::All}, {"轴测图", H::All}};
    t.options = {{{8}, {}}, {{8}, {}}, {{8}, {}}, {{9}, {}}, {{}, {0}},
                 {{}, {1}}, {{}, {2}}, {{10}, {}}, {{}, {3}}};
    t.links.tableViews = {8};
    // These groups use the generic rules, so unlike the slab's they pass both the width and the
    // height to each member.
    t.links.groups = {sameSize({0, 1, 2}), sameSize({3, 4})};
    return t;
}

SheetKindTable columnTable()
{
    SheetKindTable t;
    t.kind = 2;
    t.viewCount = 17;
    t.tableViewIndex = t.tableTextView = 16;
    t.axonometricView = 13;
    t.kindPanel = "ColumnTotalSetting";
    t.foldTitle = "柱布局";
    t.views = {{"B面(下)立面", H::All}, {"俯视图", H::All},   {"仰视图", H::All},      {"1-1剖面", H::All},
               {"2-2剖面", H::All},     {"箍筋详图", H::All}, {"箍筋详图(套筒)", H::All}, {"柱详图", H::All},
               {"B面(上)立面", H::All}, {"H面(左)立面", H::All}, {"H面(右)立面", H::All}, {"3-3剖面", H::All},
               {"4-4剖面", H::All},     {"轴测图", H::All},   {"定位图", H::All},      {"图例", H::All},
               {"柱参数表", H::WidthOnly}};
    t.options = {{{16}, {}}, {{16}, {}}, {{16}, {}}, {{13}, {}}, {{14}, {}},
                 {{}, {0}},  {{}, {1}},  {{}, {2}},  {{}, {3}}};
    t.links.tableViews = {16};
    // The order inside a group need not follow the view indexes. The axonometric view 13 and the
    // parameter table 16 are in no group and keep their own size.
    t.links.groups = {sameSize({1, 2, 3, 4}), sameSize({5, 6, 7}), sameSize({9, 0, 10, 8, 11, 12})};
    t.links.selfViews = {14, 15};
    return t;
}

SheetKindTable wallTable()
{
    using W = LayoutSet_WallOutFrame;
    SheetKindTable t;
    t.kind = 3;
    t.viewCount = 23;
    // The wall has two tables, view 10 and view 22. This field names the first, while the text
    // height label sits in the frame of the second, so the two fields differ here.
    t.tableViewIndex = 10;
    t.tableTextView = 22;
    t.axonometricView = 9;
    t.kindPanel = "WallTotalSetting";
    t.foldTitle = "墙布局";
    t.views = {{"主视图", H::All},      {"左视图", H::All},     {"俯视图", H::All},     {"仰视图", H::All},
               {"右视图", H::All},      {"剖视图", H::All},     {"背视图", H::All},     {"保温连接件布置图", H::All},
               {"定位图", H::All},      {"轴测图", H::All},     {"埋件明细表", H::WidthOnly}, {"图例", H::Fixed},
               {"(图名)", H::All},      {"(比例)", H::All},     {"(图纸编号)", H::All}, {"(模具号)", H::All},
               {"主视配筋图", H::All},  {"大剖面_x", H::All},   {"小剖面_x", H::All},   {"大剖面_y", H::All},
               {"小剖面_y", H::All},    {"外页配筋图", H::All}, {"配筋表", H::WidthOnly}};
    // Options 3 to 5 each govern a view and a text frame together: switching option 3 shows or
    // hides view 12 and text frame 0 in one go.
    t.options = {{{10}, {}}, {{8}, {}}, {{22}, {}}, {{12}, {0}}, {{13}, {1}}, {{14}, {2}}, {{9}, {}}, {{}, {3}}};
    t.links.tableViews = {10, 22};
    // The first two groups tie the views 0 to 7 and the last two the views 16 to 21. Views such as
    // 0 and 16 are in a length group and a height group, so resizing one of them in both
    // directions reaches both sets of partners.
    t.links.groups = {kindGroup<W>({0, 2, 3, 6, 7}, &W::setFrontViewLength, nullptr),
                      kindGroup<W>({0, 1, 4, 5, 6, 7}, nullptr, &W::setFrontViewHeight),
                      kindGroup<W>({16, 17, 18, 21}, &W::setOuterViewLength, nullptr),
                      kindGroup<W>({16, 19, 20, 21}, nullptr, &W::setOuterViewHeight)};
    t.links.viewMovesText = {{12, 0}, {13, 1}, {15, 3}};
    t.links.textMovesView = {{12, 0}, {13, 1}, {14, 2}};
    return t;
}

SheetKindTable stairTable()
{
    using S = LayoutSet_SubStair;
    SheetKindTable t;
    t.kind = 4;
    t.viewCount = 14;
    t.tableViewIndex = t.tableTextView = 13;
    t.axonometricView = 12;
    t.kindPanel = "StairTotalSetting";
    t.foldTitle = "楼梯布局";
    t.views = {{"平面图", H::All},  {"平面钢筋布置图", H::All}, {"底面图", H::All},  {"底面钢筋布置图", H::All},
               {"1-1剖面", H::All}, {"2-2剖面", H::All},        {"3-3立面", H::All}, {"4-4剖面", H::All},
               {"5-5剖面", H::All}, {"6-6剖面", H::All},        {"主剖面配筋图（一）", H::All},
               {"主剖面配筋图（二）", H::All}, {"轴测图", H::All}, {"参数表", H::WidthOnly}};
    t.options = {{{13}, {}}, {{13}, {}}, {{13}, {}}, {{}, {0}}, {{}, {1}}, {{}, {2}}, {{}, {3}}};
    t.links.tableViews = {13};
    // Each stair group has a length and a width setter, so a single resize sets both dimensions of
    // the plan, bottom or section views.
    t.links.groups = {kindGroup<S>({0, 1, 6, 10}, &S::setPlanViewLength, &S::setPlanViewWidth),
                      kindGroup<S>({2, 3, 11}, &S::setBottomViewLength, &S::setBottomViewWidth),
                      kindGroup<S>({4, 5, 7, 8, 9}, &S::setSectionLength, &S::setSectionWidth)};
    t.links.selfViews = {12};
    return t;
}

}  // namespace

const SheetKindTable* SheetKindTable::of(int kind)
{
    // Built once, on the first call, and kept until the program ends, so the returned pointer
    // stays valid. The array position must equal the kind of the table standing there, as the code
    // is used directly as the index.
    static const SheetKindTable tables[] = {slabPanelTable(), beamTable(), columnTable(), wallTable(), stairTable()};
    if (kind < 0 || kind > 4)
        return nullptr;
    return &tables[kind];
}

uint8_t* SheetKindTable::switches() const { return sheetSwitchesOfKind(kind); }

std::string SheetKindTable::optionName(size_t index) const
{
    // An index past the end of the name list gives an empty string, so a caller may ask for more
    // names than a kind has.
    auto pick = [index](const auto& names) { return index < names.size() ? names[index].asUTF8() : std::string(); };
    switch (kind) {
    case 0:
        return pick(SlabSheetElementNames);
    case 1:
        return pick(BeamSheetElementNames);
    case 2:
        return pick(ColumnSheetElementNames);
    case 3:
        return pick(WallSheetElementNames);
    default:
        return pick(StairSheetElementNames);
    }
}

SheetKindTable::Visibility SheetKindTable::visibility(const uint8_t* on) const
{
    Visibility v;
    // An empty slot means that no option governs the view. It must stay distinct from false, which
    // hides the view.
    v.views.assign(static_cast<size_t>(viewCount), std::nullopt);
    for (bool& text : v.textFrames)
        text = false;
    bool textGoverned[4] = {};
    for (size_t i = 0; i < options.size(); ++i) {
        const bool shown = on[i] != 0;
        for (int view : options[i].views) {
            auto& slot = v.views[static_cast<size_t>(view)];
            // A view governed by several options is shown when one of them is on. With the slab
            // switches 0 0 1 0 0 0 for view 5 the slot goes false, false, true and then stays
            // true.
            slot = slot.value_or(false) || shown;
        }
        for (int text : options[i].textFrames) {
            textGoverned[text] = true;
            v.textFrames[text] = v.textFrames[text] || shown;
        }
    }
    // A text frame that no option names is shown. The five tables above each govern all four text
    // frames, so this matters for a table that leaves one out.
    for (int text = 0; text < 4; ++text)
        if (!textGoverned[text])
            v.textFrames[text] = true;
    return v;
}

namespace {

// The view rescaled by `factor` about its left and top edges, written back with its links.
void rescaleView(LayoutSet_Base& set, int view, float factor, const layoutsheet::ViewLinks& links, UndoBase*& group)
{
    DrawAreaSet area = set.getDrawArea(view);
    // The top edge has the larger coordinate, so the height is top minus bottom and the bottom
    // moves down as the view grows. With left 0, right 2, top 3, bottom 1 and factor 1.5, right
    // becomes 3 and bottom 0.
    area.rect.right = area.rect.left + (area.rect.right - area.rect.left) * factor;
    area.rect.bottom = area.rect.top - (area.rect.top - area.rect.bottom) * factor;
    layoutsheet::applyViewFrame(set, area, view, links, group);
}

}  // namespace

bool SheetKindTable::applyDrawingScale(LayoutSet_Base& set, const std::string& text)
{
    // An empty box reads as 0, which the set takes as 1; anything else must be a plain number.
    if (!text.empty() && !layoutsheet::viewScaleFromText(text))
        return false;
    set.setScale(text.empty() ? 0.0f : std::strtof(text.c_str(), nullptr));
    // The heights use the scale read back from the set, not the typed number, because setScale may
    // have replaced a 0. A scale of 50 gives a title height of 0.14 and 0.125 for the other three.
    set.titleArea.height = set.scale * 0.0028f;
    set.scaleArea.height = set.scale * 0.0025f;
    set.numberArea.height = set.scale * 0.0025f;
    set.mouldNumberArea.height = set.scale * 0.0025f;
    return true;
}

bool SheetKindTable::applyAxonometricScale(LayoutSet_Base& set, const std::string& text, UndoBase*& group) const
{
    const std::optional<float> value = layoutsheet::viewScaleFromText(text);
    if (!value)
        return false;
    // Kept before the new scale overwrites it, since the frame is resized by the ratio: going from
    // 2 to 3 enlarges the view by 1.5.
    const float old = set.axonometricScale;
    set.recordUndo(group, 1013);
    set.axonometricScale = *value;
    // An old scale of 0 or less gives no usable ratio, so the new scale is stored and the frame
    // keeps its size.
    if (axonometricView >= 0 && old > 0.0f)
        rescaleView(set, axonometricView, *value / old, links, group);
    return true;
}

bool SheetKindTable::applyServiceScale(LayoutSet_Base& set, const std::string& text, UndoBase*& group) const
{
    const std::optional<float> value = layoutsheet::viewScaleFromText(text);
    if (!value)
        return false;
    const float old = set.embedViewScale;
    set.recordUndo(group, 1014);
    set.embedViewScale = *value;
    // Of the tables above only the slab's sets serviceView; for the other kinds the scale is
    // recorded and stored and no frame moves.
    if (serviceView >= 0 && old > 0.0f)
        rescaleView(set, serviceView, *value / old, links, group);
    return true;
}

void SheetKindTable::applyVertical(LayoutSet_Base& set, bool vertical, UndoBase*& group)
{
    // Recorded before the switch and the areas change, so that the record is made from the old
    // arrangement.
    set.recordUndo(group, 1012);
    set.vertical = vertical;
    set.arrangeForOrientation();
}

}  // namespace zel
