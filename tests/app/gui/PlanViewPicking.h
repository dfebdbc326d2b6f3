// Pointing at plan points of the running program's top view: the calibration of pixels to plan
// millimetres from a drawn line whose points the console prints, and selecting what lies at a
// plan point by hover and click.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "WindowSearch.h"

namespace apptest {

// A plan point as the console prints it, "X=<mm> , Y=<mm> , Z=<mm>".
inline bool planPointOf(const std::string& text, double& x, double& y)
{
    const size_t at = text.find("X=");
    double z = 0;
    return at != std::string::npos && std::sscanf(text.c_str() + at, "X=%lf , Y=%lf , Z=%lf", &x, &y, &z) == 3;
}

inline void moveTo(int x, int y) { xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}); }
inline void clickAt(int x, int y)
{
    moveTo(x, y);
    xdotool({"click", "1"});
}

// The pixels of a root-window square around (x, y).
inline std::string screenArea(int x, int y, int half)
{
    std::string pixels;
    const std::string side = std::to_string(2 * half);
    testsupport::runProgram({"/usr/bin/import", "-window", "root", "-crop",
                             side + "x" + side + "+" + std::to_string(x - half) + "+" + std::to_string(y - half), "ppm:-"},
                            &pixels);
    return pixels;
}

// How long a hover-and-click selection waits for the hover highlight: frames come many times a
// second even on a loaded machine, and a click before the program took the pointer's motion
// selects nothing and is tried again.
inline constexpr int kHoverMarkMs = 1500;

struct PlanView {
    // The program's console echo file and the main window's geometry (X, Y, WIDTH, HEIGHT).
    std::filesystem::path echo;
    std::map<std::string, int> window;
    double originX = 0, originY = 0, scale = 1;

    int px(double x) const { return int(std::lround(originX + x / scale)); }
    int py(double y) const { return int(std::lround(originY - y / scale)); }
    void clickPlan(double x, double y) const { clickAt(px(x), py(y)); }

    // Pixel scale and origin from a "line" with two clicks 200 px apart, whose plan points the
    // console prints; Esc ends it and Ctrl+Z takes the line off the drawing again.
    void calibrate()
    {
        auto& g = window;
        const int cx = g["X"] + (g["WIDTH"] - 250) / 2 + 125, cy = g["Y"] + (g["HEIGHT"] + 20) / 2;
        ASSERT_TRUE(enterCommandLine(echo, "line", 20000)) << testsupport::readFileBytes(echo);
        ASSERT_TRUE(waitForEcho(echo, "prompt", "请选择或者输入起始点")) << testsupport::readFileBytes(echo);
        const size_t starts = countEchoed(echo, "console", "起始点");
        clickAt(cx - 100, cy - 150);
        ASSERT_TRUE(waitForEcho(echo, "console", "起始点", starts + 1)) << testsupport::readFileBytes(echo);
        for (int y : {cy - 150, cy - 250}) {
            const size_t currents = countEchoed(echo, "console", "当前点");
            clickAt(cx + 100, y);
            ASSERT_TRUE(waitForEcho(echo, "console", "当前点", currents + 1)) << testsupport::readFileBytes(echo);
        }
        std::vector<std::pair<double, double>> points;
        for (const std::string& line : echoedLines(echo, "console"))
            if (double x = 0, y = 0; (line.find("起始点") != std::string::npos || line.find("当前点") != std::string::npos) &&
                                     planPointOf(line, x, y))
                points.emplace_back(x, y);
        ASSERT_GE(points.size(), 3u) << testsupport::readFileBytes(echo);
        const auto [x1, y1] = points[points.size() - 2];
        const auto [x0, y0] = points[points.size() - 3];
        const size_t idle = countEchoed(echo, "prompt", "<命令>");
        xdotool({"key", "Escape"});
        ASSERT_TRUE(waitForEcho(echo, "prompt", "<命令>", idle + 1)) << testsupport::readFileBytes(echo);
        scale = (x1 - x0) / 200.0;
        ASSERT_GT(scale, 1.0) << testsupport::readFileBytes(echo);
        originX = cx - 100 - x0 / scale;
        originY = cy - 150 + y0 / scale;
        xdotool({"key", "--clearmodifiers", "ctrl+z"});
    }

    // Brings the pointer to the plan point from the empty plan point away and waits until the
    // view there has changed (a hover highlight, a command's preview of what a click would take)
    // and stands still again: a click that follows takes what the program found there. False
    // when nothing changed there within markMs.
    bool pointAt(double x, double y, std::pair<double, double> away, int markMs = kHoverMarkMs) const
    {
        moveTo(px(away.first), py(away.second));
        waitForStillArea(px(x) - 60, py(y) - 60, 120, 120, 10000);
        const std::string plain = screenArea(px(x), py(y), 60);
        moveTo(px(x), py(y));
        const bool changed = waitUntil([&] { return screenArea(px(x), py(y), 60) != plain; }, markMs, 100);
        waitForStillArea(px(x) - 60, py(y) - 60, 120, 120, 10000);
        return changed;
    }

    // Clears the selection, then a click on the plan point selects what lies there; the console
    // says "选择了 ...". The pointer comes from the empty plan point away (a pointer resting on the
    // object sends no motion, and Esc dropped the hover) and the click waits for the hover
    // highlight, which a frame draws after the pointer came, and for the area to stand still; a
    // click that selected nothing (an object just brought back may take a frame or two to be
    // found) is tried again. The highlight shows only where the view's hover marking is on (off
    // in a new project): the wait for it ends after kHoverMarkMs without one.
    bool selectAt(double x, double y, std::pair<double, double> away) const
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            xdotool({"key", "Escape"});
            const size_t selections = countEchoed(echo, "console", "选择了");
            pointAt(x, y, away);
            xdotool({"click", "1"});
            if (waitUntil([&] { return countEchoed(echo, "console", "选择了") > selections; }, 10000))
                return true;
        }
        return false;
    }
};

}  // namespace apptest
