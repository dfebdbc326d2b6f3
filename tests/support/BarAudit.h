// The bar audit of an export: the model's precast members written with their bars to a JSON
// file (members, each with its groups, bars and bar lines), then tests/support/bar_audit.py run
// over that file and the folder the exports wrote. The script reads the outputs with readers of
// their own (xlrd, openpyxl, a Unitechnik reader, web-ifc) and prints one finding a line where an
// output's bars disagree with the model's, where a bar is shorter than a bar can be cut, or where
// a precast member has no bars and no console line names it.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "TestSupport.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "exchange/IFC_IO.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/Utf8Text.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"

namespace testsupport {

// One bar as the model holds it: each shape line is one piece cut at the factory.
inline Json::Value auditBar(zel::RebarData& bar)
{
    Json::Value out;
    out["kind"] = bar.kindFlag;
    out["diameter"] = double(bar.radius) * 2000.0;
    Json::Value lines(Json::arrayValue);
    for (const zel::SingleLine& line : bar.shape.lines) {
        if (line.vertices.size() < 2)
            continue;
        const float length = line.measureLength();
        Json::Value l;
        l["length"] = double(length) * 1000.0;
        l["weight"] = double(zel::RebarData::computeSteelWeight(bar.radius, length));
        lines.append(l);
    }
    out["lines"] = lines;
    return out;
}

// parts: a group whose "bars" are embedded parts or vents (a column's air outlets and holding
// parts), not bars of the cutting lists; lifting: lifting rings and loops, which the workbooks
// list among the embedded parts.
inline Json::Value auditGroup(zel::RebarBatch* group, const std::string& slot, bool parts = false,
                              bool lifting = false)
{
    Json::Value out;
    out["slot"] = slot;
    out["parts"] = parts;
    out["lifting"] = lifting;
    Json::Value bars(Json::arrayValue);
    Json::Value trusses(Json::arrayValue);
    if (group && !group->isRemoved()) {
        for (const auto& bar : group->copyRebarList(false))
            if (bar && !bar->removed)
                bars.append(auditBar(*bar));
        for (const auto& truss : group->copyWalkingList()) {
            if (!truss || truss->removed)
                continue;
            Json::Value t;
            t["type"] = truss->getSpecificationName();
            // One run of the girder a line of its top chord.
            t["runs"] = truss->bars[0] ? Json::UInt(truss->bars[0]->shape.lines.size()) : 0u;
            Json::Value members(Json::arrayValue);
            for (const auto& bar : truss->bars)
                if (bar)
                    members.append(auditBar(*bar));
            t["bars"] = members;
            trusses.append(t);
        }
    }
    out["bars"] = bars;
    out["trusses"] = trusses;
    return out;
}

// The precast members of the building with their bars, and the console's lines.
inline Json::Value auditModel(zel::BuildingRecord& building, const std::vector<std::string>& consoleLines)
{
    using namespace zel;
    Json::Value members(Json::arrayValue);
    const auto member = [&](BaseObject& object, const char* kind, const FloorLayer& floor) {
        Json::Value m;
        m["kind"] = kind;
        m["id"] = Json::Int64(object.uniqueId);
        m["name"] = object.getName();
        m["qualified"] = makeQualifiedName(object, false);
        m["storey"] = floor.getName();
        m["storeyNumber"] = floor.startFloorNumber();
        m["storeys"] = floor.storeyCount;
        m["groups"] = Json::Value(Json::arrayValue);
        return m;
    };
    for (const auto& f : building.floors) {
        auto* floor = dynamic_cast<FloorLayer*>(f.get());
        if (!floor)
            continue;
        for (const auto& c : floor->getChildren()) {
            if (!c || c->isRemoved())
                continue;
            if (auto* beam = dynamic_cast<Beam2*>(c.get()); beam && beam->isPrecast()) {
                Json::Value m = member(*beam, "beam", *floor);
                for (size_t s = 0; s < beam->barSlots.size(); ++s)
                    m["groups"].append(auditGroup(beam->barSlots[s], "slot" + std::to_string(s), false,
                                                  BeamBarSlot(s) == BeamBarSlot::LiftingRings));
                members.append(m);
            } else if (auto* column = dynamic_cast<Column2*>(c.get()); column && column->layerColours != 0) {
                Json::Value m = member(*column, "column", *floor);
                for (size_t s = 0; s < column->barSlots.size(); ++s) {
                    const auto slot = ColumnBarSlot(s);
                    const bool parts = slot == ColumnBarSlot::AirOutlets || slot == ColumnBarSlot::HoldingParts ||
                                       slot == ColumnBarSlot::Mj2Parts || slot == ColumnBarSlot::Mj3Parts;
                    m["groups"].append(auditGroup(column->barSlots[s], "slot" + std::to_string(s), parts,
                                                  slot == ColumnBarSlot::LiftingRings));
                }
                members.append(m);
            } else if (auto* wall = dynamic_cast<Wall_prefab3D*>(c.get())) {
                Json::Value m = member(*wall, "wall", *floor);
                for (subwall_base* part : wall->barCarrierParts()) {
                    if (!part || part->isRemoved())
                        continue;
                    std::vector<RebarBatch*> groups;
                    part->collectRebarBatches(groups);
                    for (RebarBatch* group : groups)
                        m["groups"].append(auditGroup(group, part->getName()));
                }
                members.append(m);
            } else if (dynamic_cast<Plate*>(c.get())) {
                for (const auto& p : c->getChildren()) {
                    auto* panel = dynamic_cast<subPlate*>(p.get());
                    if (!panel || panel->isRemoved())
                        continue;
                    Json::Value m = member(*panel, "panel", *floor);
                    for (const auto& [group, text] : slabPanelBarGroups(*panel, false))
                        m["groups"].append(auditGroup(group, toUtf8(text), false,
                                                      group == panel->liftPointBars || group == panel->liftingBars));
                    members.append(m);
                }
            } else if (auto* stair = dynamic_cast<Stair*>(c.get())) {
                int k = 0;
                for (subStairStair* flight : stair->collectFlights(false)) {
                    ++k;
                    if (!flight || flight->isRemoved())
                        continue;
                    Json::Value m = member(*flight, "flight", *floor);
                    m["stair"] = stair->getName();
                    m["flightNumber"] = k;
                    for (int slot = 0; slot < subStairStair::kGroupCount; ++slot)
                        m["groups"].append(auditGroup(flight->group(slot),
                                                      std::string(subStairStair::kGroupTags[size_t(slot)]), false,
                                                      slot == subStairStair::LS || slot == subStairStair::LSS));
                    members.append(m);
                }
            }
        }
    }
    Json::Value root;
    root["members"] = members;
    Json::Value console(Json::arrayValue);
    for (const std::string& line : consoleLines)
        console.append(line);
    root["console"] = console;
    return root;
}

// The findings of the audit over the outputs under `roots` (folders searched through, or files),
// one a line; the model written to `dump` first.
inline std::vector<std::string> barAuditFindings(zel::BuildingRecord& building,
                                                 const std::vector<std::string>& consoleLines,
                                                 const std::vector<std::filesystem::path>& roots,
                                                 const std::filesystem::path& dump, std::string* report = nullptr)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    writeFileBytes(dump, Json::writeString(builder, auditModel(building, consoleLines)));
    std::string text;
    std::vector<std::string> command = {debianPython(), std::string(KVTA_SOURCE_DIR) + "/tests/support/bar_audit.py",
                                        dump.string()};
    for (const std::filesystem::path& root : roots)
        command.push_back(root.string());
    const int status = runProgram(command, &text);
    if (report)
        *report = text;
    std::vector<std::string> findings;
    size_t at = 0;
    bool summary = false;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        if (line.rfind("finding: ", 0) == 0)
            findings.push_back(line.substr(9));
        else if (line.rfind("audited: ", 0) == 0)
            summary = true;
        at = end + 1;
    }
    if (status != 0 && status != 1)
        findings.push_back("the audit did not run: " + text.substr(0, 2000));
    else if (!summary)
        findings.push_back("the audit printed no summary: " + text.substr(0, 2000));
    return findings;
}

// The audit run again over the same outputs with a model that differs from the written one: the
// first bar line of one member of each kind made 7 mm longer. The findings name the outputs that
// saw the difference, so a reader that reads nothing cannot pass unnoticed.
inline std::vector<std::string> plantedFindings(const std::filesystem::path& dump,
                                                const std::vector<std::filesystem::path>& roots)
{
    Json::Value model;
    EXPECT_TRUE(Json::Reader().parse(readFileBytes(dump), model));
    std::set<std::string> planted;
    for (Json::Value& m : model["members"]) {
        if (planted.count(m["kind"].asString()))
            continue;
        for (Json::Value& g : m["groups"]) {
            if (g["parts"].asBool() || g["lifting"].asBool() || g["bars"].empty() || g["bars"][0]["lines"].empty())
                continue;
            Json::Value& line = g["bars"][0]["lines"][0];
            line["length"] = line["length"].asDouble() + 7.0;
            planted.insert(m["kind"].asString());
            break;
        }
    }
    std::filesystem::path changed = dump;
    changed.replace_extension(".planted.json");
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    writeFileBytes(changed, Json::writeString(builder, model));
    std::vector<std::string> command = {debianPython(), std::string(KVTA_SOURCE_DIR) + "/tests/support/bar_audit.py",
                                        changed.string()};
    for (const std::filesystem::path& root : roots)
        command.push_back(root.string());
    std::string text;
    runProgram(command, &text);
    std::vector<std::string> findings;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, 9, "finding: ") == 0)
            findings.push_back(text.substr(at + 9, end - at - 9));
        at = end + 1;
    }
    return findings;
}

// Whether some finding starts with the text ("sheet: beam").
inline bool someFindingStartsWith(const std::vector<std::string>& findings, const std::string& start)
{
    return std::any_of(findings.begin(), findings.end(), [&](const std::string& f) { return f.rfind(start, 0) == 0; });
}

// A finding the audit is known to make while its fault is open: the fault's description and a
// piece of text every such finding holds.
struct KnownFinding {
    std::string fault;
    std::string holds;
};

// Every finding must be one of the known ones, and every known one must still be found (a
// mended fault is taken off its list).
inline void expectOnlyKnownFindings(const std::vector<std::string>& findings, const std::vector<KnownFinding>& known,
                                    const std::string& report)
{
    std::vector<size_t> hits(known.size(), 0);
    std::vector<std::string> unknown;
    for (const std::string& f : findings) {
        bool matched = false;
        for (size_t i = 0; i < known.size(); ++i)
            if (f.find(known[i].holds) != std::string::npos) {
                ++hits[i];
                matched = true;
            }
        if (!matched)
            unknown.push_back(f);
    }
    std::string first;
    for (size_t i = 0; i < unknown.size() && i < 40; ++i)
        first += unknown[i] + "\n";
    EXPECT_TRUE(unknown.empty()) << unknown.size() << " findings of no known fault:\n"
                                 << first << "\n"
                                 << report.substr(report.size() > 3000 ? report.size() - 3000 : 0);
    for (size_t i = 0; i < known.size(); ++i)
        EXPECT_GT(hits[i], 0u) << "no longer found, take it off the list: " << known[i].fault;
}

}  // namespace testsupport
