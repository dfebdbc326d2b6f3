// The beams' part of the building member walk (private to src/model): their identification
// records, and the beams that use a settings record by name (beam sections, lifting rings,
// built-in items).
#pragma once

#include <memory>
#include <string>

namespace zel {

class BaseObject;
struct BuildingRecord;
struct IDData;

// The merged record of a precast beam; null for a plain one.
std::shared_ptr<IDData> beamIdData(BaseObject& member);
bool beamsUseName(const BuildingRecord& building, int kind, const std::string& name);
// The beams using the record build again what depends on it.
void refreshBeamUsers(const BuildingRecord& building, int kind, const std::string& name);
void renameBeamReferences(const BuildingRecord& building, int kind, const std::string& oldName,
                          const std::string& newName);

}  // namespace zel
