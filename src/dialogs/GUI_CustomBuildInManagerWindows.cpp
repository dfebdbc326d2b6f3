// The windows of the settings library manager: its layout's pages, the widgets of the widget
// table with their handlers, the record list, and the page fills. A manager without a GUI has
// none of them; every function here then does nothing.
#include "dialogs/GUI_CustomBuildInManager.h"

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/GraphicsSystem.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/ColumnSectionPreview.h"
#include "catalogue/GroutSleeveProperty.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "catalogue/WalkingRebarProperty.h"
#include "catalogue/WallBuildInProperty.h"
#include "catalogue/WaterStopProperty2.h"
#include "dialogs/CustomBuildInWidgets.h"
#include "dialogs/DialogHelpers.h"
#include "foundation/LogBase.h"
#include "recognition/StrReferenceGraph.h"
#include "render/RenderManager.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"
#include "ui/ViewWindow.h"

namespace zel {

namespace {

// One row per input widget: page index, frame on that page (null when the widget is a direct child
// of the page), widget name, widget kind, validation pattern, tab group and item list. bindWidgets
// walks these rows and subscribes the handlers, and customItemTable turns the last number into
// combo texts. A null pattern means digits only, and list, option, check and button rows carry -1
// as tab group because it is read for Number rows alone. A name may repeat on one page if the
// frames differ, as mRebar_Intensity_vertical does on page 6.
const CustomWidgetSpec kCustomWidgets[] = {
    {0, "radio_0", "Name", CustomWidgetKind::Number, ".*", 1, 0},
    {0, "radio_0", "type", CustomWidgetKind::List, nullptr, -1, 1},
    {0, "radio_0", "size_x", CustomWidgetKind::Number, "[0-9]*", 1, 0},
    {0, "radio_0", "size_y", CustomWidgetKind::Number, nullptr, 1, 0},
    {0, "radio_0", "size_z", CustomWidgetKind::Number, nullptr, 1, 0},
    {0, "radio_0", "mSize_Edge_x", CustomWidgetKind::Number, nullptr, 1, 0},
    {0, "radio_0", "comment", CustomWidgetKind::Number, ".*", 1, 0},
    {0, "radio_0", "mDirTypeType_0", CustomWidgetKind::Option, nullptr, -1, 0},
    {0, "radio_0", "mDirTypeType_1", CustomWidgetKind::Option, nullptr, -1, 0},
    {0, "radio_1", "type2", CustomWidgetKind::List, nullptr, -1, 0},
    {0, "radio_1", "size_x_cablebox", CustomWidgetKind::Number, nullptr, 1, 0},
    {0, "radio_1", "size_y_cablebox", CustomWidgetKind::Number, nullptr, 1, 0},
    {0, "radio_1", "size_x_top_cablebox", CustomWidgetKind::Number, nullptr, 1, 0},
    {0, "radio_1", "size_z_cablebox", CustomWidgetKind::Number, nullptr, 1, 0},
    {0, "radio_1", "mOutPutLineLength_top", CustomWidgetKind::Number, nullptr, 1, 0},
    {0, "radio_1", "mOutPutLineInsideCableBoxDistance", CustomWidgetKind::Number, nullptr, 1, 0},
    {0, "radio_1", "mType2", CustomWidgetKind::List, nullptr, -1, 2},
    {0, "radio_1", "lindir_top", CustomWidgetKind::Check, nullptr, -1, 0},
    {0, "radio_1", "lindir_bottom", CustomWidgetKind::Check, nullptr, -1, 0},
    {1, nullptr, "mName_GroutSleeve", CustomWidgetKind::Number, ".*", 6, 0},
    {1, nullptr, "mDefault_full", CustomWidgetKind::Button, nullptr, -1, 0},
    {1, nullptr, "mDefault_half", CustomWidgetKind::Button, nullptr, -1, 0},
    {1, nullptr, "mHeightTotal", CustomWidgetKind::Number, nullptr, 6, 0},
    {1, nullptr, "mHeightTop", CustomWidgetKind::Number, nullptr, 6, 0},
    {1, nullptr, "mOutSideRadius_top", CustomWidgetKind::Number, nullptr, 6, 0},
    {1, nullptr, "mOutSideRadius_bottom", CustomWidgetKind::Number, nullptr, 6, 0},
    {1, nullptr, "mRebarLenghtTop", CustomWidgetKind::Number, nullptr, 6, 0},
    {1, nullptr, "mRebarLengthBottom", CustomWidgetKind::Number, nullptr, 6, 0},
    {1, nullptr, "mGroutMargin_Top", CustomWidgetKind::Number, nullptr, 6, 0},
    {1, nullptr, "mGroutMargin_Bottom", CustomWidgetKind::Number, nullptr, 6, 0},
    {1, nullptr, "mGroutRadius_Top", CustomWidgetKind::Number, nullptr, 6, 0},
    {1, nullptr, "mGroutRadius_Bottom", CustomWidgetKind::Number, nullptr, 6, 0},
    {1, nullptr, "mInsideRadius", CustomWidgetKind::Number, nullptr, 6, 0},
    {2, nullptr, "cableBox_Name", CustomWidgetKind::Number, ".*", 14, 0},
    {2, nullptr, "cableBox_MaterialQuality", CustomWidgetKind::Number, ".*", 15, 0},
    {2, nullptr, "cableBox_Width", CustomWidgetKind::Number, "[0-9.]*", 16, 0},
    {2, nullptr, "cableBox_Length", CustomWidgetKind::Number, "[0-9.]*", 17, 0},
    {2, nullptr, "cableBox_Height", CustomWidgetKind::Number, "[0-9.]*", 18, 0},
    {2, nullptr, "cableBox_LocknutCount", CustomWidgetKind::Number, "[0-9.]*", 19, 0},
    {2, nullptr, "cableBox_LocknutDiameter", CustomWidgetKind::Number, "[0-9.]*", 20, 0},
    {2, nullptr, "cableBox_LocknutCount2", CustomWidgetKind::Number, "[0-9.]*", 21, 0},
    {2, nullptr, "cableBox_LocknutDiameter2", CustomWidgetKind::Number, "[0-9.]*", 22, 0},
    {3, nullptr, "WaterStop_Name", CustomWidgetKind::Number, ".*", 23, 0},
    {3, nullptr, "WaterStop_MaterialQuality", CustomWidgetKind::Number, ".*", 24, 0},
    {3, nullptr, "WaterStop_Diameter", CustomWidgetKind::Number, "[0-9.]*", 25, 0},
    {3, nullptr, "WaterStop_Height", CustomWidgetKind::Number, "[0-9.]*", 26, 0},
    {4, nullptr, "mName_WalkingRebar", CustomWidgetKind::Number, "[0-9a-zA-z-_.()/\\*]*", 2, 0},
    {4, "StaticImage", "mWalkingRebar_height", CustomWidgetKind::Number, nullptr, 2, 0},
    {4, "StaticImage", "mWalkingRebar_width", CustomWidgetKind::Number, nullptr, 2, 0},
    {4, "StaticImage", "mWalkingRebar_top", CustomWidgetKind::Number, nullptr, 2, 0},
    {4, "StaticImage", "mWalkingRebar_side", CustomWidgetKind::Number, nullptr, 2, 0},
    {4, "StaticImage", "mWalkingRebar_bottom", CustomWidgetKind::Number, nullptr, 2, 0},
    {5, nullptr, "mName_RingRebar", CustomWidgetKind::Number, ".*", 4, 0},
    {5, nullptr, "mRingPropertyType_0", CustomWidgetKind::Option, nullptr, -1, 0},
    {5, nullptr, "mRingPropertyType_1", CustomWidgetKind::Option, nullptr, -1, 0},
    {5, nullptr, "mRingPropertyType_2", CustomWidgetKind::Option, nullptr, -1, 0},
    {5, nullptr, "mRingPropertyType_3", CustomWidgetKind::Option, nullptr, -1, 0},
    {5, "mRingRBFrame", "mHeightTotal", CustomWidgetKind::Number, nullptr, 4, 0},
    {5, "mRingRBFrame", "mRingDiameterD1", CustomWidgetKind::Number, nullptr, 4, 0},
    {5, "mRingRBFrame", "mWidthL1", CustomWidgetKind::Number, nullptr, 4, 0},
    {5, "mRingRBFrame", "mHeightH1", CustomWidgetKind::Number, nullptr, 4, 0},
    {5, "mRingRBFrame", "mHeightH3", CustomWidgetKind::Number, nullptr, 4, 0},
    {5, "mRingRBFrame", "mRebarRadius", CustomWidgetKind::Number, nullptr, 4, 0},
    {5, "mRingRBFrame", "mRebarRadius2", CustomWidgetKind::Number, nullptr, 4, 0},
    {5, "mRingRBFrame", "mLengthL2", CustomWidgetKind::Number, nullptr, 4, 0},
    {5, "mRingRBFrame", "mLengthL3", CustomWidgetKind::Number, nullptr, 4, 0},
    {5, "mRingRBFrame", "mLengthL4", CustomWidgetKind::Number, nullptr, 4, 0},
    {5, "mDDFrame", "mDDType", CustomWidgetKind::List, nullptr, -1, 5},
    {5, "mDDFrame", "mHeightTotalH_DDdata", CustomWidgetKind::Number, nullptr, 5, 0},
    {5, "mDDFrame", "mRadius_top_DDdata", CustomWidgetKind::Number, nullptr, 5, 0},
    {5, "mDDFrame", "mRadius_main_DDdata", CustomWidgetKind::Number, nullptr, 5, 0},
    {5, "mDDFrame", "mRadius_bottom_DDdata", CustomWidgetKind::Number, nullptr, 5, 0},
    {5, "mDDFrame", "mRadius_Concorethole_DDdata", CustomWidgetKind::Number, nullptr, 5, 0},
    {5, "mDDFrame", "mMin_EdgeSapce", CustomWidgetKind::Number, nullptr, 5, 0},
    {6, nullptr, "mColumnName", CustomWidgetKind::Number, "[0-9a-zA-z-_.()/\\*]*", 7, 0},
    {6, nullptr, "mIsSectionShape_Cycle_0", CustomWidgetKind::Option, nullptr, -1, 0},
    {6, nullptr, "mIsSectionShape_Cycle_1", CustomWidgetKind::Option, nullptr, -1, 0},
    {6, nullptr, "mShowcoulorhoop", CustomWidgetKind::Check, nullptr, -1, 0},
    {6, nullptr, "mIsAutoVerticalPosition", CustomWidgetKind::Check, nullptr, -1, 0},
    {6, nullptr, "mIsAutoSizeByPlane", CustomWidgetKind::Check, nullptr, -1, 0},
    {6, "mRecParmFram", "mSize_x", CustomWidgetKind::Number, nullptr, 8, 0},
    {6, "mRecParmFram", "mSize_y", CustomWidgetKind::Number, nullptr, 8, 0},
    {6, "mRecParmFram", "mRbCount_BSide", CustomWidgetKind::Number, nullptr, 8, 0},
    {6, "mRecParmFram", "mRbCount_HSide", CustomWidgetKind::Number, nullptr, 8, 0},
    {6, "mRecParmFram", "mRbCountEachPosition_BSide", CustomWidgetKind::Number, nullptr, 8, 0},
    {6, "mRecParmFram", "mRbCountEachPosition_HSide", CustomWidgetKind::Number, nullptr, 8, 0},
    {6, "mRecParmFram", "mRbCountEachPosition_Conner", CustomWidgetKind::Number, nullptr, 8, 0},
    {6, "mRecParmFram", "mRbRadius_BSide", CustomWidgetKind::Number, nullptr, 8, 0},
    {6, "mRecParmFram", "mRbRadius_HSide", CustomWidgetKind::Number, nullptr, 8, 0},
    {6, "mRecParmFram", "mRbRadius_Conner", CustomWidgetKind::Number, nullptr, 8, 0},
    {6, "mRecParmFram", "mRebar_Intensity_vertical", CustomWidgetKind::List, nullptr, -1, 6},
    {6, "mCycleParmFram", "mSize_c", CustomWidgetKind::Number, nullptr, 8, 0},
    {6, "mCycleParmFram", "mRbCount_Cycle", CustomWidgetKind::Number, nullptr, 8, 0},
    {6, "mCycleParmFram", "mRbCountEachPosition_Cycle", CustomWidgetKind::Number, nullptr, 8, 0},
    {6, "mCycleParmFram", "mRbRadius_Conner2", CustomWidgetKind::Number, nullptr, 8, 0},
    {6, "mCycleParmFram", "mRotateCycleStartRb", CustomWidgetKind::Check, nullptr, -1, 0},
    {6, "mCycleParmFram", "mRebar_Intensity_vertical", CustomWidgetKind::List, nullptr, -1, 6},
    {6, "hoopframe", "mHoopRaduis", CustomWidgetKind::Number, nullptr, 8, 0},
    {6, "hoopframe", "mHoopSpace1", CustomWidgetKind::Number, nullptr, 8, 0},
    {6, "hoopframe", "mHoopSpace2", CustomWidgetKind::Number, nullptr, 8, 0},
    {6, "hoopframe", "mRebar_Intensity_hoop", CustomWidgetKind::List, nullptr, -1, 6},
    {6, "hoopframe", "mAddHoopType_0", CustomWidgetKind::Option, nullptr, -1, 0},
    {6, "hoopframe", "mAddHoopType_1", CustomWidgetKind::Option, nullptr, -1, 0},
    {6, "hoopframe", "mAddHoop", CustomWidgetKind::Button, nullptr, -1, 0},
    {6, "hoopframe", "mClearHoop", CustomWidgetKind::Button, nullptr, -1, 0},
    {6, nullptr, "mImportDwg", CustomWidgetKind::Button, nullptr, -1, 0},
    {6, nullptr, "mAsignArea", CustomWidgetKind::Button, nullptr, -1, 0},
    {6, nullptr, "mAsignVertical", CustomWidgetKind::Button, nullptr, -1, 0},
    {6, nullptr, "mAsignHoop", CustomWidgetKind::Button, nullptr, -1, 0},
    {6, nullptr, "mAsignColumnCon", CustomWidgetKind::Button, nullptr, -1, 0},
    {6, nullptr, "mSearchColumn2d", CustomWidgetKind::Button, nullptr, -1, 0},
    {6, nullptr, "mSearchColumn2dSize", CustomWidgetKind::Button, nullptr, -1, 0},
    {7, nullptr, "mBeamName", CustomWidgetKind::Number, "[0-9a-zA-z-_.()/\\*]*", 8, 0},
    {7, nullptr, "mWidth", CustomWidgetKind::Number, nullptr, 9, 0},
    {7, nullptr, "mHeight", CustomWidgetKind::Number, nullptr, 9, 0},
    {7, nullptr, "mOffset_y", CustomWidgetKind::Number, "[0-9-]*", 9, 0},
    {7, nullptr, "mHeightOnsite_0", CustomWidgetKind::Number, nullptr, 9, 0},
    {7, nullptr, "mHeightOnsite_1", CustomWidgetKind::Number, nullptr, 9, 0},
    {7, nullptr, "mRebarCount_Top", CustomWidgetKind::Number, nullptr, 10, 0},
    {7, nullptr, "mRebarRadius_Top", CustomWidgetKind::Number, nullptr, 10, 0},
    {7, nullptr, "mRebarCount_Top2", CustomWidgetKind::Number, nullptr, 10, 0},
    {7, nullptr, "mRebarRadius_Top2", CustomWidgetKind::Number, nullptr, 10, 0},
    {7, nullptr, "mRebarCount2_Top", CustomWidgetKind::Number, nullptr, 10, 0},
    {7, nullptr, "mRebarRadius2_Top", CustomWidgetKind::Number, nullptr, 10, 0},
    {7, nullptr, "mRebarCount2_Top2", CustomWidgetKind::Number, nullptr, 10, 0},
    {7, nullptr, "mRebarRadius2_Top2", CustomWidgetKind::Number, nullptr, 10, 0},
    {7, nullptr, "mRebarCount_Top_UnExtended", CustomWidgetKind::Number, nullptr, 10, 0},
    {7, nullptr, "mRebarCount2_Top_UnExtended", CustomWidgetKind::Number, nullptr, 10, 0},
    {7, nullptr, "mRebarIntensity_Top", CustomWidgetKind::List, nullptr, -1, 6},
    {7, nullptr, "mRebarCount_Bottom", CustomWidgetKind::Number, nullptr, 11, 0},
    {7, nullptr, "mRebarRadius_Bottom", CustomWidgetKind::Number, nullptr, 11, 0},
    {7, nullptr, "mRebarCount_Bottom2", CustomWidgetKind::Number, nullptr, 11, 0},
    {7, nullptr, "mRebarRadius_Bottom2", CustomWidgetKind::Number, nullptr, 11, 0},
    {7, nullptr, "mRebarCount2_Bottom", CustomWidgetKind::Number, nullptr, 11, 0},
    {7, nullptr, "mRebarRadius2_Bottom", CustomWidgetKind::Number, nullptr, 11, 0},
    {7, nullptr, "mRebarCount2_Bottom2", CustomWidgetKind::Number, nullptr, 11, 0},
    {7, nullptr, "mRebarRadius2_Bottom2", CustomWidgetKind::Number, nullptr, 11, 0},
    {7, nullptr, "mRebarCount_Bottom_UnExtended", CustomWidgetKind::Number, nullptr, 11, 0},
    {7, nullptr, "mRebarCount2_Bottom_UnExtended", CustomWidgetKind::Number, nullptr, 11, 0},
    {7, nullptr, "mRebarIntensity_Bottom", CustomWidgetKind::List, nullptr, -1, 6},
    {7, nullptr, "mIsTwistMatchTwist_0", CustomWidgetKind::Option, nullptr, -1, 0},
    {7, nullptr, "mIsTwistMatchTwist_1", CustomWidgetKind::Option, nullptr, -1, 0},
    {7, nullptr, "mRebarCount_Twist", CustomWidgetKind::Number, nullptr, 12, 0},
    {7, nullptr, "mRebarRadius_Twist", CustomWidgetKind::Number, nullptr, 12, 0},
    {7, nullptr, "mRebarIntensity_Twist", CustomWidgetKind::List, nullptr, -1, 6},
    {7, nullptr, "mRebarRadius_Hoop", CustomWidgetKind::Number, nullptr, 13, 0},
    {7, nullptr, "mRebarCount_HoopLimb", CustomWidgetKind::Number, nullptr, 13, 0},
    {7, nullptr, "mRebarSpaceDensty_Hoop", CustomWidgetKind::Number, nullptr, 13, 0},
    {7, nullptr, "mRebarSpace_Hoop", CustomWidgetKind::Number, nullptr, 13, 0},
    {7, nullptr, "mRebarIntensity_Hoop", CustomWidgetKind::List, nullptr, -1, 6},
    {7, nullptr, "mFillUnSearchedVal", CustomWidgetKind::Button, nullptr, -1, 0},
    {7, nullptr, "mFindBeam", CustomWidgetKind::Button, nullptr, -1, 0},
    {7, nullptr, "mZomeToPreviewBeam", CustomWidgetKind::Button, nullptr, -1, 0},
    {7, nullptr, "mZomeToNextBeam", CustomWidgetKind::Button, nullptr, -1, 0},
    {8, "radio_0", "Name", CustomWidgetKind::Number, ".*", 1, 0},
    {8, "radio_0", "type", CustomWidgetKind::List, nullptr, -1, 3},
    {8, "radio_0", "size_x", CustomWidgetKind::Number, nullptr, 1, 0},
    {8, "radio_0", "size_y", CustomWidgetKind::Number, nullptr, 1, 0},
    {8, "radio_0", "comment", CustomWidgetKind::Number, ".*", 1, 0},
    {8, "radio_0", "mPullMouldEle", CustomWidgetKind::List, nullptr, -1, 4},
    {9, nullptr, "SteelPipeWalkingName", CustomWidgetKind::Number, "[0-9a-zA-z-_.()/\\*]*", 3, 0},
    {9, "StaticImage", "SteelPipeWalk_height", CustomWidgetKind::Number, nullptr, 3, 0},
    {9, "StaticImage", "SteelPipeWalk_width", CustomWidgetKind::Number, nullptr, 3, 0},
    {9, "StaticImage", "SteelPipeWalk_top", CustomWidgetKind::Number, nullptr, 3, 0},
    {9, "StaticImage", "SteelPipeWalk_side", CustomWidgetKind::Number, nullptr, 3, 0},
};

// The position of a text in its list is the value the records store, so entries can't be reordered
// or removed without changing what saved numbers mean. In the wall list, for example, 0 is the
// cable box and 7 the load-bearing tie, and fillPage tests those numbers directly. The grade list
// holds indices 0 to 3; fillPage treats 4 as a grade that isn't given, so a fifth entry would
// clash with that.
const std::vector<const char*>& customItemTable(int32_t table)
{
    // Table number 0, used by the type2 combo, gives this empty list; that combo gets its items
    // each time it drops down.
    static const std::vector<const char*> none;
    static const std::vector<const char*> wallTypes = {"线盒",       "埋件",       "圆孔",       "方孔",
                                                       "上半压线槽", "下半压线槽", "通高压线槽", "承重拉结件（空腔墙用）"};
    static const std::vector<const char*> pipes = {"双管", "单管"};
    static const std::vector<const char*> beamTypes = {"圆孔", "方孔", "拉模孔"};
    static const std::vector<const char*> tieHoles = {"到预制面", "到板面"};
    static const std::vector<const char*> anchors = {
        "KK1.3*120 (1.3T)", "KK2.5*170 (2.5T)", "KK4*210 (4.0T)",   "KK5*240 (5.0T)",  "KK7.5*300 (7.5T)",
        "KK10*340 (10.0T)", "KK15*400 (15.0T)", "KK20*500 (20.0T)", "KK32*700 (32.0T)"};
    static const std::vector<const char*> grades = {"HPB300", "HRB335", "HRB400", "HRB500"};
    switch (table) {
    case 1: return wallTypes;
    case 2: return pipes;
    case 3: return beamTypes;
    case 4: return tieHoles;
    case 5: return anchors;
    case 6: return grades;
    default: return none;
    }
}

// The nearest whole number of value x factor.
std::string scaledText(float value, float factor)
{
    // The product is formed in double and rounded, because truncating would lose a unit on values
    // a float can't hold exactly: 0.29f is slightly below 0.29, so times 1000 it gives 289.99999,
    // which rounds to 290 but would truncate to 289. Halves round away from zero. Lengths are
    // shown with factor 1000, and radii and half sizes with 2000, so that a stored radius of 0.01
    // appears as the diameter 20.
    return std::to_string(int64_t(std::lround(double(value) * double(factor))));
}

}  // namespace

// The table itself has internal linkage, so other source files reach it through this span. Its
// rows live as long as the program, which lets specOf keep plain pointers to them.
std::span<const CustomWidgetSpec> customWidgetTable() { return kCustomWidgets; }

// ---- building ------------------------------------------------------------------------------------

void GUI_CustomBuildInManager::buildWindows()
{
    // Without a CEGUI window manager widgets_ stays null, and the other functions test widgets_ or
    // the window they looked up before using it.
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager)
        return;
    CEGUI::Window* top = nullptr;
    try {
        // loadLayoutFromFile throws when the file is missing or malformed. Catching it here leaves
        // the manager without windows instead of letting the exception reach the caller.
        top = manager->loadLayoutFromFile(kLayout);
    } catch (const CEGUI::Exception& error) {
        consolePrint(std::string("无法读取界面文件 ") + kLayout + ": " + error.getMessage().c_str(), kConsoleError);
        return;
    }
    // CEGUI's getChild throws for an unknown name, so each lookup in this file is preceded by
    // isChild or goes through a helper that returns null.
    CEGUI::Window* root = top->isChild("CustomBuildInManager") ? top->getChild("CustomBuildInManager") : nullptr;
    if (!root) {
        // The loaded tree belongs to nobody yet, so it has to be destroyed before this early
        // return or it would stay in the window manager.
        manager->destroyWindow(top);
        return;
    }
    widgets_ = std::make_unique<CustomBuildInWidgets>();
    CustomBuildInWidgets& w = *widgets_;
    // The layout file holds the main window and the ten pages side by side under one top window.
    // The main window is taken out first, then each page, because destroying top at the end also
    // destroys whatever is still attached to it.
    top->removeChild(root);
    root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    setRootWindow(root);
    for (int32_t k = 0; k < 10; ++k) {
        const std::string radio = "mSettingType_" + std::to_string(k);
        if (root->isChild(radio)) {
            w.radios[size_t(k)] = root->getChild(radio);
            // The radio's number is captured by value and is the kind used everywhere else:
            // mSettingType_6 opens settingFrame_6, whose widgets have page index 6 in the table.
            w.radios[size_t(k)]->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                                [this, k](const CEGUI::EventArgs&) {
                                                    onKindRadio(k);
                                                    return true;
                                                });
        }
        const std::string pageName = "settingFrame_" + std::to_string(k);
        if (top->isChild(pageName)) {
            CEGUI::Window* page = top->getChild(pageName);
            // Pages end up without a parent and are kept in w.pages. attachPage hangs one into the
            // property frame when needed, and destroyWindows has to destroy them separately, since
            // the root window doesn't own a detached page.
            top->removeChild(page);
            page->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 1), CEGUI::UDim(0, 1)));
            w.pages[size_t(k)] = page;
        }
    }
    // By now everything worth keeping has been removed from top, so this drops only the wrapper
    // and the children nobody asked for.
    manager->destroyWindow(top);
    // Returns null for a control the layout lacks. The members filled from it are tested before
    // each use, so a reduced layout loses the function of that control and nothing else.
    auto child = [root](const char* name) { return root->isChild(name) ? root->getChild(name) : nullptr; };
    w.listFrame = child("listFrame");
    w.propertyFrame = child("propertyFrame");
    w.add = child("add");
    w.purge = child("delete");
    w.applyAll = child("mApplyAllChanges");
    w.deleteFromModel = child("mDelFromModel");
    for (CEGUI::Window* button : {w.add, w.purge, w.applyAll, w.deleteFromModel})
        if (button)
            button->subscribeEvent(CEGUI::PushButton::EventClicked, [this, button](const CEGUI::EventArgs&) {
                onFrameButton(button);
                return true;
            });
    // The wall built-in page keeps its cable-box widgets in one container with the others.
    if (CEGUI::Window* page = w.pages[0]; page && page->isChild("radio_0") && page->isChild("radio_1")) {
        // The table still names radio_1 as the frame of the cable-box widgets. After this move
        // they are children of radio_0, and bindWidgets translates the frame name accordingly.
        // CEGUI wants distinct names among siblings, which is why the two groups must not share a
        // widget name.
        CEGUI::Window* first = page->getChild("radio_0");
        CEGUI::Window* second = page->getChild("radio_1");
        // Index 0 is taken each time because removing a child shifts the remaining ones down;
        // counting upwards would skip every second widget.
        while (second->getChildCount() > 0) {
            CEGUI::Window* moved = second->getChildAtIdx(0);
            // Converts the position from one container to the other so that the widget stays where
            // it was on the page. With the second container at 200, the first at 150 and a widget
            // at 10, the new value is 10 + 200 - 150 = 60, and 150 + 60 is again 210.
            const CEGUI::UVector2 at = moved->getPosition() + second->getPosition() - first->getPosition();
            second->removeChild(moved);
            first->addChild(moved);
            moved->setPosition(at);
        }
        manager->destroyWindow(second);
    }
    if (CEGUI::Window* page = w.pages[5]) {
        // The four pictures are stacked on the same spot; fillPage shows the one that matches the
        // record's type and hides the others.
        for (int i = 0; i < 4; ++i)
            if (CEGUI::Window* picture = findInPage(5, "mRingPropertyType_Img_" + std::to_string(i)))
                picture->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 260), CEGUI::UDim(0, 30)));
        if (page->isChild("mDDFrame") && page->isChild("mRingRBFrame")) {
            // The two parameter frames of the ring page share one place, so at most one may be
            // visible. fillPage switches them by type, and until its first run the anchor frame is
            // hidden here.
            page->getChild("mDDFrame")->setPosition(page->getChild("mRingRBFrame")->getPosition());
            page->getChild("mDDFrame")->setVisible(false);
        }
    }
    // The rectangular and the round column frame are laid over each other in the same way, and
    // fillPage shows one of them according to isCycle.
    if (CEGUI::Window* page = w.pages[6]; page && page->isChild("mCycleParmFram") && page->isChild("mRecParmFram"))
        page->getChild("mCycleParmFram")->setPosition(page->getChild("mRecParmFram")->getPosition());
    // Has to come after the containers were merged, because the widgets of radio_1 are looked up
    // among the children of radio_0.
    bindWidgets();
    w.list = std::make_unique<TreeView_Container>();
    if (w.listFrame)
        w.list->attachTo(w.listFrame);
    w.list->setMultiSelect(false);
    w.list->setFilterBarVisible(true);
    w.list->layoutHeader();
    w.list->subscribeEvent(TreeView_Container::EventItemSelectionStateChanged, [this](TreeView_Container& list) {
        const std::vector<int> chosen = list.getSelectedIndices();
        // The flag is cleared while selectRecord runs, so handlers raised in between aren't
        // skipped because of a value left by an outer update, and the earlier value is put back
        // afterwards.
        const bool saved = updating;
        updating = false;
        // An index of -1 tells selectRecord that nothing is chosen. Otherwise the index comes from
        // the first selected item's user data, where fillRecordList stored the position in
        // listEntries_, and not from the item's place in the tree.
        int32_t index = -1;
        if (!chosen.empty())
            for (const auto& item : *list.currentItems)
                if (item && item->selected) {
                    index = int32_t(item->userData);
                    break;
                }
        selectRecord(index);
        updating = saved;
    });
    width = uint32_t(root->getPixelSize().d_width);
    height = uint32_t(root->getPixelSize().d_height);
}

// Does nothing when no windows were built, so it may be called repeatedly. When CEGUI's window
// manager is already gone, the windows are gone with it, and only the bookkeeping in widgets_ is
// released.
void GUI_CustomBuildInManager::destroyWindows()
{
    if (!widgets_)
        return;
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    // The list sits inside listFrame, a child of the root window, so it is released while that
    // frame still exists.
    widgets_->list.reset();
    if (manager) {
        detach();
        // Pages are taken out of the property frame before being destroyed one by one. A page
        // still attached when the root goes down would be destroyed with it.
        detachPages();
        for (CEGUI::Window* page : widgets_->pages)
            if (page)
                manager->destroyWindow(page);
        if (CEGUI::Window* root = rootWindow()) {
            if (CEGUI::Window* parent = root->getParent())
                parent->removeChild(root);
            // The stored root pointer is cleared before the window is destroyed, so that nothing
            // reached through rootWindow() during destruction sees a dying window.
            setRootWindow(nullptr);
            manager->destroyWindow(root);
        }
    }
    // Also drops byName and specOf, whose window pointers are no longer valid at this point.
    widgets_.reset();
}

// Looks below a page by name alone and so also finds labels, pictures and frames that have no row
// in the widget table. pageWidget and frameWidget, by contrast, know only what bindWidgets
// registered. A kind outside 0 to 9 gives null.
CEGUI::Window* GUI_CustomBuildInManager::findInPage(int32_t kind, const std::string& name) const
{
    if (!widgets_ || kind < 0 || kind >= 10)
        return nullptr;
    return findWindowBelow(widgets_->pages[size_t(kind)], name.c_str());
}

// Registers each table row whose page and widget exist in the layout, then subscribes the events
// for its kind. Rows without a widget are skipped silently, and later lookups for them return
// null, which the fill helpers accept. The handlers capture this and raw window pointers, so the
// windows have to be gone before the manager is.
void GUI_CustomBuildInManager::bindWidgets()
{
    CustomBuildInWidgets& w = *widgets_;
    for (const CustomWidgetSpec& spec : customWidgetTable()) {
        CEGUI::Window* parent = w.pages[size_t(spec.kind)];
        if (!parent)
            continue;
        CEGUI::Window* window = nullptr;
        if (spec.frame) {
            // Frames keep their names; the wall built-in page's second container went into the first.
            const char* frame = std::strcmp(spec.frame, "radio_1") == 0 ? "radio_0" : spec.frame;
            if (CEGUI::Window* f = findInPage(spec.kind, frame))
                for (size_t i = 0; i < f->getChildCount(); ++i)
                    if (f->getChildAtIdx(i)->getName() == spec.name)
                        window = f->getChildAtIdx(i);
        } else if (parent->isChild(spec.name)) {
            window = parent->getChild(spec.name);
        }
        if (!window)
            continue;
        // The key keeps the frame name as written in the table, so a cable-box widget is still
        // found under radio_1 although it now lives in radio_0. Rows without a frame use an empty
        // string, because the key can't hold a null pointer.
        w.byName[{spec.kind, spec.frame ? spec.frame : "", spec.name}] = window;
        w.specOf[window] = &spec;
        switch (spec.type) {
        case CustomWidgetKind::Number:
            if (auto* box = dynamic_cast<CEGUI::Editbox*>(window)) {
                // Rows without a pattern accept whole non-negative numbers only. Boxes that need a
                // sign, a decimal point or free text have to say so in the table, as mOffset_y
                // does with its minus sign.
                box->setValidationString(spec.validation ? spec.validation : "[0-9]*");
                // Records the text the box had when it got the focus. onBoxAccepted compares with
                // it to tell a real edit from the focus merely passing through.
                box->subscribeEvent(CEGUI::Window::EventActivated,
                                    CEGUI::Event::Subscriber(&GUI_Base::rememberActivatedText, static_cast<GUI_Base*>(this)));
                // One handler serves both the Enter key and the loss of focus, so an edit is taken
                // over either way. The second event of a pair finds the text already recorded by
                // the first and does nothing.
                auto accepted = [this, box](const CEGUI::EventArgs&) {
                    onBoxAccepted(box);
                    return true;
                };
                box->subscribeEvent(CEGUI::Editbox::EventTextAccepted, accepted);
                box->subscribeEvent(CEGUI::Window::EventDeactivated, accepted);
                addToTabGroup(spec.tabGroup, box);
                const std::string name = spec.name;
                // These four size boxes also report each keystroke through setSizeText, before the
                // value is accepted. Field 0 is the width or diameter and field 1 the length or
                // height. Texts written with updating set are ignored, and so is a change on a
                // page whose radio isn't the current one.
                if (name == "cableBox_Width" || name == "cableBox_Length" || name == "WaterStop_Diameter" ||
                    name == "WaterStop_Height")
                    box->subscribeEvent(CEGUI::Window::EventTextChanged, [this, box, name](const CEGUI::EventArgs&) {
                        if (updating)
                            return true;
                        const int32_t kind = name.rfind("cableBox", 0) == 0 ? 2 : 3;
                        const int32_t field = name == "cableBox_Width" || name == "WaterStop_Diameter" ? 0 : 1;
                        if (radioKind == kind)
                            setSizeText(kind, field, box->getText().c_str());
                        return true;
                    });
            }
            break;
        case CustomWidgetKind::List:
            if (auto* combo = dynamic_cast<CEGUI::Combobox*>(window)) {
                std::vector<std::string> texts;
                for (const char* text : customItemTable(spec.items))
                    texts.emplace_back(text);
                fillComboItems(combo, texts);
                // Read-only editing means that the combo's text can only come from its items, so
                // the accepted item has an index that can be stored.
                combo->setReadOnly(true);
                combo->setMouseInputPropagationEnabled(true);
                combo->subscribeEvent(CEGUI::Combobox::EventListSelectionAccepted, [this, combo](const CEGUI::EventArgs&) {
                    if (updating)
                        return true;
                    restoreUpdatingFlag scope(updating);
                    CEGUI::ListboxItem* item = combo->getSelectedItem();
                    // Both the index and the text are passed on. Fixed lists are identified by
                    // position, while the items of type2 are the record names that were in the
                    // cable-box library when the list dropped down.
                    if (item)
                        chooseListItem(combo->getName().c_str(), int32_t(combo->getItemIndex(item)), item->getText().c_str());
                    return true;
                });
                combo->subscribeEvent(CEGUI::Combobox::EventDropListRemoved, [combo](const CEGUI::EventArgs&) {
                    // Undoes the change made when the list dropped down, so that the closed combo
                    // is again cut off at the edge of its frame.
                    combo->setClippedByParent(true);
                    combo->getPushButton()->moveToFront();
                    return true;
                });
                combo->subscribeEvent(CEGUI::Combobox::EventDropListDisplayed, [this, combo](const CEGUI::EventArgs&) {
                    if (updating)
                        return true;
                    restoreUpdatingFlag scope(updating);
                    // While open, the drop list may extend beyond the page; with clipping left on,
                    // its lower items would be cut off at the parent's border.
                    combo->setClippedByParent(false);
                    if (combo->getEditbox()->isActive())
                        combo->getPushButton()->moveToFront();
                    // Refilled on every opening, so records added, renamed or removed in the
                    // cable-box library since the last time are reflected.
                    if (combo->getName() == "type2") {
                        std::vector<std::string> names;
                        for (const auto& record : getPropertyLibrary(kPropertyCableBox).snapshot())
                            names.push_back(record->name);
                        fillComboItems(combo, names);
                    }
                    return true;
                });
            }
            break;
        case CustomWidgetKind::Option:
        case CustomWidgetKind::Check:
            // CEGUI raises this event for selecting and for deselecting, so choosing one option of
            // a group also reports the one that was switched off. onToggle sorts that out.
            window->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged, [this, window](const CEGUI::EventArgs&) {
                onToggle(window);
                return true;
            });
            break;
        case CustomWidgetKind::Button:
            window->subscribeEvent(CEGUI::PushButton::EventClicked, [this, window](const CEGUI::EventArgs&) {
                onPageButton(window);
                return true;
            });
            // Some assign buttons carry a small confirm button inside them. It starts hidden, is
            // shown by updateAssignConfirmButtons once its category has entities, and passes the
            // outer button's name because that is what identifies the category.
            if (window->isChild("SOk")) {
                CEGUI::Window* ok = window->getChild("SOk");
                ok->setVisible(false);
                ok->subscribeEvent(CEGUI::PushButton::EventClicked, [this, window](const CEGUI::EventArgs&) {
                    onConfirmCategory(window->getName().c_str());
                    return true;
                });
            }
            break;
        }
    }
}

// Ignores the frame and returns the first registered match. For a name that exists in two frames
// of the page, the result depends on the order of the map, so such widgets have to be fetched with
// frameWidget.
CEGUI::Window* GUI_CustomBuildInManager::pageWidget(int32_t kind, const std::string& name) const
{
    if (!widgets_)
        return nullptr;
    for (const auto& [key, window] : widgets_->byName)
        if (std::get<0>(key) == kind && std::get<2>(key) == name)
            return window;
    return nullptr;
}

// Exact lookup by page, frame and name. The frame is the one written in the table; for a widget
// directly on the page, pass an empty string and not null.
CEGUI::Window* GUI_CustomBuildInManager::frameWidget(int32_t kind, const char* frame, const std::string& name) const
{
    if (!widgets_)
        return nullptr;
    const auto it = widgets_->byName.find({kind, frame, name});
    return it == widgets_->byName.end() ? nullptr : it->second;
}

// ---- handlers ---------------------------------------------------------------------------------------

void GUI_CustomBuildInManager::onKindRadio(int32_t kind)
{
    if (updating || !widgets_)
        return;
    auto* radio = dynamic_cast<CEGUI::ToggleButton*>(widgets_->radios[size_t(kind)]);
    // The radio that loses its selection raises the same event, and only the newly selected one
    // may switch the page.
    if (!radio || !radio->isSelected())
        return;
    // Set before refresh so that the refresh already works with the new kind.
    radioKind = kind;
    refresh();
    applyPendingChanges();
    if (kind == kPropertyColumnSection) {
        // The view is saved only when none is held, so entering the column page again doesn't
        // overwrite the view from before the preview with the preview's own view. Choosing any
        // other kind goes through restoreColumnView.
        if (!savedView)
            if (GraphicsSystem* gs = GraphicsSystem::getSingletonPtr())
                savedView = std::make_unique<ViewState>(gs->saveViewState());
        showColumnPreview();
    } else {
        restoreColumnView(false);
    }
    // Removing a type from the model is offered for cable boxes and water stops only; the button
    // is hidden for the other kinds.
    showDeleteFromModel(kind == kPropertyCableBox || kind == kPropertyWaterStop);
}

void GUI_CustomBuildInManager::onFrameButton(CEGUI::Window* button)
{
    if (updating || !widgets_)
        return;
    if (button == widgets_->add) {
        // Adding a record leaves the undo history alone and returns early. The other three buttons
        // clear the history before they act.
        restoreUpdatingFlag scope(updating);
        addRecord();
        return;
    }
    clearUndoHistory(true);
    if (button == widgets_->purge)
        purgeUnused();
    else if (button == widgets_->applyAll)
        applyPendingChanges();
    else if (button == widgets_->deleteFromModel)
        removeTypeFromModel();
}

// Takes over an edited box. Unchanged text ends it at once; otherwise the text goes to acceptText
// or acceptNumber. Accepted input releases the focus, while refused input makes the box show the
// record's value again, prints a hint and puts the cursor back with everything selected, ready to
// be typed over.
void GUI_CustomBuildInManager::onBoxAccepted(CEGUI::Window* window)
{
    if (updating || !widgets_)
        return;
    auto* box = dynamic_cast<CEGUI::Editbox*>(window);
    const auto it = widgets_->specOf.find(window);
    if (!box || it == widgets_->specOf.end())
        return;
    box->setSelection(0, 0);
    if (box->getText() == lastActivatedText())
        return;
    // Stored before the value is applied, so that Enter followed by the loss of focus applies an
    // edit once. If 200 is changed to 250, the first event records 250 and the second finds it
    // equal and returns.
    lastActivatedText() = box->getText();
    const int32_t kind = it->second->kind;
    const std::string name = it->second->name;
    const std::string text = box->getText().c_str();
    static const char* const kNameBoxes[] = {"Name", "mName_GroutSleeve", "cableBox_Name", "WaterStop_Name",
                                             "mName_WalkingRebar", "mName_RingRebar", "mColumnName", "mBeamName",
                                             "SteelPipeWalkingName"};
    // All boxes of the grout sleeve page take the text route, its numeric ones included. On the
    // other pages only the name boxes listed above do, and everything else goes to acceptNumber.
    bool textHandler = kind == kPropertyGroutSleeve;
    for (const char* n : kNameBoxes)
        textHandler = textHandler || name == n;
    bool accepted = false;
    {
        // The braces end the scope before refresh is called below, so the refresh doesn't run
        // under the flag set for the acceptance.
        restoreUpdatingFlag scope(updating);
        accepted = textHandler ? acceptText(kind, name, text) : acceptNumber(kind, name, text);
    }
    // The refresh is skipped in one case, a text-route value that was accepted. After a number it
    // shows the value as stored, and after a refusal it replaces the rejected input.
    if (!textHandler || !accepted)
        refresh();
    if (accepted) {
        restoreUpdatingFlag scope(updating);
        // Deactivating raises the same event this handler is bound to. The scope on updating keeps
        // it from being entered a second time.
        box->deactivate();
        box->setSelection(0, 0);
        return;
    }
    // After a refusal the box shows the refreshed value, and that becomes the new reference.
    // Keeping the rejected text here would make the same input look unchanged when it is typed
    // again.
    lastActivatedText() = box->getText();
    consolePrint(kRefused, kConsoleHint);
    restoreUpdatingFlag scope(updating);
    box->activate();
    box->setSelection(0, box->getText().length());
}

// Dispatches by widget name. Check boxes pass on both states, whereas option buttons act only when
// switched on, because their partner in the group reports being switched off through the same
// event.
void GUI_CustomBuildInManager::onToggle(CEGUI::Window* window)
{
    if (updating || !widgets_)
        return;
    auto* toggle = dynamic_cast<CEGUI::ToggleButton*>(window);
    if (!toggle)
        return;
    const std::string name = window->getName().c_str();
    const bool on = toggle->isSelected();
    restoreUpdatingFlag scope(updating);
    if (name == "lindir_top" || name == "lindir_bottom") {
        setLineDirection(name, on);
    } else if (name == "mDirTypeType_0" || name == "mDirTypeType_1") {
        if (on)
            setDirectionType(name.back() - '0');
    } else if (name.rfind("mRingPropertyType_", 0) == 0) {
        if (on)
            setRingType(name.back() - '0');
    } else if (name == "mIsTwistMatchTwist_0" || name == "mIsTwistMatchTwist_1") {
        if (on)
            setTwistMatch(name.back() == '1');
    } else if (name == "mAddHoopType_0" || name == "mAddHoopType_1") {
        if (on)
            startHoopPicking(false);
    } else if (name == "mIsSectionShape_Cycle_0" || name == "mIsSectionShape_Cycle_1") {
        if (on)
            setColumnOption(name, true);
    } else {
        // What remains are the column page's check boxes, such as mIsAutoSizeByPlane, which
        // setColumnOption tells apart by name.
        setColumnOption(name, on);
    }
}

// Dispatches by window name, so a button name has to agree in the layout, the widget table and
// this chain. A name that isn't listed does nothing.
void GUI_CustomBuildInManager::onPageButton(CEGUI::Window* window)
{
    if (updating)
        return;
    const std::string name = window->getName().c_str();
    restoreUpdatingFlag scope(updating);
    if (name == "mDefault_full" || name == "mDefault_half")
        applyGroutSleevePreset(name == "mDefault_full");
    else if (name == "mFillUnSearchedVal")
        fillUndefinedGrades();
    else if (name == "mFindBeam")
        findBeams();
    else if (name == "mZomeToPreviewBeam")
        stepFoundBeam(-1);
    else if (name == "mZomeToNextBeam")
        stepFoundBeam(1);
    else if (name == "mAddHoop")
        startHoopPicking(true);
    else if (name == "mClearHoop")
        clearHoops();
    else if (name == "mImportDwg")
        importDetailDrawing();
    else if (name == "mSearchColumn2d")
        processColumnDetails();
    else if (name == "mSearchColumn2dSize")
        matchCurrentColumnDetail();
    else if (name == "mAsignArea" || name == "mAsignVertical" || name == "mAsignHoop" || name == "mAsignColumnCon")
        startAssignMode(name == "mAsignArea" ? 2 : name == "mAsignVertical" ? 3 : name == "mAsignHoop" ? 4 : 5);
}

void GUI_CustomBuildInManager::onConfirmCategory(const std::string& button)
{
    if (updating || !detailDrawing)
        return;
    // These category numbers have to stay equal to those in updateAssignConfirmButtons, which
    // decides from the same categories whether the confirm button is visible. After clearing, that
    // function runs again and hides the button once its category is empty.
    const int32_t category = button == "mAsignVertical" ? 11 : button == "mAsignHoop" ? 12 : 10;
    UndoBase* group = nullptr;
    detailDrawing->clearCategory(category, group);
    updateAssignConfirmButtons();
    requestRedraw();
}

// ---- small window helpers ------------------------------------------------------------------------------

void GUI_CustomBuildInManager::selectKindRadio(int32_t kind)
{
    if (!widgets_)
        return;
    // Selecting a radio raises its change event, so this leads into onKindRadio unless updating is
    // set. If the radio is already selected, CEGUI raises nothing and the page isn't refreshed.
    // The kind isn't checked and must lie in 0 to 9.
    if (auto* radio = dynamic_cast<CEGUI::ToggleButton*>(widgets_->radios[size_t(kind)]))
        radio->setSelected(true);
}

void GUI_CustomBuildInManager::fillRecordList()
{
    if (!widgets_ || !widgets_->list)
        return;
    TreeView_Container& list = *widgets_->list;
    list.clear();
    for (size_t i = 0; i < listEntries_.size(); ++i) {
        TreeView_Item* item = list.addItem();
        item->setText(listEntries_[i].name);
        // The item carries its position in listEntries_, which the selection handler hands to
        // selectRecord. Whenever listEntries_ changes, the list has to be filled again or clicks
        // would pick the wrong record.
        item->setUserData(int64_t(i));
        item->setTextColour(listEntries_[i].colour);
        if (listEntries_[i].selected) {
            // The flag is set on the item directly, so refresh is needed for the item to draw
            // itself as selected.
            item->selected = true;
            item->refresh();
        }
    }
    list.markDirty();
}

void GUI_CustomBuildInManager::enableApplyButton(bool on)
{
    if (widgets_ && widgets_->applyAll)
        widgets_->applyAll->setEnabled(on);
}

void GUI_CustomBuildInManager::showDeleteFromModel(bool on)
{
    if (widgets_ && widgets_->deleteFromModel)
        widgets_->deleteFromModel->setVisible(on);
}

void GUI_CustomBuildInManager::detachPages()
{
    if (!widgets_ || !widgets_->propertyFrame)
        return;
    CEGUI::Window* frame = widgets_->propertyFrame;
    // Counts downwards because each removal shifts the later children. The pages are only taken
    // out, not destroyed; they stay in widgets_->pages and can be attached again.
    for (size_t i = frame->getChildCount(); i-- > 0;)
        frame->removeChild(frame->getChildAtIdx(i));
}

// Doesn't remove a page that is already in the frame, so detachPages has to run first or two pages
// lie on top of each other. The kind must be in 0 to 9.
void GUI_CustomBuildInManager::attachPage(int32_t kind)
{
    if (widgets_ && widgets_->propertyFrame && widgets_->pages[size_t(kind)])
        widgets_->propertyFrame->addChild(widgets_->pages[size_t(kind)]);
}

void GUI_CustomBuildInManager::setFloatingTitle(const char* title)
{
    if (viewWindow_)
        viewWindow_->setTitle(title);
}

// Writes the finder's state, which is kept in members, to its three buttons. fillPage calls it for
// each beam record, so caption and arrows stay right when the page is filled again.
void GUI_CustomBuildInManager::showBeamFinder()
{
    if (CEGUI::Window* find = pageWidget(7, "mFindBeam"))
        find->setText(utf8(findBeamCaption));
    if (CEGUI::Window* previous = pageWidget(7, "mZomeToPreviewBeam"))
        previous->setVisible(previousBeamVisible);
    if (CEGUI::Window* next = pageWidget(7, "mZomeToNextBeam"))
        next->setVisible(nextBeamVisible);
}

void GUI_CustomBuildInManager::updateAssignConfirmButtons()
{
    const std::pair<const char*, int32_t> buttons[] = {{"mAsignVertical", 11}, {"mAsignHoop", 12}, {"mAsignColumnCon", 10}};
    for (const auto& [name, category] : buttons)
        if (CEGUI::Window* button = pageWidget(6, name); button && button->isChild("SOk"))
            button->getChild("SOk")->setVisible(detailDrawing && !detailDrawing->entityCategory(category).empty());
}

void GUI_CustomBuildInManager::setAddHoopCaption(const char* text)
{
    if (CEGUI::Window* button = pageWidget(6, "mAddHoop"))
        button->setText(utf8(text));
}

// With the option missing from the layout, or before any window exists, the answer is true, so
// immediate mode is the default.
bool GUI_CustomBuildInManager::immediateHoopMode() const
{
    auto* radio = dynamic_cast<CEGUI::ToggleButton*>(pageWidget(6, "mAddHoopType_0"));
    return !radio || radio->isSelected();
}

// ---- page fills ----------------------------------------------------------------------------------------

namespace {

// This helper and the ones below accept null, so fillPage can name widgets and labels that a
// layout doesn't contain. Captions go through utf8 because they hold Chinese text and CEGUI
// strings need to know the encoding.
void setWindowText(CEGUI::Window* w, const std::string& text)
{
    if (w)
        w->setText(utf8(text));
}

void showWindow(CEGUI::Window* w, bool on)
{
    if (w)
        w->setVisible(on);
}

void enableWindow(CEGUI::Window* w, bool on)
{
    if (w)
        w->setEnabled(on);
}

void selectToggle(CEGUI::Window* w, bool on)
{
    if (auto* t = dynamic_cast<CEGUI::ToggleButton*>(w))
        t->setSelected(on);
}

// Shows the item of that index (nothing selected and "—" in red for one outside the list).
void showComboIndex(CEGUI::Window* w, int32_t index)
{
    auto* combo = dynamic_cast<CEGUI::Combobox*>(w);
    if (!combo)
        return;
    // Cleared first, so that an index outside the list doesn't leave the previous record's item
    // selected behind the dash.
    combo->clearAllSelections();
    // A beam whose grade is 4 lands in the other branch, since the grade list ends at index 3.
    // Negative values do as well, and the sign is tested before the cast, which would otherwise
    // turn -1 into a huge number.
    if (index >= 0 && size_t(index) < combo->getItemCount()) {
        combo->setItemSelectState(size_t(index), true);
        combo->setText(combo->getListboxItemFromIndex(size_t(index))->getText());
        combo->setProperty("NormalEditTextColour", GUI_Base::kColourPlain);
    } else {
        combo->setText(utf8("—"));
        combo->setProperty("NormalEditTextColour", GUI_Base::kColourMissing);
    }
}

}  // namespace

void GUI_CustomBuildInManager::updateCapacityLabel()
{
    if (currentKind != kPropertyRingRebar)
        return;
    // The label has no row in the widget table, which is why it is searched on the page and not
    // fetched with pageWidget.
    if (const auto ring = currentRecordAs<RingRebarProperty>(kPropertyRingRebar))
        setWindowText(findInPage(kPropertyRingRebar, "LabelWeightLimt"), capacityText(*ring));
}

// Copies the current record into the widgets of its page. It doesn't set updating itself, although
// setText and setSelected raise the events bound in bindWidgets; the caller has to hold the flag,
// or the fill would be handled as if the user had edited each value.
void GUI_CustomBuildInManager::fillPage(int32_t kind)
{
    if (!widgets_ || kind < 0 || kind >= 10)
        return;
    CEGUI::Window* page = widgets_->pages[size_t(kind)];
    const auto record = currentRecord(kind);
    // W finds input widgets registered from the table, L finds anything on the page by name.
    // Labels, pictures and frames therefore need L.
    auto W = [&](const char* name) { return pageWidget(kind, name); };
    auto L = [&](const char* name) { return findInPage(kind, name); };
    auto text = [&](const char* name, const std::string& value) { setWindowText(W(name), value); };
    if (!record) {
        // These two pages have their name box emptied and disabled when there is no record; the
        // fill of an existing record enables it again.
        if (kind == kPropertyWalkingRebar || kind == kPropertySteelPipeWalking) {
            CEGUI::Window* box = W(kind == kPropertyWalkingRebar ? "mName_WalkingRebar" : "SteelPipeWalkingName");
            setWindowText(box, "");
            enableWindow(box, false);
        }
        // The column page stays visible without a record, which keeps its drawing import and
        // search buttons within reach.
        if (kind != kPropertyColumnSection)
            showWindow(page, false);
        requestRedraw();
        return;
    }
    showWindow(page, true);
    switch (kind) {
    case kPropertyWallBuildIn: {
        // The casts in this switch aren't checked at run time. They rely on currentRecord
        // returning, for each kind, the record type that belongs to it.
        const auto& r = static_cast<const WallBuildInProperty&>(*record);
        const int32_t T = r.type;
        text("Name", r.name);
        text("type2", r.name);
        showComboIndex(W("type"), T);
        // Type 0, the cable box, has a set of widgets of its own, and the general size, name and
        // comment widgets are hidden for it. The two lists are complementary, so a widget added to
        // the page has to go into the right one.
        for (const char* n : {"type2", "Label_Size2_cablebox", "Label_Size22_cablebox", "Label_x_cablebox", "Label_x2_cablebox",
                              "Label_comment2", "Label_Type2", "Label_Type22", "Label_Type222", "size_x_cablebox",
                              "size_y_cablebox", "mOutPutLineLength_top", "mOutPutLineInsideCableBoxDistance",
                              "size_x_top_cablebox", "size_z_cablebox", "lindir_top", "lindir_bottom", "mType2"})
            showWindow(L(n), T == 0);
        for (const char* n : {"Name", "size_x", "size_y", "comment", "Label_comment", "Label_x"})
            showWindow(L(n), T != 0);
        // The depth and edge widgets are hidden for every type first, and the groove types 4 to 6
        // switch them on again further down. The order matters, since hiding them last would undo
        // that.
        for (const char* n : {"Label_z", "mLabel_zcomm", "mLabel_Edge_x", "size_z", "mSize_Edge_x"})
            showWindow(L(n), false);
        showWindow(W("mDirTypeType_0"), T == 7);
        showWindow(W("mDirTypeType_1"), T == 7);
        // The mask 0xA combines bits 0x2 and 0x8, the same two that lindir_top and lindir_bottom
        // show for a cable box. If either is set, the second direction is selected: flags of 0x8
        // give a nonzero result, flags of 0x4 give 0 and select the first.
        selectToggle(W("mDirTypeType_1"), (r.lineFlags & 0xA) != 0);
        selectToggle(W("mDirTypeType_0"), (r.lineFlags & 0xA) == 0);
        // Type 2, the round hole, and type 6, the full-height groove, have no second size. Their
        // box is disabled and shows two dashes.
        const bool sizeYOn = !(T == 2 || T == 6);
        if (T != 0) {
            enableWindow(W("size_x"), true);
            enableWindow(W("comment"), true);
            enableWindow(W("size_y"), sizeYOn);
        }
        const char* sizeLabel = T == 0 ? "手孔：" : T == 1 ? "直径*深：" : T == 2 ? "直径：" : (T >= 4 && T <= 6) ? "宽*高*深：" : nullptr;
        if (sizeLabel)
            setWindowText(L("Label_Size"), sizeLabel);
        if (T >= 4 && T <= 6) {
            for (const char* n : {"Label_z", "mLabel_zcomm", "size_z"})
                showWindow(L(n), true);
            // The edge value only matters for a groove with a depth, so its box appears once
            // size_z isn't 0.
            showWindow(L("mLabel_Edge_x"), r.size_z != 0);
            showWindow(L("mSize_Edge_x"), r.size_z != 0);
        }
        // Whether a value or two dashes appears is read from the box's own state, so the boxes
        // must have been enabled or disabled before this point. The record stores half sizes, and
        // the factor 2000 gives the full size: 0.05 is shown as 100.
        text("size_x", W("size_x") && !W("size_x")->isEffectiveDisabled() ? scaledText(r.halfSize_x, 2000) : "--");
        text("size_y", W("size_y") && !W("size_y")->isDisabled() ? scaledText(r.halfSize_y, 2000) : "--");
        text("comment", W("comment") && !W("comment")->isDisabled() ? r.comment : "--");
        text("size_z", scaledText(r.size_z, 1000));
        text("mSize_Edge_x", scaledText(r.size_Edge_x, 1000));
        // The visibility was set above and is true for type 0 only, so other types leave the
        // hidden cable-box fields alone.
        if (W("size_x_cablebox") && W("size_x_cablebox")->isVisible()) {
            text("size_x_cablebox", scaledText(r.halfSize_x, 2000));
            text("size_y_cablebox", scaledText(r.halfSize_y, 2000));
            text("mOutPutLineLength_top", scaledText(r.outPutLineLength_top, 1000));
            text("mOutPutLineInsideCableBoxDistance", scaledText(r.outPutLineInsideCableBoxDistance, 1000));
            text("size_x_top_cablebox", scaledText(r.halfSize_x_top, 2000));
            showComboIndex(W("mType2"), r.type2);
            text("size_z_cablebox", scaledText(r.size_z_cablebox, 1000));
            selectToggle(W("lindir_top"), (r.lineFlags & 0x2) != 0);
            selectToggle(W("lindir_bottom"), (r.lineFlags & 0x8) != 0);
        }
        break;
    }
    case kPropertyGroutSleeve: {
        // The fields named as radii are shown as diameters, hence the factor 2000: an inside
        // radius of 0.02 appears as 40. Heights, margins and bar lengths use 1000.
        const auto& r = static_cast<const GroutSleeveProperty&>(*record);
        text("mName_GroutSleeve", r.name);
        text("mHeightTotal", scaledText(r.heightTotal, 1000));
        text("mHeightTop", scaledText(r.heightTop, 1000));
        text("mOutSideRadius_top", scaledText(r.outSideRadius_top, 2000));
        text("mOutSideRadius_bottom", scaledText(r.outSideRadius_bottom, 2000));
        text("mRebarLenghtTop", scaledText(r.rebarLengthTop, 1000));
        text("mRebarLengthBottom", scaledText(r.rebarLengthBottom, 1000));
        text("mGroutMargin_Top", scaledText(r.groutMargin_Top, 1000));
        text("mGroutMargin_Bottom", scaledText(r.groutMargin_Bottom, 1000));
        text("mGroutRadius_Top", scaledText(r.groutRadius_Top, 2000));
        text("mGroutRadius_Bottom", scaledText(r.groutRadius_Bottom, 2000));
        text("mInsideRadius", scaledText(r.insideRadius, 2000));
        break;
    }
    case kPropertyCableBox: {
        const auto& r = static_cast<const CableBoxProperty2&>(*record);
        text("cableBox_Name", r.name);
        text("cableBox_MaterialQuality", r.materialQuality);
        // Cable-box and water-stop values are printed as stored, without the scaling used on the
        // other pages.
        text("cableBox_Width", std::to_string(r.width));
        text("cableBox_Length", std::to_string(r.length));
        text("cableBox_Height", std::to_string(r.height));
        text("cableBox_LocknutCount", std::to_string(r.locknutCount));
        text("cableBox_LocknutDiameter", std::to_string(r.locknutDiameter));
        text("cableBox_LocknutCount2", std::to_string(r.locknutCount2));
        text("cableBox_LocknutDiameter2", std::to_string(r.locknutDiameter2));
        // Kept as copies of the sizes just shown. The boxes' text-changed handler is skipped while
        // updating is set, so a fill has to renew these members itself.
        cableBoxWidthText = std::to_string(r.width);
        cableBoxDepthText = std::to_string(r.length);
        break;
    }
    case kPropertyWaterStop: {
        const auto& r = static_cast<const WaterStopProperty2&>(*record);
        text("WaterStop_Name", r.name);
        text("WaterStop_MaterialQuality", r.materialQuality);
        text("WaterStop_Diameter", std::to_string(r.diameter));
        text("WaterStop_Height", std::to_string(r.height));
        waterStopSizeText = std::to_string(r.diameter);
        break;
    }
    case kPropertyWalkingRebar:
    case kPropertySteelPipeWalking: {
        // Both kinds store the same record type and differ in widget names. The steel pipe page
        // has no box for the bottom diameter. These fields are diameters already, so they use
        // factor 1000 and not 2000.
        const auto& r = static_cast<const WalkingRebarProperty&>(*record);
        const bool truss = kind == kPropertyWalkingRebar;
        CEGUI::Window* nameBox = W(truss ? "mName_WalkingRebar" : "SteelPipeWalkingName");
        setWindowText(nameBox, r.name);
        enableWindow(nameBox, true);
        text(truss ? "mWalkingRebar_height" : "SteelPipeWalk_height", scaledText(r.height, 1000));
        text(truss ? "mWalkingRebar_width" : "SteelPipeWalk_width", scaledText(r.width, 1000));
        text(truss ? "mWalkingRebar_top" : "SteelPipeWalk_top", scaledText(r.diameter_top, 1000));
        text(truss ? "mWalkingRebar_side" : "SteelPipeWalk_side", scaledText(r.diameter_side, 1000));
        if (truss)
            text("mWalkingRebar_bottom", scaledText(r.diameter_bottom, 1000));
        break;
    }
    case kPropertyRingRebar: {
        const auto& r = static_cast<const RingRebarProperty&>(*record);
        const int32_t T = r.type;
        text("mName_RingRebar", r.name);
        for (int i = 0; i < 4; ++i) {
            selectToggle(W(("mRingPropertyType_" + std::to_string(i)).c_str()), i == T);
            showWindow(L(("mRingPropertyType_Img_" + std::to_string(i)).c_str()), i == T);
        }
        // Types 0 to 2 use the ring frame and type 3 the anchor frame. The two lie on the same
        // spot, so the conditions must never hold together.
        showWindow(L("mRingRBFrame"), T >= 0 && T <= 2);
        showWindow(L("mDDFrame"), T == 3);
        // Everything that depends on the type is hidden first, then each type shows what it needs.
        // Without this, fields of the previously shown record would stay visible after a change of
        // type.
        for (const char* n : {"mHeightH1", "mHeightH3", "mRebarRadius", "mRebarRadius2", "mLengthL2", "mLengthL3", "mLengthL4",
                              "mLableRebarRadius", "mLableHeightH1", "mLableHeightH3", "mLableRebarRadius2", "mLableLengthL2",
                              "mLableLengthL3", "mLableLengthL4"})
            showWindow(L(n), false);
        auto showAll = [&](std::initializer_list<const char*> names) {
            for (const char* n : names)
                showWindow(L(n), true);
        };
        if (T == 0) {
            showAll({"mRebarRadius", "mRebarRadius2", "mLengthL2", "mLengthL3", "mLengthL4", "mLableRebarRadius",
                     "mLableRebarRadius2", "mLableLengthL2", "mLableLengthL3", "mLableLengthL4"});
            // Types 0 and 2 share this label with different meanings, an additional bar's length
            // here and the upper leg's width there, so each has to set its own caption.
            setWindowText(L("mLableLengthL2"), "L2  附加钢筋长度：");
        } else if (T == 1 || T == 2) {
            showAll({"mRebarRadius", "mHeightH1", "mHeightH3", "mLableRebarRadius", "mLableHeightH1", "mLableHeightH3"});
            if (T == 2) {
                showAll({"mLengthL2", "mLableLengthL2"});
                setWindowText(L("mLableLengthL2"), "L2  上肢宽度：");
            }
        }
        updateCapacityLabel();
        // Anchor dimensions come from the table row chosen by anchorSize, not from the record's
        // own fields. For type 3 the height and width boxes of the hidden ring frame are filled
        // from that row too.
        const GUI_CustomBuildInManager::AnchorRow& a = anchorRow(r.anchorSize);
        text("mHeightTotal", scaledText(T == 3 ? a.totalHeight : r.heightTotal, 1000));
        text("mHeightH1", scaledText(T == 3 ? a.totalHeight : r.heightH1, 1000));
        text("mHeightH3", scaledText(r.heightH3, 1000));
        text("mRebarRadius", scaledText(r.rebarRadius, 2000));
        text("mRebarRadius2", scaledText(r.rebarRadius2, 2000));
        text("mRingDiameterD1", scaledText(T == 3 ? std::max(a.topRadius, a.bottomRadius) : r.ringDiameterD1, 1000));
        text("mWidthL1", scaledText(T == 3 ? a.minEdgeSpacing : r.widthL1, 1000));
        text("mLengthL2", scaledText(r.lengthL2, 1000));
        text("mLengthL3", scaledText(r.lengthL3, 1000));
        text("mLengthL4", scaledText(r.lengthL4, 1000));
        showComboIndex(W("mDDType"), r.anchorSize);
        text("mHeightTotalH_DDdata", scaledText(a.totalHeight, 1000));
        text("mRadius_top_DDdata", scaledText(a.topRadius, 2000));
        text("mRadius_main_DDdata", scaledText(a.mainRadius, 2000));
        text("mRadius_bottom_DDdata", scaledText(a.bottomRadius, 2000));
        text("mRadius_Concorethole_DDdata", scaledText(a.holeRadius, 1000));
        text("mMin_EdgeSapce", scaledText(a.minEdgeSpacing, 1000));
        break;
    }
    case kPropertyBeamBuildIn: {
        const auto& r = static_cast<const BeamBuildInProperty&>(*record);
        // Types 0 and 2 are round and have a single size, the diameter; type 1 is rectangular. The
        // same test below disables the second box and puts two dashes in it.
        setWindowText(L("Label_Size"), r.type == 0 || r.type == 2 ? "直径：" : "宽*高：");
        text("Name", r.name);
        showComboIndex(W("type"), r.type);
        showWindow(L("Label_Type2"), r.type == 2);
        showWindow(W("mPullMouldEle"), r.type == 2);
        // Any stored direction other than 1 counts as the first item, so this combo never shows
        // the dash for a missing value.
        showComboIndex(W("mPullMouldEle"), r.tieHoleDirection == 1 ? 1 : 0);
        enableWindow(W("size_x"), true);
        enableWindow(W("size_y"), r.type != 0 && r.type != 2);
        text("size_x", scaledText(r.halfSize_x, 2000));
        text("size_y", r.type != 0 && r.type != 2 ? scaledText(r.halfSize_y, 2000) : "--");
        text("comment", r.comment);
        break;
    }
    case kPropertyColumnSection: {
        const auto& r = static_cast<const Column2D_Data&>(*record);
        const bool C = r.isCycle;
        showWindow(L("mRecParmFram"), !C);
        showWindow(L("mCycleParmFram"), C);
        selectToggle(W("mIsSectionShape_Cycle_1"), C);
        selectToggle(W("mIsSectionShape_Cycle_0"), !C);
        // Comes from the shared section preview and not from the record, so the setting is the
        // same for whichever column is selected.
        selectToggle(W("mShowcoulorhoop"), ColumnSectionPreview::instance().colouredHoops);
        selectToggle(W("mIsAutoVerticalPosition"), r.evenBarLayout);
        selectToggle(W("mIsAutoSizeByPlane"), r.autoSizeByPlane);
        selectToggle(W("mRotateCycleStartRb"), r.rotateCycleStartRb);
        text("mColumnName", r.name);
        text("mSize_x", scaledText(r.size_x, 1000));
        // A round section has one size, size_x, and the y box repeats it.
        text("mSize_y", scaledText(C ? r.size_x : r.size_y, 1000));
        text("mSize_c", scaledText(r.size_x, 1000));
        // With automatic sizing switched on, the size boxes still show the current values but
        // can't be edited.
        for (const char* n : {"mSize_x", "mSize_y", "mSize_c"})
            enableWindow(W(n), !r.autoSizeByPlane);
        // The stored count per side includes the two corner bars, which have boxes of their own,
        // so the box shows the bars between them: 5 stored bars appear as 3, and 2 appear as 0.
        text("mRbCount_BSide", std::to_string(r.rbCount_BSide - 2));
        text("mRbCount_HSide", std::to_string(r.rbCount_HSide - 2));
        text("mRbCountEachPosition_BSide", std::to_string(r.rbCountEachPosition_BSide));
        text("mRbCountEachPosition_HSide", std::to_string(r.rbCountEachPosition_HSide));
        text("mRbCountEachPosition_Conner", std::to_string(r.rbCountEachPosition_Conner));
        text("mRbRadius_BSide", scaledText(r.rbRadius_BSide, 2000));
        text("mRbRadius_HSide", scaledText(r.rbRadius_HSide, 2000));
        text("mRbRadius_Conner", scaledText(r.rbRadius_Conner, 2000));
        text("mRbRadius_Conner2", scaledText(r.rbRadius_Conner, 2000));
        text("mRbCount_Cycle", std::to_string(r.rbCount_Cycle));
        text("mRbCountEachPosition_Cycle", std::to_string(r.rbCountEachPosition_Cycle));
        // The grade combo exists once in each shape's frame under the same name, so it is fetched
        // by frame. Both are filled from the one stored grade, whichever frame is visible.
        showComboIndex(frameWidget(6, "mRecParmFram", "mRebar_Intensity_vertical"), r.rebarIntensity_vertical);
        showComboIndex(frameWidget(6, "mCycleParmFram", "mRebar_Intensity_vertical"), r.rebarIntensity_vertical);
        text("mHoopRaduis", scaledText(r.hoopRadius, 2000));
        text("mHoopSpace1", scaledText(r.hoopSpace1, 1000));
        text("mHoopSpace2", scaledText(r.hoopSpace2, 1000));
        showComboIndex(W("mRebar_Intensity_hoop"), r.rebarIntensity_hoop);
        break;
    }
    case kPropertyBeamSection: {
        showBeamFinder();
        const auto& r = static_cast<const Beam2D_Data&>(*record);
        // Shows a value, or a dash in the colour for missing data when the record doesn't have it.
        // The colour is set in both cases, because a box keeps the colour of the beam shown
        // before.
        auto opt = [&](const char* name, bool given, const std::string& value) {
            CEGUI::Window* w = W(name);
            if (!w)
                return;
            w->setText(utf8(given ? value : "—"));
            w->setProperty("NormalTextColour", given ? kColourPlain : kColourMissing);
        };
        text("mBeamName", r.name);
        opt("mWidth", r.width > 0, scaledText(r.width, 1000));
        opt("mHeight", r.height > 0, scaledText(r.height, 1000));
        // The offset and the on-site heights have no marker of their own and count as given when
        // the beam's height is.
        opt("mOffset_y", r.height > 0, scaledText(r.offset_y, 1000));
        opt("mHeightOnsite_0", r.height > 0, scaledText(r.heightOnsite_0, 1000));
        opt("mHeightOnsite_1", r.height > 0, scaledText(r.heightOnsite_1, 1000));
        // Grade 4 means that the reinforcement of this face isn't known. It governs the whole
        // group, so all counts and radii of the face turn into dashes together, and the grade
        // combo shows one as well because its list ends at 3.
        const bool top = r.rebarIntensity_Top != 4, bottom = r.rebarIntensity_Bottom != 4;
        opt("mRebarRadius_Top", top, scaledText(r.rebarRadius_Top, 2000));
        opt("mRebarRadius_Top2", top, scaledText(r.rebarRadius_Top2, 2000));
        opt("mRebarRadius2_Top", top, scaledText(r.rebarRadius2_Top, 2000));
        opt("mRebarRadius2_Top2", top, scaledText(r.rebarRadius2_Top2, 2000));
        opt("mRebarCount_Top", top, std::to_string(r.rebarCount_Top));
        opt("mRebarCount_Top2", top, std::to_string(r.rebarCount_Top2));
        opt("mRebarCount2_Top", top, std::to_string(r.rebarCount2_Top));
        opt("mRebarCount2_Top2", top, std::to_string(r.rebarCount2_Top2));
        opt("mRebarCount_Top_UnExtended", top, std::to_string(r.rebarCount_Top_UnExtended));
        opt("mRebarCount2_Top_UnExtended", top, std::to_string(r.rebarCount2_Top_UnExtended));
        showComboIndex(W("mRebarIntensity_Top"), r.rebarIntensity_Top);
        opt("mRebarRadius_Bottom", bottom, scaledText(r.rebarRadius_Bottom, 2000));
        opt("mRebarRadius_Bottom2", bottom, scaledText(r.rebarRadius_Bottom2, 2000));
        opt("mRebarRadius2_Bottom", bottom, scaledText(r.rebarRadius2_Bottom, 2000));
        opt("mRebarRadius2_Bottom2", bottom, scaledText(r.rebarRadius2_Bottom2, 2000));
        opt("mRebarCount_Bottom", bottom, std::to_string(r.rebarCount_Bottom));
        opt("mRebarCount_Bottom2", bottom, std::to_string(r.rebarCount_Bottom2));
        opt("mRebarCount2_Bottom", bottom, std::to_string(r.rebarCount2_Bottom));
        opt("mRebarCount2_Bottom2", bottom, std::to_string(r.rebarCount2_Bottom2));
        opt("mRebarCount_Bottom_UnExtended", bottom, std::to_string(r.rebarCount_Bottom_UnExtended));
        opt("mRebarCount2_Bottom_UnExtended", bottom, std::to_string(r.rebarCount2_Bottom_UnExtended));
        showComboIndex(W("mRebarIntensity_Bottom"), r.rebarIntensity_Bottom);
        // Twist bars count as missing only when bars exist but their grade isn't known. With count
        // 0 and grade 4 the group is given and the box shows 0; with count 2 and grade 4 the boxes
        // show dashes and neither option is selected.
        const bool twist = !(r.rebarIntensity_Twist == 4 && r.rebarCount_Twist != 0);
        selectToggle(W("mIsTwistMatchTwist_1"), twist && r.isTwistMatchTwist);
        selectToggle(W("mIsTwistMatchTwist_0"), twist && !r.isTwistMatchTwist);
        opt("mRebarRadius_Twist", twist, scaledText(r.rebarRadius_Twist, 2000));
        opt("mRebarCount_Twist", twist, std::to_string(r.rebarCount_Twist));
        // Passing 4 for a missing group falls outside the grade list, so the combo shows the dash
        // too.
        showComboIndex(W("mRebarIntensity_Twist"), twist ? r.rebarIntensity_Twist : 4);
        // Hoops follow the rule of the top and bottom bars: grade 4 marks the whole group as
        // missing, whatever the other fields contain.
        const bool hoop = r.rebarIntensity_Hoop != 4;
        opt("mRebarRadius_Hoop", hoop, scaledText(r.rebarRadius_Hoop, 2000));
        opt("mRebarCount_HoopLimb", hoop, std::to_string(r.rebarCount_HoopLimb));
        opt("mRebarSpaceDensty_Hoop", hoop, scaledText(r.rebarSpaceDensty_Hoop, 1000));
        opt("mRebarSpace_Hoop", hoop, scaledText(r.rebarSpace_Hoop, 1000));
        showComboIndex(W("mRebarIntensity_Hoop"), r.rebarIntensity_Hoop);
        break;
    }
    default:
        break;
    }
}

}  // namespace zel
