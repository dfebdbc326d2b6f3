// An exported drawing as drawing_check.py (ezdxf) reads it: one fact a line, tab separated, by
// kind ("audit", "block", "insert", "blockinsert", "mtext", "text", "blocktext", "auditmessage").
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace zel::drawingtest {

struct DrawingFacts {
    std::string raw;
    std::vector<std::vector<std::string>> lines;

    // The facts of one kind, without the kind.
    std::vector<std::vector<std::string>> all(const std::string& kind) const
    {
        std::vector<std::vector<std::string>> out;
        for (const auto& line : lines)
            if (!line.empty() && line[0] == kind)
                out.emplace_back(line.begin() + 1, line.end());
        return out;
    }
    // True when the audit found neither errors nor fixes.
    bool auditClean() const
    {
        const auto audit = all("audit");
        return !audit.empty() && audit[0] == std::vector<std::string>{"0", "0"};
    }
};

inline DrawingFacts readDrawing(const std::filesystem::path& path)
{
    DrawingFacts facts;
    const std::string script = std::string(KVTA_SOURCE_DIR) + "/tests/export_drawing/drawing_check.py";
    EXPECT_EQ(testsupport::runProgram({testsupport::debianPython(), script, path.string()}, &facts.raw), 0)
        << facts.raw;
    std::istringstream in(facts.raw);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream ls(line);
        for (std::string f; std::getline(ls, f, '\t');)
            fields.push_back(f);
        if (!fields.empty())
            facts.lines.push_back(std::move(fields));
    }
    return facts;
}

}  // namespace zel::drawingtest
