// Page 3 of the parsing dialog, the formula library: saving the formulas of the current sheets to
// the online server and the counts the two library buttons show.
#include "dialogs/GUI_ParmtabPhase.h"

#include <CEGUI/CEGUI.h>

#include <boost/asio/io_context.hpp>

#include "foundation/EngineNames.h"
#include "foundation/LogBase.h"
#include "online/CloudFormulas.h"
#include "os/MessageBox.h"
#include "reverse/FormulaStore.h"
#include "reverse/ParmTabSearchProssor.h"
#include "ui/CeguiText.h"

namespace zel {

namespace {

std::string formulaCountsText(int32_t added, int32_t changed)
{
    return "新增了 " + std::to_string(added) + " 个公式，更新了 " + std::to_string(changed) + " 个已有公式 ";
}

FormulaStore collectProcessorFormulas(int32_t& added)
{
    ParmTabSearchProssor* processor = GUI_ParmtabPhase::currentProcessor();
    if (!processor) {
        added = 0;
        return {};
    }
    return collectNewFormulas(processor->sheets, added);
}

}  // namespace

std::string GUI_ParmtabPhase::saveCaptionText()
{
    int32_t added = 0;
    const FormulaStore collected = collectProcessorFormulas(added);
    return "保存公式 ( " + std::to_string(added) + " | " + std::to_string(int32_t(collected.size()) - added) + " )";
}

std::string GUI_ParmtabPhase::matchCaptionText(size_t libraryCount)
{
    const std::string count =
        libraryCount <= 1000 ? std::to_string(libraryCount) : std::to_string(libraryCount / 1000) + "k+";
    return "智能匹配公式 ( " + count + " )";
}

void GUI_ParmtabPhase::updateSaveCaption()
{
    if (CEGUI::Window* b = button("mSaveFormula"))
        b->setText(utf8(saveCaptionText()));
}

void GUI_ParmtabPhase::updateMatchCaption()
{
    if (CEGUI::Window* b = button("mAutoMatchFormula"))
        b->setText(utf8(matchCaptionText(allFormulas().size())));
}

bool GUI_ParmtabPhase::saveFormulas()
{
    int32_t added = 0;
    const FormulaStore collected = collectProcessorFormulas(added);
    const int32_t changed = int32_t(collected.size()) - added;
    if (collected.empty()) {
        consolePrint(formulaCountsText(added, changed), kConsoleHint);
        return false;
    }
    const std::string question = "将公式保存至云端（新增 " + std::to_string(added) + " ，更新 " + std::to_string(changed) +
                                 " ），是否继续？";
    if (os::showMessageBox({question, "问题", os::MessageBoxButtons::YesNo, os::MessageBoxIcon::Question}) !=
        os::MessageBoxAnswer::Yes)
        return false;
    // The exchange waits on this thread (the session bounds every wait).
    boost::asio::io_context context;
    const bool uploaded =
        !connectionAddress.empty() && uploadCloudFormulas(context, connectionAddress, connectionPort, storeToBlob(collected));
    if (!uploaded) {
        // Kept out of the own store, so the next save offers them again.
        consolePrint("无法连接服务器，更新失败 ", kConsoleError);
        return false;
    }
    mergeIntoOwnStore(collected);
    updateSaveCaption();
    updateMatchCaption();
    consolePrint(formulaCountsText(added, changed), kConsoleHint);
    return true;
}

}  // namespace zel
