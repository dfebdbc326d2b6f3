// The STEP text of an exporter's entities written the plain way, entity by entity through
// IFC++'s own lines into one stream of precision 9 (the writer's former form): what the
// exporter's own writer must give byte for byte. The header's time stamp is left out (the
// text starts at the data section).
#pragma once

#include <ifcpp/IFC4/include/IfcGeometricRepresentationContext.h>
#include <ifcpp/IFC4/include/IfcGloballyUniqueId.h>
#include <ifcpp/IFC4/include/IfcOwnerHistory.h>
#include <ifcpp/IFC4/include/IfcRepresentation.h>
#include <ifcpp/IFC4/include/IfcRoot.h>
#include <ifcpp/model/BuildingGuid.h>
#include <locale>
#include <sstream>
#include <string>

#include "exchange/IFC_IO.h"

namespace ifctest {

inline std::string referenceStepData(const zel::IFC_IO& io)
{
    int id = 0;
    io.forEachEntity([&id](const std::shared_ptr<BuildingEntity>& entity) { entity->m_entity_id = ++id; });
    std::stringstream lines;
    lines.imbue(std::locale::classic());
    lines.precision(9);
    lines << "DATA;\r\n";
    io.forEachEntity([&](const std::shared_ptr<BuildingEntity>& entity) {
        if (auto* root = dynamic_cast<IfcRoot*>(entity.get())) {
            if (!root->m_GlobalId)
                root->m_GlobalId = std::make_shared<IfcGloballyUniqueId>(createBase64Uuid<wchar_t>().data());
            root->m_OwnerHistory = io.ownerHistory;
        } else if (auto* representation = dynamic_cast<IfcRepresentation*>(entity.get())) {
            representation->m_ContextOfItems = io.context;
        }
        entity->getStepLine(lines);
        lines << "\r\n";
    });
    lines << "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
    return lines.str();
}

// The part of a written text from its data section on.
inline std::string stepDataOf(const std::string& text)
{
    const size_t data = text.find("DATA;\r\n");
    return data == std::string::npos ? std::string() : text.substr(data);
}

// Empty when both texts are the same, else the first line where they part (with its number):
// a readable message where a whole file's texts would be far too long to print.
inline std::string firstDifferentLine(const std::string& a, const std::string& b)
{
    if (a == b)
        return std::string();
    size_t at = 0, line = 1;
    while (at < a.size() && at < b.size() && a[at] == b[at]) {
        line += a[at] == '\n' ? 1 : 0;
        ++at;
    }
    const auto lineAround = [at](const std::string& text) {
        const size_t begin = text.rfind('\n', at == 0 ? 0 : at - 1);
        const size_t from = begin == std::string::npos || at == 0 ? 0 : begin + 1;
        const size_t end = text.find('\n', at);
        return text.substr(from, (end == std::string::npos ? text.size() : end) - from);
    };
    return "line " + std::to_string(line) + ": \"" + lineAround(a) + "\" against \"" + lineAround(b) + "\"";
}

}  // namespace ifctest
