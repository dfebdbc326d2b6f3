// The custom bar library on disk: the shape folder, reading and writing the shape files, the
// default shapes and the naming of new and copied shapes.
#include "dialogs/GUI_CustomRebar.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "foundation/LogBase.h"
#include "foundation/Loader.h"
#include "foundation/StartupFolder.h"
#include "os/Process.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"

namespace zel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kShapeFolderName = "CustomRebar";
// A shape file is a few hundred bytes; anything far larger is not one.
constexpr std::uintmax_t kLargestShapeFile = 16u << 20;

bool readShapeFileBytes(const fs::path& path, std::string& out)
{
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > kLargestShapeFile)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // The size was taken before the file was opened, so the count of bytes read is compared with
    // it below: a file that shrank in between is refused. An empty file passes and is left to
    // deserialize.
    out.assign(size_t(size), '\0');
    in.read(out.data(), std::streamsize(size));
    return size_t(in.gcount()) == out.size();
}

// Writes through "<file>.tmp" in the same folder, then renames it over the file.
bool writeShapeFileBytes(const fs::path& path, const std::string& bytes)
{
    // The temporary file lies beside the target so that the rename stays within one file system.
    // Until the rename succeeds the old file is untouched, and each failure after opening removes
    // the temporary file again.
    fs::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.flush();
        // Flushing first brings write errors such as a full disk to light here, before the old
        // file is replaced.
        if (!out) {
            out.close();
            std::error_code ec;
            fs::remove(temporary, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

// The name must end in the extension, as those from listShapeFiles do; with a shorter name the
// subtraction would wrap around.
std::string shapeNameOfFile(const std::string& file)
{
    return file.substr(0, file.size() - std::string(CustomRebarShape::kExtension).size());
}

}  // namespace

std::string GUI_CustomRebar::defaultShapeFolder()
{
    // Only absolute paths are accepted from the environment: a relative XDG_DATA_HOME is passed
    // over and HOME is tried next. With HOME=/home/user the result is
    // /home/user/.local/share/kvta/CustomRebar; with neither, the folder lies directly under
    // startupFolder.
    std::string base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        base = data;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        base = std::string(home) + "/.local/share";
    if (base.empty())
        return (fs::path(startupFolder) / kShapeFolderName).string();
    return (fs::path(base) / "kvta" / kShapeFolderName).string();
}

std::string GUI_CustomRebar::legacyShapeFolder()
{
    const std::string exe = os::executableFolder();
    return exe.empty() ? std::string() : (fs::path(exe) / kShapeFolderName).string();
}

std::vector<std::string> GUI_CustomRebar::listShapeFiles(const std::string& folder)
{
    std::vector<std::string> out;
    const std::string extension = CustomRebarShape::kExtension;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || typeError)
            continue;
        const std::string name = it->path().filename().string();
        // The name must be longer than the extension, so a file called just like the extension is
        // left out and shapeNameOfFile cannot give an empty name.
        if (name.size() > extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            out.push_back(name);
    }
    // Byte order of the UTF-8 names, so that list indexes stay the same from one opening to the next.
    std::sort(out.begin(), out.end());
    return out;
}

std::string GUI_CustomRebar::shapeFilePath(const std::string& name) const
{
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::path(shapeFolder), ec);
    return ec || shapeFolder.empty() ? std::string() : shapeFilePathIn(root, name);
}

std::string GUI_CustomRebar::shapeFilePathIn(const fs::path& root, const std::string& name)
{
    // A checked name has no separator and no leading dot, so it names an entry of the folder
    // itself; a link of that name is replaced by the rename, never followed.
    if (!customShapeNameProblem(name).empty() || root.empty())
        return {};
    const fs::path file = root / (name + CustomRebarShape::kExtension);
    // The finished path is taken apart again and must give back the same root and file name. An
    // empty result means refused, so callers have to test for it before using the path.
    if (file.parent_path() != root || file.filename().string() != name + CustomRebarShape::kExtension)
        return {};
    return file.string();
}

std::shared_ptr<RebarData> GUI_CustomRebar::newLibraryBar(int32_t kind)
{
    auto bar = libraryBatch->createRebarData(kind);
    libraryBatch->addExistingRebar(bar);
    return bar;
}

void GUI_CustomRebar::loadLibrary()
{
    // A missing folder is made when the library is first written; reading it finds nothing.
    std::string folder = shapeFolder;
    std::vector<std::string> files = listShapeFiles(folder);
    // First use: the shapes of the older place beside the program are read (and written to the
    // new folder on closing); the old files stay where they are.
    if (files.empty() && !loadedLegacy_) {
        const std::string legacy = legacyShapeFolder();
        if (!legacy.empty() && legacy != shapeFolder) {
            std::vector<std::string> old = listShapeFiles(legacy);
            if (!old.empty()) {
                folder = legacy;
                files = std::move(old);
            }
        }
    }
    // Set after the first load whether or not the older place was used, so a later load of an
    // empty folder does not bring the old shapes back.
    loadedLegacy_ = true;
    // All state of the previous load goes before the first file is read; the sets and stored bytes
    // would otherwise describe shapes that are no longer listed.
    libraryBatch->clear();
    shapes.clear();
    unreadNames_.clear();
    deletedNames_.clear();
    fileBytes_.clear();
    for (const std::string& file : files) {
        std::string bytes;
        const std::string name = shapeNameOfFile(file);
        if (!readShapeFileBytes(fs::path(folder) / file, bytes)) {
            consolePrint("无法读取自定义钢筋文件：" + escapeConsoleMarkup(file), kConsoleError);
            // Remembered so that saveLibrary neither overwrites nor deletes the file, even if a
            // shape of the same name is made later.
            unreadNames_.insert(name);
            continue;
        }
        CustomRebarShape shape;
        // Added at once (a fresh bar needs no search of the batch); a file that does not read
        // takes its two bars out again.
        shape.templateBar = libraryBatch->addRebar(RebarKind::Plain);
        shape.hoopBar = libraryBatch->addRebar(RebarKind::Hoop);
        bool read = false;
        try {
            // A false result and a LoaderError are treated alike; another kind of exception would
            // leave loadLibrary with the two bars still in the batch.
            read = shape.deserialize(bytes);
        } catch (const LoaderError&) {
            read = false;
        }
        if (!read) {
            libraryBatch->removeRebar(shape.templateBar.get());
            libraryBatch->removeRebar(shape.hoopBar.get());
            consolePrint("自定义钢筋文件已损坏或格式不符，已跳过：" + escapeConsoleMarkup(file), kConsoleError);
            unreadNames_.insert(name);
            continue;
        }
        // The file name decides, whatever name deserialize may have set.
        shape.name = name;
        // Files of the older place are copied into the shape folder on closing.
        if (folder == shapeFolder)
            fileBytes_[name] = std::move(bytes);
        // Kind 1 keeps two lengths, the number buildRebar reads for a stirrup: 300, 200, 100
        // becomes 300, 200.
        if (shape.stirrupKind == 1 && shape.segmentLengths.size() == 3)
            shape.segmentLengths.pop_back();
        shapes.push_back(std::move(shape));
    }
    // Also reached when files exist but none could be read. A default shape whose name is in
    // unreadNames_ is then shown but not saved.
    if (shapes.empty())
        createDefaultShapes();
}

bool GUI_CustomRebar::saveLibrary()
{
    std::error_code ec;
    // An error here is not reported by itself; if the folder is still missing, writing the shapes
    // below fails and gives the message.
    fs::create_directories(shapeFolder, ec);
    bool allWritten = true;
    std::set<std::string> written;
    const fs::path root = fs::weakly_canonical(fs::path(shapeFolder), ec);
    if (ec)
        ec.clear();
    for (const CustomRebarShape& shape : shapes) {
        // A file that was there but did not read is the user's, not ours to replace.
        if (unreadNames_.count(shape.name))
            continue;
        const std::string path = shapeFilePathIn(root, shape.name);
        if (path.empty() || !shape.templateBar || !shape.hoopBar) {
            consolePrint("自定义钢筋名称无效，未保存：" + escapeConsoleMarkup(shape.name), kConsoleError);
            allWritten = false;
            continue;
        }
        std::string bytes = shape.serialize();
        written.insert(shape.name);
        const auto known = fileBytes_.find(shape.name);
        // Unchanged shapes are not written again. The test for existence matters when the file was
        // removed from outside: the stored bytes still match, but the file has to be made anew.
        if (known != fileBytes_.end() && known->second == bytes && fs::exists(path, ec))
            continue;
        if (!writeShapeFileBytes(path, bytes)) {
            consolePrint("自定义钢筋保存失败：" + escapeConsoleMarkup(path), kConsoleError);
            written.erase(shape.name);
            allWritten = false;
            continue;
        }
        fileBytes_[shape.name] = std::move(bytes);
    }
    // Deleted shapes lose their files only after the library stands on disk.
    if (allWritten) {
        for (const std::string& name : deletedNames_) {
            // A name can be deleted and then taken by another shape; the file just written under
            // it must stay.
            if (written.count(name) || unreadNames_.count(name))
                continue;
            const std::string path = shapeFilePath(name);
            if (!path.empty())
                fs::remove(path, ec);
            fileBytes_.erase(name);
        }
        // After a failed save this line is not reached, so the names wait for the next save.
        deletedNames_.clear();
    }
    return allWritten;
}

void GUI_CustomRebar::createDefaultShapes()
{
    struct Default {
        const char* name;
        int32_t stirrupKind;
        std::vector<int32_t> lengths;
        std::vector<std::pair<float, float>> vertices;
    };
    // The vertices are x and z pairs that matter for their angles, 45 degrees in the first three
    // shapes and 90 in the next three. Each plain shape has one length fewer than vertices, so its
    // real size comes from the lengths.
    const Default defaults[] = {
        {"默认钢筋1", 0, {100, 300, 100}, {{-0.35f, -0.15f}, {-0.5f, 0}, {0.5f, 0}, {0.35f, -0.15f}}},
        {"默认钢筋2", 0, {100, 300}, {{-0.35f, -0.15f}, {-0.5f, 0}, {0.5f, 0}}},
        {"默认钢筋3", 0, {300, 100}, {{-0.5f, 0}, {0.5f, 0}, {0.35f, -0.15f}}},
        {"默认钢筋4", 0, {100, 300, 100}, {{-0.5f, -0.2f}, {-0.5f, 0}, {0.5f, 0}, {0.5f, -0.2f}}},
        {"默认钢筋5", 0, {100, 300}, {{-0.5f, -0.2f}, {-0.5f, 0}, {0.5f, 0}}},
        {"默认钢筋6", 0, {300, 100}, {{-0.5f, 0}, {0.5f, 0}, {0.5f, -0.2f}}},
        {"默认箍筋1", 1, {300, 300}, {}},
        {"默认箍筋2", 2, {300, 300}, {}},
    };
    for (const Default& d : defaults) {
        CustomRebarShape shape;
        shape.name = d.name;
        shape.stirrupKind = d.stirrupKind;
        shape.segmentLengths = d.lengths;
        // Both bars are made whatever the kind, because buildRebar and saveLibrary refuse a shape
        // that lacks one.
        shape.templateBar = newLibraryBar(RebarKind::Plain);
        shape.hoopBar = newLibraryBar(RebarKind::Hoop);
        if (d.stirrupKind == 0) {
            shape.flatDiameter = 5;
            shape.templateBar->assignRadius(0.004f);
            SingleLine line;
            for (const auto& [x, z] : d.vertices)
                line.vertices.push_back(SingleLine::Vertex(VORN::Vector3(x, 0, z)));
            shape.templateBar->editShape().addLine(line);
        } else if (auto* hoop = dynamic_cast<RebarData_Hooping*>(shape.hoopBar.get())) {
            // The same types as in buildRebar. Width and height of 1 are for the schematic;
            // buildRebar sets the real size from the typed lengths.
            hoop->hoopType = d.stirrupKind == 1 ? 6 : 4;
            hoop->hoopWidth = 1;
            hoop->hoopHeight = 1;
            hoop->hookLengthB = 0.15f;
            hoop->hoopUp = VORN::Vector3(0, 0, -1);
            hoop->hoopNormal = VORN::Vector3(0, 1, 0);
            hoop->rebuildPending = false;
            hoop->rebuild();
        }
        shapes.push_back(std::move(shape));
    }
}

CustomRebarShape GUI_CustomRebar::makeNewShape()
{
    CustomRebarShape shape;
    auto taken = [this](const std::string& name) {
        return std::any_of(shapes.begin(), shapes.end(), [&](const CustomRebarShape& s) { return s.name == name; });
    };
    // Takes the lowest free number: with 钢筋1 and 钢筋3 in the list the new shape becomes 钢筋2. The
    // shape is only returned here; the caller puts it into the list.
    for (int n = 1;; ++n)
        if (!taken("钢筋" + std::to_string(n))) {
            shape.name = "钢筋" + std::to_string(n);
            break;
        }
    shape.templateBar = libraryBatch->addRebar(RebarKind::Plain);
    shape.templateBar->assignOffset(VORN::Vector3::ZERO);
    SingleLine line;
    line.vertices.push_back(SingleLine::Vertex(VORN::Vector3(-0.5f, 0, 0)));
    line.vertices.push_back(SingleLine::Vertex(VORN::Vector3(0.5f, 0, 0)));
    shape.templateBar->editShape().lines.clear();
    shape.templateBar->editShape().addLine(line);
    shape.templateBar->assignRadius(0.01f);
    shape.templateBar->rebuildPending = true;
    shape.hoopBar = newLibraryBar(RebarKind::Hoop);
    return shape;
}

int GUI_CustomRebar::insertShape(int index)
{
    if (index < 0 || size_t(index) >= shapes.size()) {
        shapes.push_back(makeNewShape());
        return int(shapes.size()) - 1;
    }
    const CustomRebarShape& source = shapes[size_t(index)];
    // Copying the struct copies the pointers to the bars, so the copy needs two bars of its own;
    // otherwise an edit to one shape would show in the other.
    CustomRebarShape copy = source;
    copy.templateBar = libraryBatch->addRebar(RebarKind::Plain);
    copy.templateBar->copyFrom(*source.templateBar);
    copy.hoopBar = libraryBatch->addRebar(RebarKind::Hoop);
    copy.hoopBar->copyFrom(*source.hoopBar);
    // The number is put after the whole name, so a copy of "A" is "A2" and a copy of "A2" is
    // "A22".
    for (int n = 2;; ++n) {
        const std::string name = source.name + std::to_string(n);
        if (std::none_of(shapes.begin(), shapes.end(), [&](const CustomRebarShape& s) { return s.name == name; })) {
            copy.name = name;
            break;
        }
    }
    // The insertion can move the list's elements, so source must not be used after this line.
    shapes.insert(shapes.begin() + index + 1, std::move(copy));
    return index + 1;
}

// Gives a shape in all cases: it fills an empty history or an empty list first, and an index out
// of range falls back to the first shape. Unlike selectedShapeIndex it ignores the list selection.
// The reference is lost when shapes grows or shrinks.
CustomRebarShape& GUI_CustomRebar::currentShape()
{
    if (selectionHistory.empty())
        selectionHistory.push_back(0);
    if (shapes.empty()) {
        shapes.push_back(makeNewShape());
        return shapes.front();
    }
    const int i = selectionHistory.front();
    return shapes[i >= 0 && size_t(i) < shapes.size() ? size_t(i) : 0];
}

bool GUI_CustomRebar::deleteShape(int index)
{
    if (shapes.size() < 2 || index < 0 || size_t(index) >= shapes.size())
        return false;
    // Only noted here; the file is removed by saveLibrary. The last remaining shape is refused
    // above, so the list does not become empty this way.
    deletedNames_.insert(shapes[size_t(index)].name);
    shapes.erase(shapes.begin() + index);
    return true;
}

// Renames the file at once, without waiting for saveLibrary. The disk comes first and the names in
// memory follow, so a failure leaves the shape and its records as they were.
bool GUI_CustomRebar::renameShape(int index, const std::string& newName)
{
    if (index < 0 || size_t(index) >= shapes.size())
        return false;
    CustomRebarShape& shape = shapes[size_t(index)];
    if (shape.name == newName)
        return false;
    if (const std::string problem = customShapeNameProblem(newName); !problem.empty()) {
        consolePrint(problem, kConsoleError);
        return false;
    }
    if (std::any_of(shapes.begin(), shapes.end(), [&](const CustomRebarShape& s) { return s.name == newName; }))
        return false;
    const std::string target = shapeFilePath(newName);
    std::error_code ec;
    // The disk is asked as well as the list, because a file that did not read, or one whose
    // deletion is still pending, is not among the shapes.
    if (target.empty() || fs::exists(target, ec))
        return false;
    const std::string source = shapeFilePath(shape.name);
    if (!source.empty() && fs::exists(source, ec)) {
        fs::rename(source, target, ec);
        if (ec) {
            consolePrint("重命名失败：" + escapeConsoleMarkup(ec.message()), kConsoleError);
            return false;
        }
    }
    deletedNames_.erase(newName);
    // The stored bytes move to the new name so that saveLibrary can still tell whether the file is
    // up to date. This needs the old name and so must come before shape.name is set.
    if (auto known = fileBytes_.find(shape.name); known != fileBytes_.end()) {
        fileBytes_[newName] = std::move(known->second);
        fileBytes_.erase(shape.name);
    }
    shape.name = newName;
    return true;
}

}  // namespace zel
