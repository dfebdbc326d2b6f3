// The header section of a drawing: variables by name ("$ACADVER", "$DWGCODEPAGE" ...), each
// with its group code, and the comment of the file's first lines.
#pragma once

#include <map>
#include <string>

#include "DRW_Base.h"

class DRW_Header {
public:
    DRW_Header() = default;

    void addDouble(const std::string& key, double value, int code) { vars[key] = DRW_Variant(code, value); }
    void addInt(const std::string& key, int value, int code) { vars[key] = DRW_Variant(code, static_cast<dint32>(value)); }
    void addStr(const std::string& key, const std::string& value, int code) { vars[key] = DRW_Variant(code, value); }
    void addCoord(const std::string& key, const DRW_Coord& value, int code) { vars[key] = DRW_Variant(code, value); }
    void addComment(const std::string& c) {
        if (!comments.empty())
            comments += '\n';
        comments += c;
    }
    std::string getComments() const { return comments; }

    // False, leaving *value alone, when the variable is missing or of another type.
    bool getDouble(const std::string& key, double* value) const;
    bool getInt(const std::string& key, int* value) const;
    bool getStr(const std::string& key, std::string* value) const;
    bool getCoord(const std::string& key, DRW_Coord* value) const;

    // Variables by name with the "$"; the writer writes them in name order after $ACADVER.
    std::map<std::string, DRW_Variant> vars;
    // Comment lines (999) of the file, joined by line feeds.
    std::string comments;
    // Version the file was read as (the writer's version is its own argument).
    DRW::Version version = DRW::AC1021;
};
