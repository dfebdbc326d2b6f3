// Settings edits of a beam: a new settings record is compared group by group with the present
// one; the undo group keeps what the change touches, the record is copied in and exactly the
// regeneration requests the change needs are raised. Also the switch to another drawing setting
// and the refresh of the members around a beam whose section changed.
#include <cmath>

#include "beam/Beam2.h"
#include "beam/Beam2Edits.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLookups.h"
#include "column/Column2.h"
#include "model/UndoRecords.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

namespace {

bool differ(float a, float b) { return std::fabs(a - b) > 0.0001f; }

}  // namespace

Beam2::SettingChanges Beam2::compareSettings(const beamSetting2& n, const beamSetting2& c)
{
    SettingChanges g;
    auto f = [](std::initializer_list<std::pair<float, float>> pairs) {
        for (const auto& [a, b] : pairs)
            if (differ(a, b))
                return true;
        return false;
    };
    auto i = [](std::initializer_list<std::pair<int64_t, int64_t>> pairs) {
        for (const auto& [a, b] : pairs)
            if (a != b)
                return true;
        return false;
    };
#define P(field) std::pair<float, float>{n.field, c.field}
#define Q(field) std::pair<int64_t, int64_t>{int64_t(n.field), int64_t(c.field)}
    g.section = f({P(mOnsite_Height_Edge), P(mOnsite_Height_Middle), P(mExtension_Into_Support_Length),
                   P(mExtension_Into_Support_Length_right)}) ||
                i({Q(mConcrete_Intensity)});
    // Every hanging-strip value belongs to the shape: the strips are part of the body.
    g.shape = i({Q(mCreateChamfering_Left), Q(mCreateChamfering_Right), Q(mKeyType), Q(NotThrough), Q(mLineSet),
                 Q(mLineLeft), Q(mLineRight), Q(mLineMainRebarNum)}) ||
              f({P(mKeyHole_Depth), P(mKeyHole_EdgeAngle), P(mTopKeyHole_EdgeAngle), P(mBreak_EdgeAngle),
                 P(mKeyHole_Margin_Left), P(mTopKeyHole_Margin_Left), P(mKeyHole_Margin_Top),
                 P(mKeyHole_Margin_Bottom), P(mKeyHole_Space), P(mExpandDistanceAtBrakePoint_bottom),
                 P(EditBoxLapLength), P(EditBoxLapHeight), P(EditBoxEndHeight), P(EditBoxEndLength), P(mWidth),
                 P(mHeight), P(mOffset_y), P(mOnsite_Height_Edge), P(mOnsite_Height_Middle), P(mLineWidth),
                 P(mLineHeight), P(mLineDistributeDiameter), P(mLineDistributeSpan), P(mLineDistributeOffset),
                 P(mLineMainRebarDiameter)});
    g.specialEnds =
        i({Q(UseSpecialEnd), Q(EditBoxEndHoopNum), Q(EditBoxEndURebarNum), Q(EditBoxEndBottomURebarNum),
           Q(EditBoxEndMeshNum)}) ||
        f({P(EditBoxEndLength), P(EditBoxEndHeight), P(EditBoxEndHoopRadius), P(EditBoxEndHoopOffset),
           P(EditBoxEndHoopSpan), P(EditBoxEndBottomHoopRadius), P(EditBoxEndBottomHoopOffset),
           P(EditBoxEndBottomHoopSpan), P(EditBoxEndURebarRadius), P(EditBoxEndURebarSpan),
           P(EditBoxEndBottomURebarRadius), P(EditBoxEndBottomURebarSpan), P(EditBoxEndUHangHangRadius),
           P(EditBoxEndUHangRebarLength), P(EditBoxEndUHangRebarWidth), P(EditBoxEndUHangRebarDistance),
           P(EditBoxEndUHangCenterRebarLength), P(EditBoxEndUHangCenterRebarRadius),
           P(EditBoxEndUHangCenterRebarDistance), P(EditBoxEndSteelRebar1length), P(EditBoxEndSteelRebar1Width),
           P(EditBoxEndSteelRebar1Thick), P(EditBoxEndSteelRebar2length), P(EditBoxEndSteelRebar2Width),
           P(EditBoxEndSteelRebar2Thick), P(EditBoxEndSteelRebar3length), P(EditBoxEndSteelRebar3Width),
           P(EditBoxEndSteelRebar3Thick), P(EditBoxEndSteelRebar3Distance), P(EditBoxEndMeshRadius),
           P(EditBoxEndMeshHeight), P(EditBoxEndMeshSpan), P(EditBoxEndMeshDistance)});
    for (size_t k = 0; k < n.haunches.size(); ++k)
        g.haunch = g.haunch || haunchBlocksDiffer(n.haunches[k], c.haunches[k]);
    g.breaks = i({Q(mCreateAngleEdgeAtBreak)}) || f({P(mExpandDistanceAtBrakePoint)});
    g.sideBreaks = i({Q(mAutoTwistExtLength_AtBrake), Q(mTwistIngoreBreak)}) || f({P(mRebarTwistExtLength_AtBrake)});
    g.cover = i({Q(mAutoRebarMarg_left), Q(mAutoRebarMarg_bottom)}) ||
              f({P(mRebarMargin_left), P(mRebarMargin_bottom), P(mRebarRadius_Bottom), P(mRebarRadius_Bottom2),
                 P(mRebarRadius2_Bottom), P(mRebarRadius2_Bottom2)});
    g.rowSpacing = f({P(mRebarVSpace_Bottom)});
    const bool kindChanged = n.mIsKL != c.mIsKL;
    g.kindWithAutoBottom = kindChanged && n.mAutoExtendLength_bottom;
    g.bottomEnds = i({Q(mBootomRebar_stagger), Q(mRebarExtendType_Bottom_left), Q(mRebarExtendType_Bottom_right),
                      Q(mConcrete_Intensity), Q(mAutoExtendLength_bottom), Q(mForceAnchorToColumn),
                      Q(mSpaceEndPointLenghtWhenNotExtend_01), Q(mGapEndPointExtendOut),
                      Q(mOnlyExtendBottomMainRebar)}) ||
                   f({P(mRebarExtend_Bottom_left), P(mRebarExtend_Bottom_right), P(mRebarEndPointLen_Bottom_left),
                      P(mRebarEndPointLen_Bottom_right), P(mBootomRebar_stagger_distance),
                      P(mRebarExtend_Bottom_Ratio), P(mAutoExtendLength_MarginToColumnEdgeWhenUnPrefab)}) ||
                   g.kindWithAutoBottom;
    const int32_t bottomCodes[4] = {n.mRebarExtendType_Bottom_left, n.mRebarExtendType_Bottom_right,
                                    c.mRebarExtendType_Bottom_left, c.mRebarExtendType_Bottom_right};
    const bool bottomCodeChanged = i({Q(mRebarExtendType_Bottom_left), Q(mRebarExtendType_Bottom_right)});
    bool bottomPlain = false, bottomPlate = false;
    for (int32_t code : bottomCodes) {
        bottomPlain = bottomPlain || code == 0x100;
        bottomPlate = bottomPlate || (code & 0x800);
    }
    g.bottomBars = (bottomCodeChanged && bottomPlain) ||
                   i({Q(mRebarCount_Bottom), Q(mRebarCount_Bottom2), Q(mRebarCount2_Bottom), Q(mRebarCount2_Bottom2),
                      Q(mRebarCount_Bottom_UnExtended), Q(mRebarCount2_Bottom_UnExtended),
                      Q(mRebarIntensity_Bottom)}) ||
                   f({P(mRebarRadius_Bottom), P(mRebarRadius_Bottom2), P(mRebarRadius2_Bottom),
                      P(mRebarRadius2_Bottom2)});
    g.bottomAnchor = bottomCodeChanged && bottomPlate;
    const bool torsionChanged = (n.mIsTwistMatchTwist == 0) != (c.mIsTwistMatchTwist == 0);
    g.sideBars = torsionChanged || i({Q(mRebarCount_Twist)}) ||
                 f({P(mRebarVMargin_Twist_top), P(mRebarVMargin_Twist_bottom), P(mRebarRadius_Twist)});
    g.sideEnds = i({Q(mRebarExtendType_Twist_left), Q(mRebarExtendType_Twist_right), Q(mConcrete_Intensity),
                    Q(mAutoExtendLength_twist)}) ||
                 f({P(mRebarExtend_Twist_left), P(mRebarExtend_Twist_right), P(mRebarEndPointLen_Twist_left),
                    P(mRebarEndPointLen_Twist_right), P(mRebarExtend_Twist_Ratio),
                    P(mAutoExtendLength_MarginToColumnEdgeWhenUnPrefab)}) ||
                 (kindChanged && n.mAutoExtendLength_twist);
    const int32_t sideCodes[4] = {n.mRebarExtendType_Twist_left, n.mRebarExtendType_Twist_right,
                                  c.mRebarExtendType_Twist_left, c.mRebarExtendType_Twist_right};
    const bool sideCodeChanged = i({Q(mRebarExtendType_Twist_left), Q(mRebarExtendType_Twist_right)});
    bool sidePlain = false, sidePlate = false;
    for (int32_t code : sideCodes) {
        sidePlain = sidePlain || code == 0x100;
        sidePlate = sidePlate || (code & 0x800);
    }
    g.sideKind = (sideCodeChanged && sidePlain) || torsionChanged ||
                 i({Q(mRebarCount_Twist), Q(mRebarIntensity_Twist), Q(mUseHwThreshold)}) ||
                 f({P(mRebarRadius_Twist), P(mHwThresholdValue), P(mHwRebarRadius)}) || g.bottomBars;
    g.sideAnchor = sideCodeChanged && sidePlate;
    g.hangers = i({Q(mAutoAdditionalErectionAngle), Q(mAutoAdditionalErectionHorLength), Q(mAdditionalErection_count),
                   Q(mErectionOnEachBreak)}) ||
                f({P(mExpandDistanceAtBrakePoint_bottom), P(mRebarRaduis_AdditionalErection),
                   P(mRebarHoriLen_AdditionalErection), P(mRebarHoriLen_AdditionalErection_bottom),
                   P(mRebarAngle_AdditionalErection), P(mRebarMagr_AdditionalErection_left),
                   P(mRebarMagr_AdditionalErection_top), P(mRebarMagr_AdditionalErection_bottom1),
                   P(mRebarMagr_AdditionalErection_bottom2)});
    g.erection = i({Q(mMakeErecTangent)}) ||
                 f({P(mRebarRaduis_Erection), P(mErection_DuplicateLen), P(mMinCreateErection_Distance)}) || g.cover;
    g.ties = i({Q(mAutoRebarRadius_shroud), Q(mShroudLayout)}) || f({P(mShroudRadius)});
    g.hoops = i({Q(mAutoRebarArea_DensityHoop), Q(mAdditionalHoop_count), Q(mAnti_Earthquake_Level),
                 Q(mRebar_Type_Hooping), Q(mRebarIntensity_Hoop), Q(mRebarCount_HoopLimb)}) ||
              f({P(mRebarMagr_Hoop), P(mRebarArea_DensityHoop), P(mAdditionalHoop_space), P(mRebarRadius_Hoop),
                 P(mRebarSpaceDensty_Hoop), P(mRebarSpace_Hoop)}) ||
              g.cover || g.rowSpacing || g.sideBars || g.breaks || g.haunch;
    g.rings = i({Q(mUseRingMagrPecent), Q(mRingsCount)}) ||
              f({P(mRingMagrPecent_min), P(mRingMagrPecent_max), P(mRingMagr_min), P(mRingMagr_max),
                 P(mRingMagr_brake_min)});
    g.ringType = g.rings || n.mRingTypeName != c.mRingTypeName;
    g.plateType = i({Q(mConsolidatePlateType)});
    g.coverDepth = f({P(mProtection_Layer_Thickness)});
    g.sectionHeight = f({P(mHeight), P(mOffset_y)});
    g.edgeRule = n.mAutoOnsiteHeight_Edge != c.mAutoOnsiteHeight_Edge;
#undef P
#undef Q
    return g;
}

BeamChangeFlags Beam2::changeMask(const SettingChanges& g)
{
    BeamChangeFlags m{};
    if (g.section || g.shape) {
        m.fill(0xFF);
        return m;
    }
    m[1] = g.breaks || g.haunch;
    m[3] = g.cover || g.rowSpacing || g.bottomBars || g.bottomAnchor || g.bottomEnds;
    m[4] = g.breaks || g.sideBreaks || g.sideBars || g.cover || g.rowSpacing || g.sideKind || g.sideEnds ||
           g.sideAnchor;
    m[6] = g.cover || g.breaks || g.hoops;
    m[7] = g.cover || g.rowSpacing || g.bottomBars || g.breaks || g.sideBars || g.sideKind || g.hoops || g.ties;
    m[8] = g.breaks || g.ringType;
    m[9] = g.cover || g.rowSpacing || g.bottomBars || g.erection;
    m[10] = g.hangers || g.breaks;
    m[11] = g.haunch;
    m[13] = 1;
    m[14] = g.specialEnds;
    return m;
}

float Beam2::impliedEdgeHeight(const beamSetting2& n)
{
    const auto drawing = findDrawingSetting();
    if (drawing) {
        const float h0 = resolveHeightOnsite_0();
        if (h0 != 0.0f && std::fabs(h0 - kAutomatic) > 1.0f)
            return h0;
    }
    const float o = drawing ? resolveOffset_y() : 0.0f;
    if (n.mAutoOnsiteHeight_Edge) {
        float h = 0.6f;
        if (drawing) {
            h = resolveAutoDrawingValue();
            if (!(h > 0))
                h = 0.4f;
        }
        float t = 0.13f;
        if (SearchResult* result = getSearchResult(); result && !getOwner().expired())
            t = adjoiningSlabDepth(*result);
        return h - t - std::max(o, 0.0f);
    }
    VORN::Vector3 position, scale;
    VORN::Quaternion orientation;
    worldTransform(position, orientation, scale);
    return -position.y - (n.mOnsite_Height_Edge - o);
}

void Beam2::applyBeamSetting(const beamSetting2& n, UndoBase*& group, bool record)
{
    const beamSetting2& c = *setting;
    if (beamSetting2::sameValues(n, c))
        return;
    SettingChanges g = compareSettings(n, c);
    if (g.edgeRule && std::fabs(impliedEdgeHeight(n) - height) > 0.0001f)
        g.section = true;
    if (record) {
        // A settings change leaves the precast flag and the drawing-setting name alone.
        BeamChangeFlags mask = changeMask(g);
        mask[15] = 0;
        applySettingChanges(group, mask);
        dirtyDimensions = 1;
    }
    if (g.sectionHeight)
        refreshAdjoiningMembers(record ? &group : nullptr);
    setting->assign(n);
    storeAutoDefaults();
    if (g.haunch)
        refreshHaunchPanels(record ? &group : nullptr);

    if (g.section) {
        markRenderDataDirty();
        markAllStepsDirty();
        return;
    }
    if (g.shape || g.plateType || g.haunch || g.kindWithAutoBottom) {
        markRenderDataDirty();
        labelDirty = 1;
        dirtyDimensions = 1;
    }
    if (g.breaks) {
        markRenderDataDirty();
        dirtySideBarBreaks = dirtyHoops = dirtyDimensions = 1;
    }
    if (g.shape || g.specialEnds || g.sideBreaks) {
        dirtySpecialEnds = dirtySideBars = dirtyDimensions = 1;
        if (g.sideBreaks)
            dirtySideBarBreaks = 1;
    }
    if (g.bottomBars) {
        dirtyBottomBars = dirtyDimensions = 1;
    } else {
        if (g.cover || g.rowSpacing)
            applyBottomBarPositions();
        if (g.bottomEnds || g.bottomAnchor)
            applyBottomBarEnds(0);
    }
    if (g.sideKind) {
        dirtySideBars = dirtyDimensions = 1;
    } else {
        if (g.sideBars || g.cover || g.rowSpacing)
            applySideBarPositions();
        if (g.sideEnds || g.sideAnchor)
            applySideBarEnds(0);
    }
    if (g.hangers || g.breaks)
        dirtyAdditionalErectionBars = 1;
    // The erection bars continue the bent ends of the bottom bars: bottom bars moved in place by
    // a new row spacing take theirs along.
    if (g.erection || g.cover || g.bottomBars || g.rowSpacing)
        dirtyErectionBars = 1;
    if (g.ties || g.hoops) {
        dirtyShroud = 1;
        if (g.hoops)
            dirtyHoops = dirtyDimensions = 1;
    }
    if (g.rings)
        manualRingLayout = false;
    if (g.ringType || g.breaks)
        dirtyRings = dirtyDimensions = 1;
    if (g.haunch)
        dirtyHaunchBars = 1;
    if (g.coverDepth) {
        markRenderDataDirty();
        markAllStepsDirty();
    }
}

void Beam2::applyBeamSetting(const std::shared_ptr<beamSetting2>& value, bool undo)
{
    if (!value)
        return;
    UndoBase* group = nullptr;
    applyBeamSetting(*value, group, undo);
}

void Beam2::refreshHaunchPanels(UndoBase** group)
{
    SearchResult* own = getSearchResult();
    if (!own)
        return;
    for (const auto& linked : own->linkedResults()) {
        if (linked->kind != 4)
            continue;
        for (const auto& model : linked->liveModels()) {
            if (model->getTypeFlag() != Plate::kTypeFlag)
                continue;
            for (subPlate* panel : model->childrenOfType<subPlate>()) {
                if (panel->isRemoved())
                    continue;
                if (group) {
                    std::weak_ptr<BaseObject> weak = panel->weak_from_this();
                    addToBeamUndoGroup(*group, FillValueUndo2::createWithValue(
                                           [weak] {
                                               if (auto p = weak.lock())
                                                   p->markRenderDataDirty();
                                           },
                                           false, false));
                }
                panel->markRenderDataDirty();
                // A panel bearing on the beam has its bars laid out again over the new haunch.
                if (panel->supportChanged()) {
                    if (group)
                        panel->recordStateUndo(*group, PanelUndoScope{.xBottomBars = 1, .zBottomBars = 1});
                    panel->relayBars();
                }
            }
        }
    }
}

void Beam2::refreshAdjoiningMembers(UndoBase** group)
{
    SearchResult* own = getSearchResult();
    if (!own)
        return;
    // The outline is rebuilt by the placement of the next render update.
    markRenderDataDirty();
    for (const auto& linked : own->linkedResults()) {
        if (linked->kind < 1 || linked->kind > 3)
            continue;
        for (const auto& model : linked->liveModels()) {
            if (model.get() == this)
                continue;
            if (auto* beam = dynamic_cast<Beam2*>(model.get())) {
                if (group)
                    beam->recordRefreshedNeighbour(*group);
                const uint8_t label = beam->labelDirty;
                beam->markAllStepsDirty();
                beam->labelDirty = label;
                beam->markRenderDataDirty();
            } else if (auto* column = dynamic_cast<Column2*>(model.get())) {
                if (group)
                    column->recordUndo(*group, ColumnEditKinds{});
                column->verticalBarsDirty = column->barLinkDirty = column->barEndPartsDirty = 1;
                column->hoopsDirty = column->ringsDirty = column->embeddedPartsDirty = 1;
            } else if (model->getTypeFlag() == Wall_prefab3D::kTypeFlag) {
                // The whole wall's state text stands for its change record.
                if (group)
                    addToBeamUndoGroup(*group, objectStateRecord(model));
                model->needsRefresh = 1;
                model->markRenderDataDirty();
            } else {
                model->markRenderDataDirty();
            }
        }
    }
}

void Beam2::assignNotationRecord(const std::string& name, UndoBase*& group)
{
    std::shared_ptr<SearchResult> result = searchResult.lock();
    if (!result || name == result->beamSettingName)
        return;
    const auto next = getBeam2DData(name);
    if (!next)
        return;
    const auto old = getBeam2DData(result->beamSettingName);
    if (old && old->sameParameters(*next))
        return;
    BeamChangeFlags all;
    all.fill(0xFF);
    applySettingChanges(group, all);
    result->beamSettingName = name;
    result->labelsDirty = true;
    setDetailFlag(1);
    const bool torsion = resolveIsTwistMatchTwist() != 0 && resolveRebarCount_Twist() > 0;
    if (!old) {
        setting->mRebarExtendType_Twist_left = setting->mRebarExtendType_Twist_right = torsion ? 0x900 : 0x100;
        setting->setRebarTwistExtLength_AtBrake(torsion ? 0.15f : 0.05f);
        setting->setExpandDistanceAtBrakePoint(torsion ? 0.15f : 0.05f);
    } else {
        const bool withSideBars = next->isTwistMatchTwist && resolveRebarCount_Twist() > 0;
        setting->setExpandDistanceAtBrakePoint(withSideBars ? 0.15f : 0.05f);
    }
    markRenderDataDirty();
    markAllStepsDirty();
    if (old && (differ(next->height, old->height) || differ(next->offset_y, old->offset_y)))
        refreshAdjoiningMembers(nullptr);
}

}  // namespace zel
