// Slab settings records written by hand from the field table of the record (position, version
// from which it is stored, kind, default), independent of the program's own writer: golden bytes
// for the record tests, the project-section tests and the fuzz seeds.
#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "HandVarint.h"

namespace testsupport {

// Builds the bytes of a slab settings record for a given file version from a table of fields,
// without calling the program's own writer. emitHandSlabSettings walks the table in order, leaves
// out fields newer than the version, applies the caller's overrides and hands each value to one of
// two callbacks, one for numbers and one for texts. handSlabSettings has these callbacks append to
// a string, while writeHandSlabSettings passes them on to a writer object. Both share the one
// walk, so a change to the table or the walk reaches both forms of the record.
struct SlabSettingsField {
    // Counts from 1 in stored order. The walk does not sort by it; it serves to find the places
    // after positions 120 and 175 where some versions differ.
    int position;
    // The first version that stores the field, itself included: a field with 105 is in a record of
    // version 105 and not in one of 104. With 0 it is in the record of every version from 0 on.
    int fromVersion;
    char kind;  // F float, I integer, B flag, S text, R reserved integer
    // Read for kind F only; the other kinds leave it at 0.
    float realDefault;
    int32_t intDefault;
    // The key that overrides go by. It need not be unique: "chamferLengthBottom" stands at
    // positions 55 and 58, so an override by that name changes both values.
    const char* name;
};

// The order of the rows is the order of the stored values, so a row moved or put in between shifts
// every value behind it. The versions never fall from one row to the next, so a record of an older
// version holds the first rows up to some position: 29 fields for version 0, 30 for version 105,
// 34 for version 111 and all 199 from version 502 on. The defaults are part of the expected bytes:
// changing one changes each record that stores the field without an override.
inline constexpr SlabSettingsField kSlabSettingsFields[] = {
    {1, 0, 'F', 0.06f, 0, "panelThickness"},
    {2, 0, 'F', 0.07f, 0, "toppingThickness"},
    {3, 0, 'F', 6.0f, 0, "maxPanelLength"},
    {4, 0, 'I', 0.0f, 1, "jointMode"},
    {5, 0, 'F', 0.3f, 0, "laterPourWidthMin"},
    {6, 0, 'F', 2.4f, 0, "maxPanelWidthLaterPour"},
    {7, 0, 'F', 1.2f, 0, "minPanelWidthLaterPour"},
    {8, 0, 'F', 3.0f, 0, "maxPanelWidthClose"},
    {9, 0, 'F', 1.2f, 0, "minPanelWidthClose"},
    {10, 0, 'I', 0.0f, 9, "trussTypeIndex"},
    {11, 0, 'F', 0.6f, 0, "auxLengthA"},
    {12, 0, 'F', 0.3f, 0, "auxLengthB"},
    {13, 0, 'F', 0.05f, 0, "trussMarginPos"},
    {14, 0, 'F', 0.025f, 0, "bottomBarMarginX"},
    {15, 0, 'F', 0.025f, 0, "bottomBarMarginZ"},
    {16, 0, 'F', 0.1f, 0, "auxLengthD"},
    {17, 0, 'F', 0.1f, 0, "auxLengthE"},
    {18, 0, 'F', 0.1f, 0, "auxLengthF"},
    {19, 0, 'F', 0.1f, 0, "auxLengthG"},
    {20, 0, 'F', 0.008f, 0, "bottomBarDiameterX"},
    {21, 0, 'F', 0.2f, 0, "bottomBarSpacingX"},
    {22, 0, 'F', 0.2f, 0, "bottomBarSpacingZ"},
    {23, 0, 'I', 0.0f, 1, "barLayering"},
    {24, 0, 'B', 0.0f, 0, "createHandRings"},
    {25, 0, 'F', 0.25f, 0, "auxLengthH"},
    {26, 0, 'F', 0.015f, 0, "coverThickness"},
    {27, 0, 'I', 0.0f, 2, "steelGradeIndex"},
    {28, 0, 'I', 0.0f, 2, "seismicClassIndex"},
    {29, 0, 'I', 0.0f, 2, "concreteGradeIndex"},
    {30, 105, 'F', 0.012f, 0, "stiffenerDiameter"},
    {31, 111, 'I', 0.0f, 0, "cableMoveType"},
    {32, 111, 'I', 0.0f, 0, "bottomBarExtendType"},
    {33, 111, 'B', 0.0f, 1, "barsAvoidHoles"},
    {34, 111, 'B', 0.0f, 0, "auxFlagA"},
    {35, 114, 'F', 0.03f, 0, "stiffenerSpacing"},
    {36, 116, 'F', 0.05f, 0, "trussMarginNeg"},
    {37, 116, 'B', 0.0f, 1, "trussAutoLength"},
    {38, 121, 'F', 0.008f, 0, "bottomBarDiameterZ"},
    {39, 121, 'I', 0.0f, 0, "edgeBarExtendType"},
    {40, 122, 'B', 0.0f, 1, "removeBottomBarsUnderTruss"},
    {41, 122, 'I', 0.0f, 1, "autoLengthMultiple"},
    {42, 131, 'F', 0.3f, 0, "minPanelLength"},
    {43, 131, 'F', 0.3f, 0, "minPanelWidth"},
    {44, 142, 'B', 0.0f, 0, "seismicBars"},
    {45, 145, 'F', 0.5f, 0, "laterPourWidthMax"},
    {46, 150, 'B', 0.0f, 0, "auxFlagB"},
    {47, 160, 'B', 0.0f, 0, "extendLengthByPourWidth"},
    {48, 160, 'B', 0.0f, 1, "cableBoxRoundHalf"},
    {49, 160, 'F', 0.01f, 0, "pourWidthExtension"},
    {50, 161, 'B', 0.0f, 0, "chamferTop"},
    {51, 161, 'F', 0.02f, 0, "chamferWidthTop"},
    {52, 161, 'F', 0.02f, 0, "chamferLengthTop"},
    {53, 161, 'B', 0.0f, 0, "chamferBottom"},
    {54, 161, 'F', 0.02f, 0, "chamferWidthBottom"},
    {55, 161, 'F', 0.02f, 0, "chamferLengthBottom"},
    {56, 163, 'F', 0.02f, 0, "closeGapMin"},
    {57, 163, 'F', 0.05f, 0, "closeGapMax"},
    {58, 163, 'F', 0.02f, 0, "chamferLengthBottom"},
    {59, 163, 'B', 0.0f, 1, "autoLiftPoints"},
    {60, 170, 'F', 0.01f, 0, "productionWidthIndent"},
    {61, 170, 'F', 4.2f, 0, "liftPointMaxLength"},
    {62, 203, 'F', 0.15f, 0, "trussMarginMin"},
    {63, 203, 'F', 0.3f, 0, "trussMarginMax"},
    {64, 203, 'I', 0.0f, 0, "cableBoxMoveTrussType"},
    {65, 211, 'F', 0.3f, 0, "handRingTopMargin"},
    {66, 211, 'F', 0.3f, 0, "handRingBottomMargin"},
    {67, 211, 'B', 0.0f, 1, "autoHandRings"},
    {68, 211, 'I', 0.0f, 2, "handRingLineCount"},
    {69, 211, 'I', 0.0f, 2, "handRingRowCount"},
    {70, 211, 'I', 0.0f, 20, "handRingLeftMarginPercent"},
    {71, 211, 'I', 0.0f, 20, "handRingRightMarginPercent"},
    {72, 211, 'R', 0.0f, 0, ""},
    {73, 214, 'B', 0.0f, 1, "handRingsAlongLength"},
    {74, 218, 'S', 0.0f, 0, "handRingTypeName"},
    {75, 242, 'S', 0.0f, 0, "trussSpecName"},
    {76, 244, 'B', 0.0f, 0, "chamferOnPiece"},
    {77, 246, 'I', 0.0f, 0, "liftOnSecond"},
    {78, 246, 'I', 0.0f, 2, "midTrussLift"},
    {79, 256, 'F', 0.008f, 0, "columnBarDiameter"},
    {80, 256, 'F', 0.28f, 0, "columnBarExtension"},
    {81, 256, 'B', 0.0f, 0, "columnBars"},
    {82, 256, 'B', 0.0f, 0, "columnBarExtendType"},
    {83, 266, 'F', 0.05f, 0, "columnBarSkipDistance"},
    {84, 266, 'F', 0.04f, 0, "trussBottomBarRemoveDistance"},
    {85, 266, 'B', 0.0f, 1, "keepBarsAwayFromEdge"},
    {86, 266, 'B', 0.0f, 1, "bottomBarStartType"},
    {87, 267, 'B', 0.0f, 0, "skipBarMinDistanceFromEdge"},
    {88, 273, 'B', 0.0f, 0, "stiffenAtUnclippedHoles"},
    {89, 281, 'B', 0.0f, 0, "twoWayTruss"},
    {90, 281, 'F', 3.0f, 0, "subPanelLength"},
    {91, 282, 'F', 0.2f, 0, "extraTrussBorderDistance"},
    {92, 283, 'I', 0.0f, 0, "stiffenerDirection"},
    {93, 286, 'B', 0.0f, 0, "extraRing"},
    {94, 288, 'B', 0.0f, 0, "combineOblique"},
    {95, 291, 'B', 0.0f, 0, "trussAlongShortEdge"},
    {96, 291, 'B', 0.0f, 1, "closeJointIntoBeam"},
    {97, 300, 'I', 0.0f, 4, "defaultEndType"},
    {98, 301, 'I', 0.0f, 1, "defaultEndTypeBeam"},
    {99, 301, 'I', 0.0f, 0, "obliqueMode"},
    {100, 310, 'F', 0.28f, 0, "stiffenerLength"},
    {101, 312, 'B', 0.0f, 1, "sizeSnapHalf"},
    {102, 312, 'B', 0.0f, 1, "barExtendSnapHalf"},
    {103, 330, 'B', 0.0f, 1, "closeJointIntoColumn"},
    {104, 340, 'F', 5.0f, 0, "bendRadiusFactor"},
    {105, 368, 'I', 0.0f, 1, "tooCloseBarAction"},
    {106, 368, 'F', 0.02f, 0, "minValidBarDistance"},
    {107, 373, 'F', 0.0f, 0, "bottomBarDiameterX2"},
    {108, 373, 'F', 0.0f, 0, "bottomBarDiameterZ2"},
    {109, 373, 'F', 0.008f, 0, "edgeBarDiameter"},
    {110, 374, 'B', 0.0f, 1, "edgeBarAsBottomBar"},
    {111, 382, 'F', 0.3f, 0, "clipHoleSizeMin"},
    {112, 390, 'B', 0.0f, 1, "trussAvoidsHoles"},
    {113, 390, 'B', 0.0f, 1, "barsAvoidWaterStops"},
    {114, 390, 'B', 0.0f, 1, "trussAvoidsWaterStops"},
    {115, 397, 'F', 0.008f, 0, "customStiffenerRadius"},
    {116, 397, 'B', 0.0f, 1, "customStiffenerAutoExtend"},
    {117, 399, 'B', 0.0f, 0, "removeDistanceIsHalfSpacing"},
    {118, 406, 'I', 0.0f, 0, "trussOption"},
    {119, 406, 'I', 0.0f, 0, "trussPlacementMode"},
    {120, 406, 'B', 0.0f, 0, "trussBottomExtension"},
    {121, 409, 'F', 0.0f, 0, "flightBarHeight"},
    {122, 409, 'F', 0.5235988f, 0, "flightBarAngle"},
    {123, 409, 'F', 0.0f, 0, "flightBarAnchorLength"},
    {124, 409, 'F', 0.0f, 0, "flightBarCloseLength"},
    {125, 409, 'B', 0.0f, 0, "keepBarsWhenTrussBroken"},
    {126, 411, 'B', 0.0f, 1, "trussAtCableBoxes"},
    {127, 411, 'B', 0.0f, 1, "trussAtWaterStops"},
    {128, 411, 'B', 0.0f, 1, "trussAtHoles"},
    {129, 417, 'B', 0.0f, 0, "extendOnlyToPrestressed"},
    {130, 421, 'B', 0.0f, 0, "trussBottomReduce"},
    {131, 421, 'F', 0.3f, 0, "trussBottomReduceThreshold"},
    {132, 422, 'B', 0.0f, 0, "reverseElevation"},
    {133, 423, 'B', 0.0f, 0, "pipeTrussAlongShortSide"},
    {134, 423, 'B', 0.0f, 1, "integralTrussLength"},
    {135, 423, 'F', 0.1f, 0, "pipeTrussMarginPos"},
    {136, 423, 'F', 0.1f, 0, "pipeTrussMarginNeg"},
    {137, 423, 'F', 0.07f, 0, "pipeTrussValueA"},
    {138, 423, 'F', 0.06f, 0, "pipeTrussValueB"},
    {139, 423, 'F', 0.2f, 0, "pipeTrussWaveLength"},
    {140, 423, 'F', 0.028f, 0, "pipeDiameter"},
    {141, 423, 'F', 0.001f, 0, "pipeWallThickness"},
    {142, 423, 'F', 0.006f, 0, "pipeTrussValueC"},
    {143, 423, 'F', 0.025f, 0, "pipeTrussEmbedDepth"},
    {144, 423, 'I', 0.0f, 1, "pipeSteelGradeIndex"},
    {145, 423, 'I', 0.0f, 0, "pipeWebBarTypeIndex"},
    {146, 423, 'B', 0.0f, 0, "prestressByCount"},
    {147, 423, 'I', 0.0f, 12, "prestressBarCount"},
    {148, 423, 'F', 0.15f, 0, "prestressBarExtension"},
    {149, 423, 'F', 0.005f, 0, "crossBarExtension"},
    {150, 423, 'B', 0.0f, 0, "barInEveryTrough"},
    {151, 423, 'F', 0.02f, 0, "crossBarSpacing1"},
    {152, 423, 'F', 0.03f, 0, "crossBarSpacing2"},
    {153, 423, 'F', 0.03f, 0, "crossBarSpacing3"},
    {154, 423, 'F', 0.16f, 0, "crossBarSpacing4"},
    {155, 427, 'B', 0.0f, 0, "trussBottomReduceScale"},
    {156, 427, 'F', 1.0f, 0, "trussBottomReduceScaleThreshold"},
    {157, 428, 'F', 0.005f, 0, "prestressBarDiameter"},
    {158, 428, 'F', 0.1f, 0, "prestressBarSpacing"},
    {159, 428, 'F', 0.03f, 0, "prestressBarMargin"},
    {160, 428, 'F', 0.005f, 0, "crossBarDiameter"},
    {161, 428, 'B', 0.0f, 0, "prestressExtendToBase"},
    {162, 451, 'B', 0.0f, 0, "cableBoxCutsBottomBars"},
    {163, 451, 'F', 0.0f, 0, "cableBoxBarClearance"},
    {164, 451, 'F', 28.0f, 0, "clearanceR"},
    {165, 451, 'F', 0.5f, 0, "clearanceA"},
    {166, 451, 'I', 0.0f, 0, "cableEnhanceBarLengthType"},
    {167, 458, 'B', 0.0f, 0, "forceRectangle"},
    {168, 462, 'B', 0.0f, 0, "bentBar16"},
    {169, 462, 'F', 0.05f, 0, "bentBarHeight"},
    {170, 462, 'F', 0.4f, 0, "bentBarStraightLength"},
    {171, 463, 'F', 0.004f, 0, "bentBarRadius"},
    {172, 467, 'I', 0.0f, 0, "trussBottomExtensionType"},
    {173, 467, 'F', 0.2f, 0, "trussBottomExtensionLength"},
    {174, 468, 'F', 0.2f, 0, "auxLengthI"},
    {175, 469, 'I', 0.0f, 0, "slabType"},
    {176, 469, 'F', 0.6f, 0, "tcMinPanelLength"},
    {177, 470, 'I', 0.0f, 0, "trussEnhanceType"},
    {178, 470, 'F', 0.48f, 0, "trussEnhanceLength"},
    {179, 473, 'F', 0.2f, 0, "forceRectIgnoreEdgeLength"},
    {180, 475, 'F', 0.008f, 0, "tcBarDiameterX"},
    {181, 475, 'F', 0.008f, 0, "tcBarDiameterZ"},
    {182, 475, 'F', 0.2f, 0, "tcBarSpacingX"},
    {183, 475, 'F', 0.6f, 0, "tcBarSpacingZ"},
    {184, 475, 'F', 0.1f, 0, "tcBarMarginX"},
    {185, 475, 'F', 0.1f, 0, "tcBarMarginZ"},
    {186, 475, 'F', -0.01f, 0, "tcBarExtensionZ"},
    {187, 475, 'F', 0.0f, 0, "tcTrussLeftSpan"},
    {188, 475, 'F', 0.15f, 0, "tcHeelOffset"},
    {189, 475, 'F', 0.015f, 0, "tcHeelHeight"},
    {190, 476, 'I', 0.0f, 7, "tcModuleWidths"},
    {191, 476, 'I', 0.0f, 3, "tcModuleLengths"},
    {192, 477, 'F', 0.3f, 0, "tcOddWidthMax"},
    {193, 481, 'I', 0.0f, 0, "tcSplitDirection"},
    {194, 493, 'B', 0.0f, 0, "notIntoColumn"},
    {195, 498, 'F', 0.004f, 0, "stiffenerRadius"},
    {196, 499, 'F', 0.0f, 0, "halfBeamOffset"},
    {197, 499, 'B', 0.0f, 0, "noLiftPoints"},
    {198, 502, 'F', 0.0f, 0, "hoopBarHeight"},
    {199, 502, 'F', 0.0f, 0, "hoopBarWidth"},
};

// Value of one field as the record of that version holds it: the default unless `real`, `whole`
// or `text` give another (they return true when they set the value).
struct SlabSettingsOverrides {
    // Called for the fields of kind F, with the default already in the reference. The name comes
    // as a pointer to characters, so it has to be compared as text; comparing the pointers would
    // not reliably match an equal literal elsewhere.
    std::function<bool(const char*, float&)> real;
    std::function<bool(const char*, int32_t&)> whole;
    // Called for the two texts, at positions 74 and 75. They are stored from versions 218 and 242
    // on, so for a record older than 218 it is never called.
    std::function<bool(const char*, std::string&)> text;
};

// The record a file of `version` holds, in file order. Files of 469-487 carry two integer lists
// after the slab type (`listA`, `listB`); files of 406-408 end after position 120.
// `varint(int64_t)` takes every number, `text(const std::string&)` every text.
template <class Varint, class Text>
void emitHandSlabSettings(int version, const SlabSettingsOverrides& o, std::initializer_list<int32_t> listA,
                          std::initializer_list<int32_t> listB, Varint varint, Text text)
{
    for (const SlabSettingsField& f : kSlabSettingsFields) {
        // Nothing marks a left-out field in the record, no zero and no gap: a reader has to know
        // the version to tell which value comes next.
        if (version < f.fromVersion)
            continue;
        switch (f.kind) {
        case 'F': {
            float v = f.realDefault;
            // Each callback may be left unset, and calling an empty std::function throws, hence
            // the test. The value is taken from the reference afterwards; the returned bool plays
            // no part here.
            if (o.real)
                o.real(f.name, v);
            // The float goes out as its 32 bits read as a signed integer, not as a rounded number:
            // 0.5 becomes 1056964608 and 3.0 becomes 1077936128. A negative float has the top bit
            // set and so gives a negative number, as the default -0.01 of position 186 does.
            varint(std::bit_cast<int32_t>(v));
            break;
        }
        case 'I':
        case 'B': {
            int32_t v = f.intDefault;
            if (o.whole)
                o.whole(f.name, v);
            // A flag is written as a number like any other integer, and a value other than 0 or 1
            // from an override goes out unchanged.
            varint(v);
            break;
        }
        case 'S': {
            std::string v;
            if (o.text)
                o.text(f.name, v);
            // The text goes out even when it is empty, so that its place in the record is kept;
            // how its length is stored is up to the callback.
            text(v);
            break;
        }
        // Takes the reserved integer, kind R, which still fills a place in the record: without
        // this 0 the fields after position 72 would be read one place too early.
        default: varint(0); break;
        }
        // The lists have no row of their own in the table. They come between positions 175 and
        // 176, and this test has to follow the switch so that the value of 175 is out first.
        if (f.position == 175 && version >= 469 && version <= 487) {
            for (const auto* list : {&listA, &listB}) {
                // Each list is its count followed by its elements, and an empty list still writes
                // its 0. The lists {7, 8} and {9} go out as 2, 7, 8, 1, 9.
                varint(int64_t(list->size()));
                for (int32_t v : *list)
                    varint(v);
            }
        }
        if (f.position == 120 && version >= 406 && version <= 408)
            break;
    }
}

// Gives the record as bytes, with the defaults where o sets nothing. The default lists differ in
// length and content, so a reader that mixes them up shows it. For version 469 the result holds
// 181 numbers: one for each of positions 1 to 176, the two empty texts counting as their length 0,
// and five for the lists. Outside versions 469 to 487 the lists have no effect.
inline std::string handSlabSettings(int version, const SlabSettingsOverrides& o = {},
                                    std::initializer_list<int32_t> listA = {7, 8},
                                    std::initializer_list<int32_t> listB = {9})
{
    std::string out;
    // Both callbacks append to the same string in the order they are called, which puts the bytes
    // in file order.
    emitHandSlabSettings(
        version, o, listA, listB, [&](int64_t v) { handVarint(out, v); },
        [&](const std::string& t) {
            // The length counts bytes, not characters: a Chinese character in UTF-8 counts as
            // three. For an empty text the length 0 is all that is written.
            handVarint(out, int64_t(t.size()));
            out += t;
        });
    return out;
}

// The same record into a writer with writeVarint and writeString (for hand-written sections).
template <class Writer>
void writeHandSlabSettings(Writer& w, int version)
{
    // No overrides are given, so every field holds its default. The lists repeat the default
    // arguments of handSlabSettings and have to change together with them, or the two functions
    // would give different records for versions 469 to 487. The form of a text is left to the
    // writer's own writeString.
    emitHandSlabSettings(
        version, {}, {7, 8}, {9}, [&](int64_t v) { w.writeVarint(v); }, [&](const std::string& t) { w.writeString(t); });
}

}  // namespace testsupport
