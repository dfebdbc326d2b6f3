// Requests to the production platform: JSON objects whose values are texts and whose nested parts
// are lists of objects, written by jsoncpp's styled writer and posted with postJson; the answer is
// read back into a flat map of path keys.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace zel {

// Values are kept in the program's narrow text (ansiToUtf8 turns them into the JSON's UTF-8).
struct RequestNode {
    std::map<std::string, std::string> values;
    std::map<std::string, std::vector<RequestNode>> lists;

    void setList(const std::string& key, const std::vector<RequestNode>& list) { lists[key] = list; }
    // An object of string members and arrays of objects; null while nothing is stored. A list
    // with no nodes leaves no member.
    Json::Value toJson() const;
};

struct PlatformRequest : RequestNode {
    explicit PlatformRequest(int32_t requestKind = 0) : kind(requestKind) {}

    int32_t kind = 0;

    // Puts the preset keys of the kind with empty texts: kind 2 "type"; other kinds have none.
    void applyPreset();
    void setDefaults() { applyPreset(); }
    // jsoncpp's styled text (3-space indentation, a newline at the end); "null\n" when empty.
    std::string toStyledText() const;
    // The component exports' name for readPlatformReply.
    static void readReply(std::map<std::string, std::string>& map, const std::string& answer);
};

// The same record under the name the component exports use.
using JsonRecord = RequestNode;

// Replaces the map's content with the answer's path keys (parseJsonToMap), values in narrow text.
// The keys whose text was not valid UTF-8 (each broken byte now U+FFFD) go to brokenKeys when
// given, so that a caller can refuse a value it must pass on unchanged.
void readPlatformReply(std::map<std::string, std::string>& map, const std::string& answer,
                       std::set<std::string>* brokenKeys = nullptr);

}  // namespace zel
