// Named groups of resource locations (folders and zip archives) and the lookup of resources by
// name within them. Locations are read-only; a name is served by the first location, in the
// order they were added, that holds it.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vorn/core/Archive.h"
#include "vorn/core/DataStream.h"
#include "vorn/core/Singleton.h"

namespace VORN {

class ResourceGroupManager : public Singleton<ResourceGroupManager> {
public:
    static const std::string DEFAULT_RESOURCE_GROUP_NAME;
    static const std::string INTERNAL_RESOURCE_GROUP_NAME;
    static const std::string AUTODETECT_RESOURCE_GROUP_NAME;

    // Needs the ArchiveManager singleton to exist while locations are added.
    ResourceGroupManager();
    ~ResourceGroupManager();

    void createResourceGroup(const std::string& name);
    void destroyResourceGroup(const std::string& name);
    bool resourceGroupExists(const std::string& name) const;
    StringVector getResourceGroups() const;

    // Adds a folder ("FileSystem") or a zip file ("Zip") to a group, creating the group when
    // needed. Throws the archive's exception when the location is missing or damaged.
    void addResourceLocation(const std::string& name, const std::string& locType,
                             const std::string& resGroup = DEFAULT_RESOURCE_GROUP_NAME, bool recursive = false,
                             bool readOnly = true);
    void removeResourceLocation(const std::string& name, const std::string& resGroup = DEFAULT_RESOURCE_GROUP_NAME);

    void initialiseResourceGroup(const std::string& name);
    void initialiseAllResourceGroups();
    bool isResourceGroupInitialised(const std::string& name) const;

    // Opens a resource of the group. When the group does not hold it and searchGroupsIfNotFound
    // is set, the other groups are searched too. Throws ItemIdentityException for an unknown
    // group and FileNotFoundException when no location holds the name.
    DataStreamPtr openResource(const std::string& resourceName,
                               const std::string& groupName = DEFAULT_RESOURCE_GROUP_NAME,
                               bool searchGroupsIfNotFound = true) const;

    bool resourceExists(const std::string& group, const std::string& resourceName) const;
    bool resourceExistsInAnyGroup(const std::string& resourceName) const;
    // The group that holds the name; throws ItemIdentityException when none does.
    const std::string& findGroupContainingResource(const std::string& resourceName) const;
    // The file (or folder) names of every location of the group, each name once.
    StringVectorPtr listResourceNames(const std::string& groupName, bool dirs = false) const;

private:
    struct Location {
        Archive* archive;
        bool recursive;
    };
    struct Group {
        std::vector<Location> locations;
        std::map<std::string, Archive*> index;  // names found when the location was added
        bool initialised = false;
    };

    const Group* findGroup(const std::string& name) const;
    Archive* findArchive(const Group& group, const std::string& resourceName) const;

    std::map<std::string, Group> mGroups;
    mutable std::recursive_mutex mMutex;
};

}  // namespace VORN
