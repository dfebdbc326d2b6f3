// The parts of a zip file (a workbook, a document) read with libzip, for tests that compare two
// files part by part.
#pragma once

#include <map>
#include <string>

namespace testsupport {

// Every part of the zip file by name, with its bytes; empty when the file cannot be opened. A part
// that cannot be read is left out; one cut short keeps the bytes read.
std::map<std::string, std::string> zipParts(const std::string& path);

}  // namespace testsupport
