// Helpers shared by the unit tests: temporary folders (TempDir.h) and byte fixtures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"

namespace testsupport {

// Parses "84 08 AF 0F" into bytes.
std::string hexBytes(const std::string& text);
// Formats bytes as "84 08 AF 0F".
std::string toHex(const std::string& bytes);

std::string readFileBytes(const std::filesystem::path& file);
void writeFileBytes(const std::filesystem::path& file, const std::string& bytes);

// Runs a program with an argument vector (no shell); returns its exit code, output in *out when given.
// Several threads may run programs at once.
int runProgram(const std::vector<std::string>& argv, std::string* out = nullptr, const std::string& input = {});

// A reader script's line split at its tabs: every field, empty ones too.
std::vector<std::string> tabFields(const std::string& line);

// What a reader script printed for one file, and its exit status.
struct ReaderOutput {
    int status = -1;
    std::string out;
};
// A reader script (tests/**/*.py with a main(path)) run on each file by one python3
// (tests/support/run_each.py): for each file, in order, the status and output the script gives
// run on that file alone. Files the runner did not get to have status -1 and say why.
std::vector<ReaderOutput> runReaderOnEach(const std::string& script, const std::vector<std::string>& files);

// Pixels darker than mid grey in a binary greyscale picture (PGM "P5", 8 bits); 0 for a file
// that is not one.
size_t darkPixels(const std::filesystem::path& pgm);
// Pixels whose grey value is below level (0-255) in such a picture; 0 for a file that is not one.
size_t pixelsDarkerThan(const std::filesystem::path& pgm, int level);

// Debian's own python3 (not another one that may come first on the PATH).
std::string debianPython();

// The folder of small fixtures.
std::filesystem::path dataDir();

// The text without spaces, line breaks and form feeds, for comparing what OCR read.
std::string withoutBlanks(const std::string& text);

}  // namespace testsupport
