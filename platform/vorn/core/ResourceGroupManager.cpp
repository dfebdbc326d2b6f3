/*
 * Finds which archive holds a named resource, group by group. Adding a location records its
 * archive and indexes the file names it lists; opening, testing and finding a resource go through
 * findArchive, which asks that index first and then the archives themselves. One mutex guards the
 * groups: the public methods take it, while findGroup and findArchive expect their caller to hold
 * it. Archives come from ArchiveManager, and groups only point to them.
 */
#include "vorn/core/ResourceGroupManager.h"

#include <algorithm>
#include <set>

#include "vorn/core/ArchiveManager.h"
#include "vorn/core/Exception.h"

namespace VORN {

const std::string ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME = "General";
const std::string ResourceGroupManager::INTERNAL_RESOURCE_GROUP_NAME = "Internal";
const std::string ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME = "Autodetect";

ResourceGroupManager::ResourceGroupManager()
{
    createResourceGroup(DEFAULT_RESOURCE_GROUP_NAME);
    createResourceGroup(INTERNAL_RESOURCE_GROUP_NAME);
    createResourceGroup(AUTODETECT_RESOURCE_GROUP_NAME);
}

ResourceGroupManager::~ResourceGroupManager() = default;

void ResourceGroupManager::createResourceGroup(const std::string& name)
{
    std::lock_guard lock(mMutex);
    // A group that already exists keeps its locations, index and flag, because try_emplace leaves
    // a present key alone.
    mGroups.try_emplace(name);
}

void ResourceGroupManager::destroyResourceGroup(const std::string& name)
{
    std::lock_guard lock(mMutex);
    // Only the group's records go: the archives are not unloaded here, and an unknown name changes
    // nothing.
    mGroups.erase(name);
}

bool ResourceGroupManager::resourceGroupExists(const std::string& name) const
{
    std::lock_guard lock(mMutex);
    return mGroups.count(name) != 0;
}

StringVector ResourceGroupManager::getResourceGroups() const
{
    std::lock_guard lock(mMutex);
    StringVector names;
    for (const auto& [name, group] : mGroups)
        names.push_back(name);
    return names;
}

void ResourceGroupManager::addResourceLocation(const std::string& name, const std::string& locType,
                                               const std::string& resGroup, bool recursive, bool readOnly)
{
    // Loading comes before the lock, so it does not hold up lookups on other threads, and a load
    // that throws leaves the groups unchanged.
    Archive* archive = ArchiveManager::getSingleton().load(name, locType, readOnly);
    std::lock_guard lock(mMutex);
    // Makes the group when it is missing, so a location can be added without calling
    // createResourceGroup first.
    Group& group = mGroups[resGroup];
    group.locations.push_back({archive, recursive});
    // The first archive to list a name keeps it: if locations A and B, added in that order, both
    // list a.png, the index gives A.
    const StringVectorPtr files = archive->list(recursive, false);
    for (const auto& file : *files)
        group.index.try_emplace(file, archive);
}

void ResourceGroupManager::removeResourceLocation(const std::string& name, const std::string& resGroup)
{
    std::lock_guard lock(mMutex);
    auto it = mGroups.find(resGroup);
    if (it == mGroups.end())
        return;
    Group& group = it->second;
    auto& locations = group.locations;
    locations.erase(std::remove_if(locations.begin(), locations.end(),
                                   [&](const Location& l) { return l.archive->getName() == name; }),
                    locations.end());
    // Rebuild the index so that names of the removed location fall to the next one holding them.
    group.index.clear();
    for (const auto& location : locations) {
        const StringVectorPtr files = location.archive->list(location.recursive, false);
        for (const auto& file : *files)
            group.index.try_emplace(file, location.archive);
    }
}

void ResourceGroupManager::initialiseResourceGroup(const std::string& name)
{
    std::lock_guard lock(mMutex);
    auto it = mGroups.find(name);
    if (it == mGroups.end())
        throw ItemIdentityException(Exception::ERR_ITEM_NOT_FOUND, "Cannot find a group named " + name,
                                    "ResourceGroupManager::initialiseResourceGroup");
    // This only sets a flag. The lookups do not consult it, so resources can be opened before the
    // group is initialised.
    it->second.initialised = true;
}

void ResourceGroupManager::initialiseAllResourceGroups()
{
    std::lock_guard lock(mMutex);
    for (auto& [name, group] : mGroups)
        group.initialised = true;
}

bool ResourceGroupManager::isResourceGroupInitialised(const std::string& name) const
{
    std::lock_guard lock(mMutex);
    const Group* group = findGroup(name);
    return group && group->initialised;
}

// The result points into mGroups, so it is used only while the caller still holds the lock.
const ResourceGroupManager::Group* ResourceGroupManager::findGroup(const std::string& name) const
{
    auto it = mGroups.find(name);
    return it == mGroups.end() ? nullptr : &it->second;
}

Archive* ResourceGroupManager::findArchive(const Group& group, const std::string& resourceName) const
{
    // An indexed name wins even if a file of that name is later put into an earlier location;
    // rebuilding the index can change that.
    if (auto it = group.index.find(resourceName); it != group.index.end())
        return it->second;
    // Files put into a folder after it was added are still found, as are names in sub-folders.
    for (const auto& location : group.locations) {
        // Locations are asked in the order they were added. A hit is not put into the index, so
        // each lookup of such a name asks again.
        if (location.archive->exists(resourceName))
            return location.archive;
    }
    return nullptr;
}

DataStreamPtr ResourceGroupManager::openResource(const std::string& resourceName, const std::string& groupName,
                                                 bool searchGroupsIfNotFound) const
{
    std::lock_guard lock(mMutex);
    const Group* group = findGroup(groupName);
    // An unknown group raises even when other groups may be searched; a missing file in a known
    // group raises a different exception type.
    if (!group)
        throw ItemIdentityException(Exception::ERR_ITEM_NOT_FOUND,
                                    "Cannot locate a resource group called '" + groupName + "' for resource '" +
                                        resourceName + "'",
                                    "ResourceGroupManager::openResource");
    if (Archive* archive = findArchive(*group, resourceName))
        return archive->open(resourceName);
    if (searchGroupsIfNotFound) {
        for (const auto& [name, other] : mGroups) {
            // The named group was searched above, so it is skipped by address.
            if (&other == group)
                continue;
            if (Archive* archive = findArchive(other, resourceName))
                return archive->open(resourceName);
        }
    }
    throw FileNotFoundException(Exception::ERR_FILE_NOT_FOUND,
                                "Cannot locate resource " + resourceName + " in resource group " + groupName + ".",
                                "ResourceGroupManager::openResource");
}

bool ResourceGroupManager::resourceExists(const std::string& groupName, const std::string& resourceName) const
{
    std::lock_guard lock(mMutex);
    const Group* group = findGroup(groupName);
    // An unknown group counts as not holding the resource and raises nothing.
    return group && findArchive(*group, resourceName);
}

bool ResourceGroupManager::resourceExistsInAnyGroup(const std::string& resourceName) const
{
    std::lock_guard lock(mMutex);
    for (const auto& [name, group] : mGroups) {
        if (findArchive(group, resourceName))
            return true;
    }
    return false;
}

const std::string& ResourceGroupManager::findGroupContainingResource(const std::string& resourceName) const
{
    std::lock_guard lock(mMutex);
    for (const auto& [name, group] : mGroups) {
        // The returned reference is to the key inside mGroups, so it lasts only as long as that
        // group does. With the name in several groups, the first one in iteration order is given.
        if (findArchive(group, resourceName))
            return name;
    }
    throw ItemIdentityException(Exception::ERR_ITEM_NOT_FOUND,
                                "Unable to derive resource group for " + resourceName +
                                    " automatically since the resource was not found.",
                                "ResourceGroupManager::findGroupContainingResource");
}

StringVectorPtr ResourceGroupManager::listResourceNames(const std::string& groupName, bool dirs) const
{
    std::lock_guard lock(mMutex);
    auto names = std::make_shared<StringVector>();
    const Group* group = findGroup(groupName);
    if (!group)
        throw ItemIdentityException(Exception::ERR_ITEM_NOT_FOUND, "Cannot locate a resource group called '" + groupName + "'",
                                    "ResourceGroupManager::listResourceNames");
    std::set<std::string> seen;
    for (const auto& location : group->locations) {
        // The archives are asked directly because the index was built with dirs false and cannot
        // answer for directories.
        const StringVectorPtr listed = location.archive->list(location.recursive, dirs);
        for (auto& name : *listed) {
            // insert tells whether the name is new, so a name held by two locations is listed
            // once, at its first place.
            if (seen.insert(name).second)
                names->push_back(std::move(name));
        }
    }
    return names;
}

}  // namespace VORN
