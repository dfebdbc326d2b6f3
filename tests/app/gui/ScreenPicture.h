// Root-window screenshots of the virtual X server as RGB rows, for the window tests that look
// at pixels.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>

#include "TestSupport.h"

namespace apptest {

struct Picture {
    int width = 0, height = 0;
    std::string rgb;
    const unsigned char* at(int x, int y) const
    {
        return reinterpret_cast<const unsigned char*>(rgb.data()) + (size_t(y) * size_t(width) + size_t(x)) * 3;
    }
};

// The pixels of a binary PPM image (empty when it is none).
inline Picture pictureOfPpm(const std::string& ppm)
{
    Picture p;
    std::istringstream in(ppm);
    std::string magic;
    int maxValue = 0;
    in >> magic >> p.width >> p.height >> maxValue;
    in.get();
    if (!in || p.width <= 0 || p.height <= 0 || ppm.size() < size_t(in.tellg()) + size_t(p.width) * size_t(p.height) * 3)
        return {};
    p.rgb = ppm.substr(size_t(in.tellg()));
    return p;
}

// Takes the screenshot into the working folder under that name and reads its pixels, both from
// the one capture of the root window (one program run).
inline Picture shoot(const std::string& name)
{
    const std::filesystem::path shot = std::filesystem::current_path() / name;
    std::string ppm;
    testsupport::runProgram({"/usr/bin/convert", "x:root", "-write", shot.string(), "-depth", "8", "ppm:-"}, &ppm);
    return pictureOfPpm(ppm);
}

// The pixels of one X window (its id as xdotool gives it), as the X server holds them.
inline Picture pictureOfWindow(const std::string& id)
{
    std::string ppm;
    testsupport::runProgram({"/usr/bin/convert", "x:" + id, "-depth", "8", "ppm:-"}, &ppm);
    return pictureOfPpm(ppm);
}

}  // namespace apptest
