// A floor plan drawing as plan_check.py (ezdxf) reads it: the audit, and every entity of model
// space and of the named blocks with its type, layer and details.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace zel::plantest {

struct PlanFacts {
    std::string raw;
    bool auditClean = false;
    std::vector<std::vector<std::string>> entities;  // model space: type, layer, details
    std::vector<std::vector<std::string>> blocks;    // block name, type, layer, details
    // The details of the model-space entities of the type on the layer.
    std::vector<std::vector<std::string>> of(const std::string& type, const std::string& layer) const
    {
        std::vector<std::vector<std::string>> out;
        for (const auto& e : entities)
            if (e.size() >= 2 && e[0] == type && e[1] == layer)
                out.emplace_back(e.begin() + 2, e.end());
        return out;
    }
};

inline std::string planCheckScript()
{
    return std::string(KVTA_SOURCE_DIR) + "/tests/drawing/plan/plan_check.py";
}

inline PlanFacts planFactsOf(std::string raw)
{
    PlanFacts facts;
    facts.raw = std::move(raw);
    std::istringstream in(facts.raw);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream ls(line);
        for (std::string field; std::getline(ls, field, '\t');)
            fields.push_back(field);
        if (fields.size() >= 3 && fields[0] == "audit")
            facts.auditClean = fields[1] == "0" && fields[2] == "0";
        else if (fields.size() >= 3 && fields[0] == "entity")
            facts.entities.emplace_back(fields.begin() + 1, fields.end());
        else if (fields.size() >= 4 && fields[0] == "in")
            facts.blocks.emplace_back(fields.begin() + 1, fields.end());
    }
    return facts;
}

inline PlanFacts readPlan(const std::filesystem::path& file)
{
    std::string raw;
    EXPECT_EQ(testsupport::runProgram({testsupport::debianPython(), planCheckScript(), file.string()}, &raw), 0)
        << raw;
    return planFactsOf(std::move(raw));
}

// readPlan of each plan, by one reader run (tests/support/run_each.py), in order.
inline std::vector<PlanFacts> readPlans(const std::vector<std::filesystem::path>& files)
{
    std::vector<std::string> paths;
    for (const auto& file : files)
        paths.push_back(file.string());
    std::vector<PlanFacts> all;
    for (testsupport::ReaderOutput& run : testsupport::runReaderOnEach(planCheckScript(), paths)) {
        EXPECT_EQ(run.status, 0) << run.out;
        all.push_back(planFactsOf(std::move(run.out)));
    }
    return all;
}

// The texts of a plan drawing as plan_labels_check.py (ezdxf) measures them, and the pairs of
// non-empty texts whose boxes overlap.
struct PlanTexts {
    std::vector<std::vector<std::string>> texts;  // layer, text, min x, min y, max x, max y
    std::vector<std::string> overlaps;
    std::string listing() const
    {
        std::string out;
        for (const auto& t : texts)
            for (size_t i = 0; i < t.size(); ++i)
                out += t[i] + (i + 1 < t.size() ? " " : "\n");
        return out;
    }
};

inline PlanTexts readPlanTexts(const std::filesystem::path& file)
{
    std::string raw;
    EXPECT_EQ(testsupport::runProgram({testsupport::debianPython(),
                                       std::string(KVTA_SOURCE_DIR) + "/tests/drawing/plan/plan_labels_check.py",
                                       file.string()},
                                      &raw),
              0)
        << raw;
    PlanTexts out;
    std::istringstream in(raw);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream ls(line);
        for (std::string field; std::getline(ls, field, '\t');)
            fields.push_back(field);
        if (fields.size() >= 3 && fields[0] == "text")
            out.texts.emplace_back(fields.begin() + 1, fields.end());
        else if (fields.size() == 3 && fields[0] == "overlap")
            out.overlaps.push_back(line);
    }
    return out;
}

}  // namespace zel::plantest
