#include "foundation/ResourceLocations.h"

#include <algorithm>
#include <filesystem>

namespace zel {

namespace fs = std::filesystem;

namespace {

std::string lowered(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string extensionOf(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Visits regular files (not links) of folder and of its folders up to two levels down.
template <typename Visit>
void walkTwoLevels(const fs::path& folder, int depth, Visit&& visit)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kindError;
        const fs::file_status status = it->symlink_status(kindError);
        if (kindError)
            continue;
        if (fs::is_directory(status)) {
            if (depth < 2)
                walkTwoLevels(it->path(), depth + 1, visit);
        } else if (fs::is_regular_file(status)) {
            visit(it->path());
        }
    }
}

bool safeName(const std::string& name)
{
    if (name.empty() || name.find_first_not_of('.') == std::string::npos)
        return false;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return false;
    if (name.find("..") != std::string::npos)
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

std::string publicResourceFolder(const std::string& startFolder) { return startFolder + "/resource/public_resource"; }

std::string importedResourceFolder(const std::string& startFolder) { return startFolder + "/resource/imported"; }

std::vector<std::string> publicResourcePackages(const std::string& folder)
{
    std::vector<std::string> packages;
    walkTwoLevels(folder, 0, [&](const fs::path& file) {
        if (lowered(file.extension().string()) == ".prs")
            packages.push_back(file.string());
    });
    std::sort(packages.begin(), packages.end());
    return packages;
}

bool isImportedResourceName(const std::string& fileName)
{
    static const char* const kExtensions[] = {".imp", ".mesh", ".dds", ".pan", ".jpg", ".mp4", ".skeleton"};
    const std::string extension = lowered(extensionOf(fileName));
    return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                       [&](const char* known) { return extension == known; });
}

void purgeImportedResources(const std::string& folder)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(folder, ec);
    if (ec || !fs::exists(status)) {
        fs::create_directories(folder, ec);
        return;
    }
    // A link in place of the folder is not ours to empty.
    if (!fs::is_directory(status))
        return;
    walkTwoLevels(folder, 0, [](const fs::path& file) {
        if (isImportedResourceName(file.filename().string())) {
            std::error_code removeError;
            fs::remove(file, removeError);
        }
    });
}

std::optional<std::string> resourceFolderFor(const std::string& startFolder, const std::string& name)
{
    if (!safeName(name))
        return std::nullopt;
    const std::string extension = extensionOf(name);
    if (extension.empty())
        return startFolder;

    std::string folder;
    if (name.find(".csys") != std::string::npos) {
        folder = startFolder + "/ZezavResource/csys/system";
    } else {
        const std::string lower = lowered(extension);
        if (lower == ".exe")
            return startFolder;
        if (lower == ".pan") {
            folder = importedResourceFolder(startFolder);
        } else {
            size_t cut = name.rfind("_-_");
            if (cut == std::string::npos)
                cut = name.rfind('_');
            if (cut == std::string::npos || cut == 0)
                return std::nullopt;
            const std::string prefix = name.substr(0, cut);
            std::string kind;
            if (lower == ".jpg") {
                // The kind is the extension in front of ".jpg": a_-_b.pan.jpg is of kind "pan".
                const std::string stem = name.substr(0, name.size() - 4);
                const std::string inner = extensionOf(stem);
                if (inner.size() < 2)
                    return std::nullopt;
                kind = inner.substr(1);
            } else {
                kind = lower.substr(1);
            }
            folder = startFolder + "/ZezavResource/" + kind + "/" + prefix;
        }
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder;
}

}  // namespace zel
