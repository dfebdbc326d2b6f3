// A console for tests without a window: it keeps every message printed and every progress value
// set while it exists.
#pragma once

#include <string>
#include <vector>

#include "foundation/LogBase.h"

namespace testsupport {

class RecordingConsole : public zel::LogBase {
public:
    struct Line {
        std::string text;
        int level;
        std::string colour;
    };

    bool isVisible() const override { return true; }
    void show() override {}
    void hide() override {}
    void setProgress(float fraction) override { progress.push_back(fraction); }
    void print(const std::string& text, int level, const std::string& colour) override
    {
        lines.push_back({text, level, colour});
    }

    // How many messages of that level were printed.
    int count(int level) const
    {
        int n = 0;
        for (const Line& line : lines)
            n += line.level == level ? 1 : 0;
        return n;
    }

    std::vector<Line> lines;
    std::vector<float> progress;
};

}  // namespace testsupport
