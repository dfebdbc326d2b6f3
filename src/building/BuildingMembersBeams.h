// The beams' part of the building member walk (private to src/model): their identification
// records, and the beams that use a settings record by name (beam sections, lifting rings,
// built-in items).
#pragma once

#include <memory>
#include <string>
#include <unordered_set>

namespace zel {

class BaseObject;
struct BuildingRecord;
struct IDData;

// The merged record of a precast beam; null for a plain one.
std::shared_ptr<IDData> beamIdData(BaseObject& member);
bool beamsUseName(const BuildingRecord& building, int kind, const std::string& name);
// The beams using the record build again what depends on it.
// Adds the names of the kind's records the beams of the building use (plan notations, lifting
// rings, beam built-ins), in one walk.
void collectBeamNamesInUse(const BuildingRecord& building, int kind, std::unordered_set<std::string>& names);
// Removes the beams' built-in items of the cable-box type of that name; true when one went.
bool removeBeamCableBoxes(const BuildingRecord& building, const std::string& name);
void refreshBeamUsers(const BuildingRecord& building, int kind, const std::string& name);
void renameBeamReferences(const BuildingRecord& building, int kind, const std::string& oldName,
                          const std::string& newName);

}  // namespace zel
