// The compound-file container of .xls books (version 3, 512-byte sectors): writing one stream
// into a new container and reading a named stream back (private to xl).
#pragma once

#include <string>
#include <string_view>

namespace xl::detail {

// A container holding one stream of the given name; streams under 4096 bytes are padded to
// 4096 so that everything lives in regular sectors.
std::string writeCompoundFile(std::u16string_view streamName, std::string_view stream);

// The stream of the given name (compared without case); false with *error set when the
// container is damaged or holds no such stream. Nothing in the container is trusted: chains are
// bounded by the sectors present and sizes by the chains.
bool readCompoundStream(std::string_view file, std::u16string_view streamName, std::string* out, std::string* error);

}  // namespace xl::detail
