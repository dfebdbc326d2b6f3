// Checks of written videos with Debian's ffprobe and ffmpeg.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace videocheck {

// Runs a program by argument vector; its standard output and error both land in *out.
int runCapturingAll(const std::vector<std::string>& argv, std::string* out);

bool toolsPresent();

// ffprobe's stream entries of the first video stream, frames counted (key=value pairs).
std::map<std::string, std::string> probe(const std::filesystem::path& video);

// What a full decode of the file prints at error level (empty for a sound file).
std::string decodeErrors(const std::filesystem::path& video);

// PSNR (dB, over Y, U and V at full resolution) of the video's first frame, cropped to the picture's size, against a
// picture file, as ffmpeg's psnr filter measures it; -1 when it could not be measured.
double firstFramePsnr(const std::filesystem::path& video, const std::filesystem::path& picture, int width,
                      int height);

}  // namespace videocheck
