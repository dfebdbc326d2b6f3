/*
 * Builds a JSON tree recursively from nodes of narrow text for sending, and flattens an answer
 * into a map of narrow text; the encoding is converted here in both directions.
 */
#include "online/PlatformRequest.h"

#include <json/value.h>
#include <json/writer.h>

#include "online/HttpJsonClient.h"

namespace zel {

Json::Value RequestNode::toJson() const
{
    Json::Value out;
    for (const auto& [key, text] : values)
        out[key] = Json::Value(ansiToUtf8(text));
    for (const auto& [key, nodes] : lists)
        for (const RequestNode& node : nodes)
            out[key].append(node.toJson());
    return out;
}

void PlatformRequest::applyPreset()
{
    if (kind == 2)
        values["type"] = std::string();
}

std::string PlatformRequest::toStyledText() const
{
    Json::StyledWriter writer;
    return writer.write(toJson());
}

void PlatformRequest::readReply(std::map<std::string, std::string>& map, const std::string& answer)
{
    readPlatformReply(map, answer);
}

void readPlatformReply(std::map<std::string, std::string>& map, const std::string& answer,
                       std::set<std::string>* brokenKeys)
{
    map = parseJsonToMap(answer);
    // Cleared even when the answer yields no entries, so keys from an earlier call do not linger.
    if (brokenKeys)
        brokenKeys->clear();
    for (auto& entry : map) {
        // The check has to come before the conversion below, which overwrites the text it looks
        // at.
        if (brokenKeys && !isValidUtf8(entry.second))
            brokenKeys->insert(entry.first);
        entry.second = utf8ToAnsi(entry.second);
    }
}

}  // namespace zel
