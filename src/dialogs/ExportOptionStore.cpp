/*
 * Keeps the export dialog's choices as a JSON object, driven by one table that ties a stored key
 * to its kind and window paths. The table is built once: makeKeys lists the entries, withPaths
 * fills in the paths left null, and exportOptionKeys hands out the same vector from then on.
 * parseExportOptions and writeExportOptions both walk that table and pass values through
 * exportOptionValueFits, so an unlisted name or a value of the wrong type or range is dropped in
 * either direction. readLeadingInt works without the table and turns text into a number.
 */
#include "dialogs/ExportOptionStore.h"

#include <json/json.h>

#include <charconv>
#include <memory>

namespace zel {

namespace {

using K = ExportOptionKind;

// Entries are key, kind, window paths and, for a Combo, the number of its items, since its single
// path says nothing about them. The key is the JSON member name: after a rename, texts written
// earlier no longer supply that option. For a Choice the number of paths bounds the stored index,
// so removing one makes the highest stored value invalid.
std::vector<ExportOptionKey> makeKeys()
{
    std::vector<ExportOptionKey> keys = {
        {"mExportTypeBtn",
         K::Choice,
         {"ExportTypeLayer/ExportTypeLayer_0", "ExportTypeLayer/ExportTypeLayer_1", "ExportTypeLayer/ExportTypeLayer_2",
          "ExportTypeLayer/ExportTypeLayer_3", "ExportTypeLayer/ExportTypeLayer_4", "ExportTypeLayer/ExportTypeLayer_5",
          "ExportTypeLayer/ExportTypeLayer_6", "ExportTypeLayer/ExportTypeLayer_7"}},
        // IFC contents and circle counts.
        {"mExportIFC_model", K::Toggle, {"IFCFrame/Checkbox1"}},
        {"mExportIFC_Prefab", K::Toggle, {"IFCFrame/Checkbox2"}},
        {"mExportIFC_UnPrefab", K::Toggle, {"IFCFrame/Checkbox3"}},
        {"mExportIFC_RbRepeat", K::Toggle, {"IFCFrame/Checkbox12"}},
        {"mExportIFC_ConRepeat", K::Toggle, {"IFCFrame/Checkbox13"}},
        {"mExportIFC_UnPrefabBeam", K::Toggle, {"IFCFrame/Checkbox4"}},
        {"mExportIFC_RbBeam", K::Toggle, {"IFCFrame/Checkbox5"}},
        {"mExportIFC_ConColumn", K::Toggle, {"IFCFrame/Checkbox6"}},
        {"mExportIFC_RbColumn", K::Toggle, {"IFCFrame/Checkbox7"}},
        {"mExportIFC_ConPlate", K::Toggle, {"IFCFrame/Checkbox8"}},
        {"mExportIFC_RbPlate", K::Toggle, {"IFCFrame/Checkbox9"}},
        {"mExportIFC_ConWall", K::Toggle, {"IFCFrame/Checkbox10"}},
        {"mExportIFC_RbWall", K::Toggle, {"IFCFrame/Checkbox11"}},
        {"(mExportIFC_CirCount_0", K::Toggle, {"IFCFrame/Checkbox_1"}},
        {"(mExportIFC_CirCount_1", K::Toggle, {"IFCFrame/Checkbox_2"}},
        {"(mExportIFC_CirCount_2", K::Toggle, {"IFCFrame/Checkbox_3"}},
        {"(mExportIFC_CirCount_3", K::Toggle, {"IFCFrame/Checkbox_4"}},
        {"(mExportIFC_CirCount_4", K::Toggle, {"IFCFrame/Checkbox_5"}},
        {"(mExportIFC_CirCount_5", K::Toggle, {"IFCFrame/Checkbox_6"}},
        // General drawing options.
        {"Export_SingleBuilding", K::Toggle, {"IDtextFrame/Export_SingleBuilding"}},
        {"Export_SelectPlate", K::Toggle, {"IDtextFrame/Export_SelectPlate"}},
        {"PlateDrawingMergeType", K::Choice, {"IDtextFrame/PlateDrawingMergeType0", "IDtextFrame/PlateDrawingMergeType1"}},
        {"ClassifyByBuilding", K::Toggle, {"IDtextFrame/ClassifyByBuilding"}},
        {"Export_ClassifyFloor", K::Toggle, {"IDtextFrame/ClassifyByFloor"}},
        {"mExtraTableBeyond9", K::Toggle, {"IDtextFrame/ExtraTableBeyond9"}},
        {"mSplitPrecission", K::Digits, {"IDtextFrame/mSplitPrecission"}},
        {"mTryRotate180", K::Toggle, {"IDtextFrame/mTryRotate180"}},
        {"mCheckInstallDir", K::Toggle, {"IDtextFrame/mCheckInstallDir"}},
        {"mCheckExportElevation", K::Toggle, {"IDtextFrame/mCheckExportElevation"}},
        {"mAutoScale", K::Toggle, {"IDtextFrame/mAutoScale"}},
        {"mSPMergeOnlyByOutLine", K::Toggle, {"IDtextFrame/mSPMergeOnlyByOutLine"}},
        // Excel.
        {"mExcelProjectNum", K::Digits, {"ExcelFrame/EditboxPeojectNum"}},
        {"mExcelFonttype", K::Combo, {"ExcelFrame/mExcelFonttype"}, 3},
        {"mExcelSharpLevel", K::Combo, {"ExcelFrame/mExcelSharpLevel"}, 4},
        {"mExcelPictureSize_x", K::Digits, {"ExcelFrame/mExcelPictureSize_x"}},
        // Slab panel drawings.
        {"mPlateDimType", K::Toggle, {"plate_frame/mPMDetail/Export_DimType"}},
        {"mPlateDimType2", K::Toggle, {"plate_frame/mPMDetail/Export_DimType2"}},
        {"mHoleLW", K::Toggle, {"plate_frame/mPMDetail/HoleLW"}},
        {"mHoleCentre", K::Toggle, {"plate_frame/mPMDetail/HoleCentre"}},
        {"mHoleLWCircle", K::Toggle, {"plate_frame/mPMDetail/HoleLWCircle"}},
        {"mHoleCentreCircle", K::Toggle, {"plate_frame/mPMDetail/HoleCentreCircle"}},
        {"mDrawRebarAtPlateMain", K::Toggle, {"plate_frame/mPMDetail/drawRebarAtPlateMain"}},
        {"drawRebarInHole", K::Toggle, {"plate_frame/mPMDetail/drawRebarInHole"}},
        {"mPlateMainExtendDim", K::Toggle, {"plate_frame/mPMDetail/PlateMainExtendDim"}},
        {"mPlateSectionExtendDim", K::Toggle, {"plate_frame/mPMDetail/PlateSectionExtendDim"}},
        {"mPKPlateMainRbDrawWalking", K::Toggle, {"plate_frame/mPMDetail/PKPlateDrawWalking"}},
        {"mExportComponentTable", K::Toggle, {"plate_frame/mPMDetail/mExportComponentTable"}},
        {"mCableBoxAndWaterStorINDeferrentLayer_0", K::Toggle,
         {"plate_frame/mPMDetail/mCableBoxAndWaterStorINDeferrentLayer"}},
        {"mHoleSeparateDim", K::Toggle, {"plate_frame/mPMDetail/mHoleSeparateDim"}},
        {"mLayoutByLiftdir", K::Combo, {"plate_frame/mPMDetail/mlayoutbyliftdir"}, 5},
        {"mIsEachRebarOneBlock", K::Toggle, {"plate_frame/mPMDetail/EachRebarOneBlock"}},
        // Slab bill of materials.
        {"mSimpleType", K::Toggle, {"plate_frame/mPMBomSetting/Simple"}},
        {"mDetailType", K::Toggle, {"plate_frame/mPMBomSetting/Detail"}},
        {"mRebarDiagramIncludeSubPlateEdge", K::Toggle, {"plate_frame/mPMBomSetting/mRebarDiagramIncludeSubPlateEdge"}},
        {"mIncludeProjection", K::Toggle, {"plate_frame/mPMBomSetting/IncludeProjection"}},
        {"mPlateAreaVoumeIncludeHole", K::Toggle, {"plate_frame/mPMBomSetting/AreaVolumeIncludeHole"}},
        {"mPlateBottomReabrTableHideRing", K::Toggle, {"plate_frame/mPMBomSetting/PlateBottomRabarTableHideRing"}},
        {"mIgnoreLap", K::Toggle, {"plate_frame/mPMBomSetting/IgnoreLap"}},
        {"mPlateVolumeExceptHole300", K::Toggle, {"plate_frame/mPMBomSetting/VolumeExceptHole300"}},
    };
    // Plan drawings: the toggles stored under their own names.
    for (const char* name : {"mExportPM1", "mExportPM2", "mExportPM3", "mExportPM4", "mExportRbAssembly",
                             "mExportPMAssembly"})
        keys.push_back({name, K::Toggle, {nullptr}});
    // The null path is a placeholder that withPaths replaces by a frame plus the key itself, so it
    // suits just the toggles whose window bears the key's name.
    for (const char* name : {"mExportPlateInfo", "mExportBeamInfo", "mExportColumnInfo", "mExportWallInfo",
                             "mExportStairInfo", "mAddLiftInPMFirst", "mAddWalkingDir", "mAddGroutSleeveInPM2",
                             "mAddSlabjointInPM2", "mAddWallHandholeInPM3", "mPMAssemblyIncludePlateNum",
                             "mPMIncludeWK", "mPMIncludeRebar", "mSpLabelName", "mSpLabelWeight", "mSpLabelArea",
                             "mSpLabelBR", "mSpLabelWK", "mPMExportAxisNet", "mPMExportTable"})
        keys.push_back({name, K::Toggle, {nullptr}});
    keys.push_back({"mRebarAssemblyIncludePlateNum", K::Toggle, {"mExportPMLayer/mPMArrange/RebarAssemblyculdePlateNum"}});
    keys.push_back(
        {"mBeamRbAssemblyIncludeConsolidate", K::Toggle, {"mExportPMLayer/mPMArrange/RbAssemblyIncludeConsolidate"}});
    // The same window name occurs under the slab frame as well; the endings _0 and _1 keep the two
    // stored values apart.
    keys.push_back({"mCableBoxAndWaterStorINDeferrentLayer_1", K::Toggle,
                    {"mExportPMLayer/mPMArrange/mCableBoxAndWaterStorINDeferrentLayer"}});
    keys.push_back({"mInstallPos", K::Combo, {"mExportPMLayer/mPMArrange/CBLiftPos"}, 5});
    keys.push_back({"mSpLabelPos", K::Combo, {"mExportPMLayer/mPMArrange/mSpLabelPos"}, 5});
    // Beams, walls, stairs.
    keys.push_back({"mIsExportBeamSection", K::Toggle, {"BeamFrame/isExportSection"}});
    keys.push_back({"mIsExportBeamSimpleDWG", K::Toggle, {"BeamFrame/isSimpleDWG"}});
    keys.push_back({"mIsExportBeamSimpleMainDim", K::Toggle, {"BeamFrame/isSimpleMainDim"}});
    for (const char* name : {"mDrawRebarAtWallMain", "mWallIncludeBendRebarP", "mWallCTop", "mWallCBottom", "mWallCLeft",
                             "mWallCRight"})
        keys.push_back({name, K::Toggle, {nullptr}});
    keys.push_back({"mStairOrderByNumer", K::Toggle, {"Stair/mStairOrderByNumer"}});
    // The web model.
    for (const char* name : {"mWebBimIncludeProjection", "mWebBimIgnoreLap", "mWebBimRebarDiagramIncludeSubPlateEdge",
                             "mWebBimSimpleType", "mWebBimDetailType"})
        keys.push_back({name, K::Toggle, {nullptr}});
    return keys;
}

// The toggles stored under their own window names get their paths here.
std::vector<ExportOptionKey> withPaths(std::vector<ExportOptionKey> keys)
{
    // The keys hold bare character pointers, so the path strings need an owner that lives as long
    // as the table.
    static std::vector<std::string> paths;
    // Reserving up front keeps the strings in place: a reallocation would move them, and pointers
    // into short strings, whose characters sit in the string object itself, would dangle. One slot
    // per key is enough because the function runs once.
    paths.reserve(keys.size());
    for (ExportOptionKey& key : keys) {
        if (key.windows.size() != 1 || key.windows.front())
            continue;
        const std::string name = key.key;
        std::string parent;
        // rfind with position 0 tests for a prefix, and case counts: mExportPM1 and
        // mExportPMAssembly match here, while mExportPlateInfo and mPMExportTable fall through to
        // the last branch. A new null-path toggle that belongs to another frame needs a branch of
        // its own.
        if (name.rfind("mExportPM", 0) == 0 || name == "mExportRbAssembly")
            parent = "mExportPMLayer/mExportPmCountArrange/";
        else if (name.rfind("mWebBim", 0) == 0)
            parent = "webBim/";
        else if (name.rfind("mWall", 0) == 0 || name == "mDrawRebarAtWallMain")
            parent = "WallFrame/";
        else
            parent = "mExportPMLayer/mPMArrange/";
        paths.push_back(parent + name);
        key.windows.front() = paths.back().c_str();
    }
    return keys;
}

// An empty text passes, so a cleared Digits box is a value that can be stored.
bool allDigits(std::string_view text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

int choiceCount(const ExportOptionKey& key)
{
    return key.kind == K::Combo ? key.count : int(key.windows.size());
}

}  // namespace

// Initialised on first use and not changed afterwards, so the pointers given out by
// findExportOptionKey stay valid for the run of the program.
const std::vector<ExportOptionKey>& exportOptionKeys()
{
    static const std::vector<ExportOptionKey> keys = withPaths(makeKeys());
    return keys;
}

const ExportOptionKey* findExportOptionKey(std::string_view name)
{
    for (const ExportOptionKey& key : exportOptionKeys())
        if (name == key.key)
            return &key;
    return nullptr;
}

bool exportOptionValueFits(const ExportOptionKey& key, const ExportOptionValue& value)
{
    switch (key.kind) {
    case K::Toggle:
        return std::holds_alternative<bool>(value);
    case K::Choice:
    case K::Combo: {
        // get_if gives null when the variant holds another type. With 3 items, as for
        // mExcelFonttype, 0 to 2 fit and 3 does not.
        const int* index = std::get_if<int>(&value);
        return index && *index >= 0 && *index < choiceCount(key);
    }
    case K::Digits: {
        const std::string* text = std::get_if<std::string>(&value);
        // Nine digits at most: 999999999 still fits a 32-bit int, so readLeadingInt cannot
        // overflow on a text that passed.
        return text && text->size() <= 9 && allDigits(*text);
    }
    }
    return false;
}

// Yields the options that could be read; an absent, null or unfitting member leaves no entry, so
// the caller must handle missing keys. Text that cannot be parsed gives an empty result rather
// than an error.
ExportOptionValues parseExportOptions(std::string_view text)
{
    ExportOptionValues values;
    if (text.empty())
        return values;
    Json::Value root;
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    // jsoncpp throws when values nest deeper than this limit, instead of recursing until the stack
    // runs out; the catch below turns that into an empty result.
    builder["stackLimit"] = 64;
    builder["rejectDupKeys"] = false;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors))
            return values;
    } catch (const std::exception&) {
        return values;
    }
    // Value::find works on an object or null value, so an array or a plain number at the root has
    // to be turned away first.
    if (!root.isObject())
        return values;
    for (const ExportOptionKey& key : exportOptionKeys()) {
        const Json::Value* member = root.find(key.key, key.key + std::char_traits<char>::length(key.key));
        if (!member || member->isNull())
            continue;
        ExportOptionValue value;
        // No conversion between types: a Toggle stored as 1 or a Digits value stored as the number
        // 12 is skipped, not reinterpreted.
        if (key.kind == K::Toggle && member->isBool())
            value = member->asBool();
        else if ((key.kind == K::Choice || key.kind == K::Combo) && member->isInt() && !member->isBool())
            value = member->asInt();
        else if (key.kind == K::Digits && member->isString())
            value = member->asString();
        else
            continue;
        // Drops the right type with a bad value, such as index 8 for the eight paths of
        // mExportTypeBtn.
        if (exportOptionValueFits(key, value))
            values.emplace(key.key, std::move(value));
    }
    return values;
}

// Walks the table rather than the map, so entries under unknown names stay out of the text. What
// is written has passed the same test as on reading, so parseExportOptions gives it back
// unchanged.
std::string writeExportOptions(const ExportOptionValues& values)
{
    Json::Value root(Json::objectValue);
    for (const ExportOptionKey& key : exportOptionKeys()) {
        const auto it = values.find(key.key);
        if (it == values.end() || !exportOptionValueFits(key, it->second))
            continue;
        // visit hands over the held type, so the member becomes a JSON boolean, number or string,
        // as parseExportOptions expects for the kind.
        std::visit([&](const auto& v) { root[key.key] = Json::Value(v); }, it->second);
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, root);
}

// Answers false just for a number too large for int, leaving out untouched; text without a leading
// digit counts as 0. So "12mm" gives 12, "" and "-5" give 0, and "99999999999" is refused.
bool readLeadingInt(std::string_view text, int& out)
{
    size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9')
        ++n;
    if (n == 0) {
        out = 0;
        return true;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + n, value);
    if (error != std::errc() || end != text.data() + n)
        return false;
    out = value;
    return true;
}

}  // namespace zel
