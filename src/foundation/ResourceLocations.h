// Where the engine and the GUI find their files below the start folder, the resource packages,
// the folder of downloaded resource files, and the purge of imported resources.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zel {

// start + "/resource/public_resource".
std::string publicResourceFolder(const std::string& startFolder);
// start + "/resource/imported".
std::string importedResourceFolder(const std::string& startFolder);

// ".prs" files (extension compared lower-cased) in folder and up to two folder levels below,
// sorted; links are not followed.
std::vector<std::string> publicResourcePackages(const std::string& folder);

// ".imp", ".mesh", ".dds", ".pan", ".jpg", ".mp4", ".skeleton", compared lower-cased.
bool isImportedResourceName(const std::string& fileName);

// Creates folder when missing; otherwise deletes the imported resources among the regular files
// in it and up to two folder levels below. Links are neither followed nor deleted, other files
// and all folders stay, a file that cannot be deleted stays.
void purgeImportedResources(const std::string& folder);

// The folder below startFolder that holds a downloadable resource file of that name, created
// when missing (never the start folder itself). Names come from outside: one with a folder
// separator, a "..", a control character or nothing but dots yields none, so that no file can
// land outside its folder.
std::optional<std::string> resourceFolderFor(const std::string& startFolder, const std::string& name);

}  // namespace zel
