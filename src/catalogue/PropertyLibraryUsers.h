// The places of the model that refer to settings records by name, as the settings libraries see
// them: whether a name is used, rebuilding the users of an edited record, and carrying a new
// name into the users of a renamed one. The building walk over walls, columns, beams, plates,
// stairs and recognition results implements it; tests install fakes.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace zel {

class beamSetting2;

class PropertyLibraryUsers {
public:
    virtual ~PropertyLibraryUsers() = default;
    // True when a live object of the current building refers to the record of that kind and name.
    virtual bool isNameInUse(int kind, const std::string& name) = 0;
    // The names among the candidates that a live object of the current building refers to; the
    // walk may answer in one pass over the model, the default asks once per name.
    virtual std::unordered_set<std::string> namesInUse(int kind, const std::vector<std::string>& candidates)
    {
        std::unordered_set<std::string> out;
        for (const std::string& name : candidates)
            if (isNameInUse(kind, name))
                out.insert(name);
        return out;
    }
    // Removes every use of a cable-box (kind 2) or water-stop (kind 3) type from the current
    // building and flags the members for regeneration.
    virtual void removeTypeUses(int /*kind*/, const std::string& /*name*/) {}
    // Raises the regeneration flags of every object that uses the record.
    virtual void refreshUsers(int kind, const std::string& name) = 0;
    // Every place that holds the old name of a record of that kind takes the new one.
    virtual void renameReferences(int kind, const std::string& oldName, const std::string& newName) = 0;
    // Cable-box outlines of slab panels that name the old cable-box type take the new one, and
    // their panels regenerate.
    virtual void renameCableBoxType(const std::string& /*oldTypeName*/, const std::string& /*newTypeName*/) {}
    // The own settings of the beams of the current building whose beam section is that name.
    virtual std::vector<beamSetting2*> beamSettingsOfSection(const std::string& /*sectionName*/) { return {}; }
};

// The walk in force; empty until the model installs one (an empty building: no name is used).
std::shared_ptr<PropertyLibraryUsers> propertyLibraryUsers();
void setPropertyLibraryUsers(std::shared_ptr<PropertyLibraryUsers> users);

}  // namespace zel
