// Page 3 of the parsing dialog, the formula library: saving the formulas of the current sheets to
// the online server, matching library formulas to the bar types, and the counts the two library
// buttons show.
#include "dialogs/GUI_ParmtabPhase.h"

#include <CEGUI/CEGUI.h>

#include <boost/asio/io_context.hpp>

#include <algorithm>
#include <map>
#include <set>

#include "catalogue/ComponentNumbering.h"
#include "foundation/Loader.h"

#include "foundation/EngineNames.h"
#include "foundation/LogBase.h"
#include "online/CloudFormulas.h"
#include "os/MessageBox.h"
#include "reverse/FormulaStore.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/TabPhaseResoult.h"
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

GUI_ParmtabPhase::MatchCounts GUI_ParmtabPhase::smartMatchFormulas()
{
    MatchCounts counts;
    // The library in key order; an entry that does not read is left out.
    std::vector<rebarRebuildInfo> library;
    for (const auto& [key, stored] : allFormulas()) {
        if (!stored)
            continue;
        rebarRebuildInfo formula;
        try {
            loadFormulaBlob(storedFormulaBlob(stored), formula);
        } catch (const std::exception&) {
            continue;
        }
        library.push_back(std::move(formula));
    }
    // List 0 the diameter, list 1 the segment count and the shape codes. Only keys whose list 1
    // has the same length can match (and in the exact pass only those of the same diameter, a
    // multiple of 6): the buckets of the two passes.
    std::vector<uint64_t> byLength, byLengthAndDiameter;
    auto addMatchKey = [&](ComponentNumbering& grouping, const rebarRebuildInfo& f) {
        byLength.push_back(uint64_t(f.shapeCodes.size()));
        byLengthAndDiameter.push_back((uint64_t(f.shapeCodes.size()) << 32) | uint32_t(std::clamp(6 * f.diameterMm, 0, 0xFFFF)));
        IDData id;
        id.lists[0].push_back(uint32_t(std::clamp(6 * f.diameterMm, 0, 0xFFFF)));
        id.lists[1].push_back(uint32_t(std::clamp(int32_t(f.segments.size()), 0, 0xFFFF)));
        for (int32_t code : f.shapeCodes)
            id.lists[1].push_back(uint32_t(std::clamp(code, 0, 0xFFFF)));
        grouping.addComponent(id, nullptr, 0);
    };
    ComponentNumbering grouping;
    for (const rebarRebuildInfo& f : library)
        addMatchKey(grouping, f);
    const size_t n = library.size();
    // Per bar record (index n + i) the rows of one diameter of one type.
    std::vector<std::vector<rebarInfo*>> barRows;
    int32_t total = 0;
    for (const BarType& type : barTypes_) {
        total += int32_t(type.size());
        std::map<int32_t, std::vector<rebarInfo*>> byDiameter;
        for (const BarTypeMember& member : type)
            if (member.row && member.row->rebuild)
                byDiameter[member.row->rebuild->diameterMm].push_back(member.row.get());
        for (auto& [diameter, rows] : byDiameter) {
            addMatchKey(grouping, *rows.front()->rebuild);
            barRows.push_back(std::move(rows));
        }
    }
    std::vector<bool> served(barRows.size(), false);
    auto apply = [&](uint32_t flags, const std::vector<uint64_t>& buckets) {
        int32_t count = 0;
        for (const auto& group : groupIdenticalComponentsInBuckets(grouping, flags, buckets, 5)) {
            const auto source = std::find_if(group.begin(), group.end(), [n](uint32_t r) { return r < n; });
            if (source == group.end())
                continue;
            const rebarRebuildInfo& f = library[*source];
            for (uint32_t record : group) {
                if (record < n || served[record - n])
                    continue;
                for (rebarInfo* row : barRows[record - n]) {
                    rebarRebuildInfo& target = *row->rebuild;
                    target.kind = f.kind;
                    target.name = f.name;
                    target.multiD = f.multiD;
                    target.additionalLength = f.additionalLength;
                    const size_t common = std::min(target.segments.size(), f.segments.size());
                    for (size_t s = 0; s < common; ++s)
                        target.segments[s].multiplierX100 = f.segments[s].multiplierX100;
                    ++count;
                }
                served[record - n] = true;
            }
        }
        return count;
    };
    counts.exact = apply(0x1 | 0x2, byLengthAndDiameter);
    counts.fuzzy = apply(0x2, byLength);
    counts.remaining = total - counts.exact - counts.fuzzy;
    if (counts.exact != 0 || counts.fuzzy != 0)
        fillFormulaEditor();
    consolePrint("已精确匹配成功 " + std::to_string(counts.exact) + " 个，模糊匹配成功 " + std::to_string(counts.fuzzy) +
                     " 个，剩余 " + std::to_string(counts.remaining) + " 个未匹配成功 ",
                 kConsoleHint);
    return counts;
}

}  // namespace zel
