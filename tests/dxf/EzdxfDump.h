// Saves a document and reads it back with ezdxf (tests/dxf/dxf_dump.py): key -> values.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace zel::test {

// Runs the dump script on a saved drawing and turns each line of its output into a row: the first
// tab-separated field is the key, the rest are its values. readWithEzdxf fills the rows, and tests
// then look them up by key or prefix. A missing key or a failed run gives empty results, not an
// error, so callers compare with an expected value.
struct EzdxfDump {
    std::multimap<std::string, std::vector<std::string>> rows;
    std::string raw;

    // The first row of the key; empty when missing.
    std::vector<std::string> get(const std::string& key) const
    {
        auto it = rows.find(key);
        return it == rows.end() ? std::vector<std::string>{} : it->second;
    }
    std::string first(const std::string& key) const
    {
        auto v = get(key);
        return v.empty() ? std::string() : v[0];
    }
    // Rows whose key starts with prefix, in key order.
    std::vector<std::pair<std::string, std::vector<std::string>>> withPrefix(const std::string& prefix) const
    {
        std::vector<std::pair<std::string, std::vector<std::string>>> out;
        // Keys are sorted, so those sharing the prefix follow each other from lower_bound on.
        for (auto it = rows.lower_bound(prefix); it != rows.end() && it->first.rfind(prefix, 0) == 0; ++it)
            out.emplace_back(*it);
        return out;
    }
};

inline EzdxfDump readWithEzdxf(const std::string& path)
{
    EzdxfDump dump;
    const std::string script = std::string(KVTA_SOURCE_DIR) + "/tests/dxf/dxf_dump.py";
    const int rc = testsupport::runProgram({testsupport::debianPython(), script, path}, &dump.raw);
    // The rows stay empty, but raw keeps the output for the failure message.
    if (rc != 0)
        return dump;
    std::istringstream in(dump.raw);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::string field;
        std::istringstream ls(line);
        while (std::getline(ls, field, '\t'))
            fields.push_back(field);
        // getline gives no empty last field: "k\ta\t" would lose its second value.
        if (line.size() && line.back() == '\t')
            fields.emplace_back();
        if (fields.empty())
            continue;
        std::string key = fields.front();
        fields.erase(fields.begin());
        dump.rows.emplace(std::move(key), std::move(fields));
    }
    return dump;
}

}  // namespace zel::test
