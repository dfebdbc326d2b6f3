/*
 * Runs ffprobe and ffmpeg as child processes and turns what they print into values a test can
 * compare. The probe, the decode and the PSNR measurement all go through runCapturingAll, which
 * sends the child's output to a temporary file and reads it back after the child has ended. The
 * PSNR figure comes from a second file that ffmpeg's filter writes itself.
 */
#include "VideoCheck.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "TestSupport.h"

extern char** environ;

namespace videocheck {

// Returns the exit code, or -1 when the program could not be started or was ended by a signal;
// *out is left alone if the start failed.
int runCapturingAll(const std::vector<std::string>& argv, std::string* out)
{
    testsupport::TempDir dir;
    const std::string log = (dir.path() / "out.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in order, so descriptor 1 is already the log here. Sharing it gives both
    // streams one file offset, and neither overwrites the other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp needs a null-terminated array; the pointers borrow argv's strings, and argv
    // must hold at least the program name.
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (out)
        *out = testsupport::readFileBytes(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool toolsPresent()
{
    return access("/usr/bin/ffprobe", X_OK) == 0 && access("/usr/bin/ffmpeg", X_OK) == 0;
}

// The exit code is ignored: a failed run shows up as missing keys.
std::map<std::string, std::string> probe(const std::filesystem::path& video)
{
    std::string text;
    runCapturingAll({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                     "stream=codec_name,pix_fmt,width,height,r_frame_rate,avg_frame_rate,nb_read_frames,color_"
                     "range,color_space",
                     "-of", "default=noprint_wrappers=1", video.string()},
                    &text);
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // "width=862" becomes values["width"] = "862"; a line without '=' is skipped.
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

std::string decodeErrors(const std::filesystem::path& video)
{
    std::string text;
    const int rc = runCapturingAll({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-i", video.string(), "-f", "null", "-"},
                                   &text);
    // A silent failure must not look like a clean decode, whose result is the empty string.
    if (rc != 0 && text.empty())
        text = "ffmpeg exited with " + std::to_string(rc);
    return text;
}

double firstFramePsnr(const std::filesystem::path& video, const std::filesystem::path& picture, int width, int height)
{
    testsupport::TempDir dir;
    const std::string stats = (dir.path() / "psnr.log").string();
    // Compared as full-resolution YUV, so the picture's odd last column takes part too.
    const std::string graph = "[0:v]format=yuv444p,crop=" + std::to_string(width) + ":" + std::to_string(height) +
                              ":0:0[a];[1:v]format=yuv444p[b];[a][b]psnr=stats_file=" + stats;
    std::string text;
    runCapturingAll({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-i", video.string(), "-i", picture.string(),
                     "-lavfi", graph, "-frames:v", "1", "-f", "null", "-"},
                    &text);
    const std::string log = testsupport::readFileBytes(stats);
    const auto at = log.find("psnr_avg:");
    if (at == std::string::npos)
        return -1.0;
    // Skips the 9 characters of "psnr_avg:"; from_chars then stops at the first character after
    // the number.
    const char* first = log.data() + at + 9;
    // Identical pictures give "inf", returned as a large finite number that still passes a lower
    // limit.
    if (log.compare(at + 9, 3, "inf") == 0)
        return 1000.0;
    double value = -1.0;
    std::from_chars(first, log.data() + log.size(), value);
    return value;
}

}  // namespace videocheck
