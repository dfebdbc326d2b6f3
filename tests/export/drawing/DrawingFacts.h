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

inline DrawingFacts factsOf(std::string raw)
{
    DrawingFacts facts;
    facts.raw = std::move(raw);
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

inline std::string drawingCheckScript()
{
    return std::string(KVTA_SOURCE_DIR) + "/tests/export/drawing/drawing_check.py";
}

inline DrawingFacts readDrawing(const std::filesystem::path& path)
{
    std::string raw;
    EXPECT_EQ(testsupport::runProgram({testsupport::debianPython(), drawingCheckScript(), path.string()}, &raw), 0)
        << raw;
    return factsOf(std::move(raw));
}

// readDrawing of each drawing, by one reader run (tests/support/run_each.py), in order.
inline std::vector<DrawingFacts> readDrawings(const std::vector<std::filesystem::path>& paths)
{
    std::vector<std::string> files;
    for (const auto& path : paths)
        files.push_back(path.string());
    std::vector<DrawingFacts> all;
    for (testsupport::ReaderOutput& run : testsupport::runReaderOnEach(drawingCheckScript(), files)) {
        EXPECT_EQ(run.status, 0) << run.out;
        all.push_back(factsOf(std::move(run.out)));
    }
    return all;
}

}  // namespace zel::drawingtest
