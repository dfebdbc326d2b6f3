// The graphics system's project-file operations: open, load, merge, save, save as, autosave,
// folder verification, new project and window title.
#include "app/GraphicsSystem.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "app/GraphicsShell.h"
#include "app/ProjectFrontEnd.h"
#include "app/ProjectPreview.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Ciphers.h"
#include "foundation/CurrentUser.h"
#include "foundation/Loader.h"
#include "foundation/LogBase.h"
#include "foundation/ProjectEnvelope.h"
#include "foundation/ProjectFile.h"
#include "foundation/RecentProjectList.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "floor/FloorLayer.h"
#include "layout/LayoutManager.h"
#include "model/ObjectManager.h"
#include "model/ObjectRefresh.h"
#include "model/UndoStack.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "reverse/ParmTabSearchProssor.h"
#include "runtime/ThreadPool.h"
#include "wallpart/SubWallSettingManager.h"

namespace zel {

namespace {

// The name a save dialog offers for the project: its file's name without the extension, which
// the save adds ("新项目" before the first save, the window title's name). Without an extension
// the dialog selects the whole name, so a name typed over it, with or without ".kvtx", replaces
// it rather than landing before a kept ".kvtx".
std::string suggestedProjectName(const std::string& projectPath)
{
    if (projectPath.empty())
        return "新项目";
    std::string name = fileNameOf(projectPath);
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

constexpr const char* kDamagedMessage = "文件已损坏，打开文件失败!";
constexpr const char* kSavedMessage = "保存成功!";
constexpr const char* kSaveFailedMessage = "保存失败!";
constexpr const char* kResourceFolderRefused = "软件的resource目录存放程序自带的文件，不能保存到此处，请另选位置!";
constexpr const char* kVerificationLogName = "/autoverify.log";
// The pass phrase of ".raw" files lives in the settings, never in the program.
constexpr const char* kRawPassPhraseKey = "RawProjectPassPhrase";

// Description and pattern pairs, each ended by a zero byte, the list by another one.
std::string dialogFilter(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    std::string filter;
    for (const auto& [description, pattern] : pairs) {
        filter += description;
        filter.push_back('\0');
        filter += pattern;
        filter.push_back('\0');
    }
    filter.push_back('\0');
    return filter;
}

// prefix + the low 40 bits of the current time in upper-case hexadecimal, in the autosave folder.
std::string autoSaveFilePath(const char* prefix)
{
    const uint64_t seconds = static_cast<uint64_t>(std::time(nullptr)) & ((uint64_t{1} << 40) - 1);
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, seconds, 16).ptr;
    std::string hex(digits, end);
    std::transform(hex.begin(), hex.end(), hex.begin(), [](char c) { return c >= 'a' && c <= 'f' ? char(c - 32) : c; });
    return startupFolder + "/autosave/" + prefix + hex + ".kvtx";
}

void addRecentProject(const std::string& path)
{
    if (RecentProjectList* recent = RecentProjectList::getSingletonPtr())
        recent->add(path);
}

void appendLine(const std::string& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary | std::ios::app);
    if (out)
        out << text << "\n";
}

std::string userSetting(const char* key)
{
    return getSettingValue(currentUserName(), key);
}

// Re-enters the drawing-layout view when a write had to leave it, also when the write raises.
class LayoutViewGuard {
public:
    explicit LayoutViewGuard(ProjectFrontEnd& frontEnd) : frontEnd_(frontEnd), wasShowing_(frontEnd.leaveLayoutView()) {}
    ~LayoutViewGuard()
    {
        if (wasShowing_)
            frontEnd_.enterLayoutView();
    }
    LayoutViewGuard(const LayoutViewGuard&) = delete;
    LayoutViewGuard& operator=(const LayoutViewGuard&) = delete;

private:
    ProjectFrontEnd& frontEnd_;
    bool wasShowing_;
};

}  // namespace

const char* GraphicsSystem::loadFailureText(ProjectLoadFailure failure)
{
    switch (failure) {
    case ProjectLoadFailure::None: return "";
    case ProjectLoadFailure::CannotRead: return "无法读取文件";
    case ProjectLoadFailure::Damaged: return "文件已损坏";
    case ProjectLoadFailure::NoVersion: return "无法读取数据版本";
    case ProjectLoadFailure::TooNew: return "数据文件版本过新";
    case ProjectLoadFailure::TooOldToMerge: return "数据文件版本太旧";
    case ProjectLoadFailure::ArchiveDamaged: return "模型数据已损坏";
    case ProjectLoadFailure::ObjectsFailed: return "读取工程文件失败";
    case ProjectLoadFailure::Exception: return "读取时出错";
    }
    return "";
}

// ------------------------------------------------------------------------------------------------
// Open and load

bool GraphicsSystem::openProjectDialog()
{
    const std::string filter = dialogFilter({{"KVTX Project(*.kvtx)", "*.kvtx"}, {"KVTT Project(*.raw)", "*.raw"}});
    const std::string start = userSetting("PathProject");
    std::string path;
    if (!frontEnd_->showFileDialog(filter, path, false, start.empty() ? nullptr : start.c_str(), {"打开项目", {}}))
        return true;
    const std::string folder = folderOf(path);
    if (!folder.empty())
        setCurrentUserSettingValue("PathProject", folder);
    addRecentProject(path);
    pendingPath = path;
    pendingAction = kActionOpen;
    pendingFlag = true;
    return true;
}

namespace {

void printReadError(const char* what)
{
    consolePrint(std::string("读取项目时出错：") + what, kConsoleError, kConsoleBlack);
}

}  // namespace

bool GraphicsSystem::loadProject(const std::string& path, ProjectLoadMode mode)
{
    // What raises before the model is touched (reading the file, opening the envelope, the
    // merge's snapshot) leaves it as it was; the reading of the model archive has its own guard.
    try {
        return loadProjectFile(path, mode);
    } catch (const std::exception& e) {
        printReadError(e.what());
    } catch (...) {
        printReadError("unknown error");
    }
    lastLoadFailure_ = ProjectLoadFailure::Exception;
    return false;
}

bool GraphicsSystem::loadProjectFile(const std::string& path, ProjectLoadMode mode)
{
    lastLoadFailure_ = ProjectLoadFailure::None;
    auto fail = [this](ProjectLoadFailure failure) {
        lastLoadFailure_ = failure;
        return false;
    };
    auto damaged = [&] {
        consolePrint(kDamagedMessage, kConsoleError, kConsoleBlack);
        return fail(ProjectLoadFailure::Damaged);
    };

    const std::optional<std::string> file = readWholeFile(path);
    if (!file || file->size() > UINT32_MAX)
        return fail(ProjectLoadFailure::CannotRead);
    std::optional<std::string_view> data = projectDataOf(*file);
    if (!data)
        return fail(ProjectLoadFailure::CannotRead);

    // ".raw": the project file once more, encrypted; it may carry its own picture.
    std::string plain;
    if (hasExtensionIgnoringCase(path, ".raw")) {
        const std::string passPhrase = getGlobalSettingValue(kRawPassPhraseKey);
        if (passPhrase.empty())
            return damaged();
        const SharedBytes decrypted = transformAes128Cbc(data->data(), data->size(), passPhrase, false);
        if (decrypted.empty())
            return damaged();
        plain = decrypted.str();
        data = projectDataOf(plain);
        if (!data)
            return damaged();
    }

    const SharedBytes content = openProjectEnvelope(data->data(), data->size());
    if (content.empty())
        return damaged();

    const int32_t versionBefore = loadVersion;
    const int32_t phaseBefore = workPhase;
    // A merge that fails part way must not leave half a project in the open one.
    std::string snapshot;
    if (mode == kProjectMerge) {
        ArchiveWriter writer;
        writeModelArchive(writer, workPhase, 0);
        snapshot = writer.takeBytes();
    }

    // Loading period: from here the model is replaced, so input and picking stay off until the
    // post-load run has repaired and regenerated what was read. A file refused for its version
    // never opens one (its undo history is kept); one that fails later closes it again.
    ObjectManager& objects = ObjectManager::getSingleton();
    int32_t fileVersion = 0;
    {
        Loader peek(content.data.get(), content.length);
        if (!peek.readInt(fileVersion))
            fileVersion = kNewestReadableVersion + 1;
    }
    const bool loadingOpened = fileVersion <= kNewestReadableVersion &&
                               (mode != kProjectMerge || fileVersion >= kOldestMergeableVersion);
    if (loadingOpened)
        objects.beginLoad();

    Loader loader(content.data.get(), content.length);
    // The phase read is taken through setWorkPhase, so the guide follows an opened project's phase.
    int32_t readPhase = workPhase;
    ModelArchiveState state{loadVersion, readPhase};
    ModelArchiveStatus status = ModelArchiveStatus::Damaged;
    bool raised = false;
    try {
        status = readModelArchive(loader, mode, state);
    } catch (const std::exception& e) {
        printReadError(e.what());
        raised = true;
    } catch (...) {
        printReadError("unknown error");
        raised = true;
    }
    switch (status) {
    case ModelArchiveStatus::Ok:
        setWorkPhase(readPhase);
        // An opened project is bound to its file whoever opened it, so a later save writes there.
        if (mode == kProjectOpen)
            projectPath = path;
        objects.schedulePostLoadRun(0, 0, mode == kProjectMerge ? kProjectMerged : kProjectOpened, fileVersion);
        return true;
    case ModelArchiveStatus::NoVersion:
        return fail(ProjectLoadFailure::NoVersion);
    case ModelArchiveStatus::TooNew:
        frontEnd_->showMessageBox("您无法打开新版本的数据文件，请升级软件版本！", "错误", ProjectFrontEnd::MessageIcon::Error);
        return fail(ProjectLoadFailure::TooNew);
    case ModelArchiveStatus::TooOldToMerge:
        frontEnd_->showMessageBox("您指定的数据文件版本太旧，请重新保存后再试。", "错误", ProjectFrontEnd::MessageIcon::Error);
        consolePrint("模型文件版本太旧，无法合并到当前项目，请先打开该文件并重新保存后再试。", kConsoleError, kConsoleBlack);
        return fail(ProjectLoadFailure::TooOldToMerge);
    case ModelArchiveStatus::Damaged:
        lastLoadFailure_ = ProjectLoadFailure::ArchiveDamaged;
        break;
    case ModelArchiveStatus::ObjectsFailed:
        lastLoadFailure_ = ProjectLoadFailure::ObjectsFailed;
        break;
    }
    if (raised)
        lastLoadFailure_ = ProjectLoadFailure::Exception;

    if (mode == kProjectOpen) {
        if (loadingOpened)
            objects.endLoad();
        // Never leave a partly read model behind: a later save could replace the file with less.
        startNewProject();
    } else {
        restoreAfterFailedMerge(snapshot, versionBefore, phaseBefore);
        if (loadingOpened)
            objects.endLoad();
    }
    return false;
}

bool GraphicsSystem::restoreAfterFailedMerge(const std::string& snapshot, int32_t version, int32_t phase)
{
    UndoStack* undo = UndoStack::getSingletonPtr();
    const bool unsaved = undo && undo->hasUnsavedChanges();

    ObjectManager::getSingleton().clearModel();
    if (SubWallSettingManager* subWalls = SubWallSettingManager::getSingletonPtr())
        subWalls->clear();

    Loader loader(snapshot);
    ModelArchiveState state{loadVersion, workPhase};
    const bool restored = readModelArchive(loader, kProjectOpen, state) == ModelArchiveStatus::Ok;
    loadVersion = version;
    workPhase = phase;

    // The objects were rebuilt, so no undo record may point at the old ones; whether the project
    // counts as changed stays as it was.
    if (undo) {
        undo->clear();
        undo->savedMark = unsaved ? undo->appliedCount - 1 : undo->appliedCount;
    }
    return restored;
}

// ------------------------------------------------------------------------------------------------
// Save

bool GraphicsSystem::writeProject(const std::string& path, bool quiet, int objectSaveMode)
{
    if (refuseSaveWhileParsing())
        return false;
    frontEnd_->closeCustomBuildInDialog();
    std::string archive;
    {
        LayoutViewGuard layoutView(*frontEnd_);
        ArchiveWriter writer;
        writeModelArchive(writer, workPhase, objectSaveMode);
        archive = writer.takeBytes();
    }

    // The envelope is opened once before it may replace a file: one this installation cannot open
    // again (a public key that is not the private key's) must never replace a good project.
    SharedBytes envelope = makeProjectEnvelope(archive.data(), archive.size());
    if (!envelope.empty() && openProjectEnvelope(envelope.data.get(), envelope.length).view() != archive)
        envelope = SharedBytes();
    if (envelope.empty()) {
        if (!quiet) {
            const std::string problem = envelopeKeysProblem();
            if (!problem.empty())
                consolePrint(problem, kConsoleError, kConsoleBlack);
            consolePrint("请求服务错误,保存失败!", kConsoleError, kConsoleBlack);
        }
        return false;
    }

    std::string preview;
    ViewportPicture picture;
    if (frontEnd_->captureViewportPicture(picture))
        preview = makeProjectPreview(picture).bytes();

    int systemError = 0;
    const FileWriteStatus status = writeFileReplacing(path, preview, envelope.view(), !quiet, &systemError);
    if (status != FileWriteStatus::Ok) {
        if (status == FileWriteStatus::CannotCreate || status == FileWriteStatus::NotWritable) {
            consolePrint("无法打开文件，该文件可能被系统或者其他软件占用，请尝试另存为!", kConsoleError, kConsoleBlack);
            return false;
        }
        // Why it failed, as the system said it, on the line before the caller's failure message.
        const std::string reason = fileErrorText(systemError);
        if (!reason.empty())
            consolePrint(reason, kConsoleError, kConsoleBlack);
        return false;
    }

    // Quiet writes are copies (autosave folder, stage and verified copies): the project itself is
    // still unsaved, so closing must still ask.
    if (!quiet)
        if (UndoStack* undo = UndoStack::getSingletonPtr())
            undo->markSaved();
    return true;
}

namespace {

// Every floor's detail-drawing processor of every building record.
template <typename F>
void forEachDetailProcessor(F&& visit)
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects)
        return;
    for (const auto& building : objects->buildings)
        if (building)
            for (const auto& f : building->floors)
                if (auto* floor = dynamic_cast<FloorLayer*>(f.get()); floor && floor->slabDrawingProcessor)
                    visit(*floor->slabDrawingProcessor);
}

}  // namespace

bool GraphicsSystem::detailParseRunning() const
{
    bool running = false;
    forEachDetailProcessor([&running](ParmTabSearchProssor& p) { running = running || p.isSearching(); });
    return running;
}

bool GraphicsSystem::refuseSaveWhileParsing() const
{
    if (!detailParseRunning())
        return false;
    consolePrint("正在解析图纸，请稍后再保存", kConsoleError, kConsoleBlack);
    return true;
}

void GraphicsSystem::cancelDetailParses()
{
    forEachDetailProcessor([](ParmTabSearchProssor& p) { p.cancelSearch(); });
}

bool GraphicsSystem::saveProject()
{
    if (refuseSaveWhileParsing())
        return false;
    if (std::optional<std::string> options = frontEnd_->exportOptionsJson())
        setCurrentUserSettingValue("ExportPara", *options);

    // A project opened from the resource folder (an old recent entry of the sample) is saved
    // under a new name.
    if (projectPath.empty() || inResourceFolder(projectPath))
        return saveProjectAs();

    if (hasExtensionIgnoringCase(projectPath, ".kvtt")) {
        savedInThisRun = true;
        return true;
    }

    if (!writeProject(projectPath, false, 0)) {
        consolePrint(kSaveFailedMessage, kConsoleError, kConsoleBlack);
        return false;
    }
    consolePrint(kSavedMessage, kConsoleSuccess, kConsoleBlack);
    addRecentProject(projectPath);
    frontEnd_->hideStartPage();
    savedInThisRun = true;
    return true;
}

bool GraphicsSystem::saveProjectAs()
{
    if (refuseSaveWhileParsing())
        return false;
    const std::string filter = dialogFilter({{"KVTX Project(*.kvtx)", "*.kvtx"}});
    const std::string start = userSetting("PathSaveAsProject");
    std::string path;
    if (!frontEnd_->showFileDialog(filter, path, true, start.empty() ? nullptr : start.c_str(),
                                   {"保存项目", suggestedProjectName(projectPath)}))
        return false;
    if (!hasExtensionIgnoringCase(path, ".kvtx"))
        path += ".kvtx";
    if (inResourceFolder(path)) {
        consolePrint(kResourceFolderRefused, kConsoleError, kConsoleBlack);
        return false;
    }
    const std::string folder = folderOf(path);
    if (!folder.empty())
        setCurrentUserSettingValue("PathSaveAsProject", folder);

    if (!writeProject(path, false, 0)) {
        consolePrint(kSaveFailedMessage, kConsoleError, kConsoleBlack);
        return false;
    }
    projectPath = path;
    updateWindowTitle();
    consolePrint(kSavedMessage, kConsoleSuccess, kConsoleBlack);
    addRecentProject(path);
    frontEnd_->hideStartPage();
    savedInThisRun = true;
    return true;
}

void GraphicsSystem::autoSave()
{
    if (refuseSaveWhileParsing())
        return;
    const bool toAutoSaveFolder = projectPath.empty() || inResourceFolder(projectPath) ||
                                  (!savedInThisRun && !frontEnd_->alwaysAutoSave());
    const std::string target = toAutoSaveFolder ? autoSavePath : projectPath;
    if (!writeProject(target, toAutoSaveFolder, 0)) {
        consolePrint("自动保存失败!", kConsoleError, kConsoleBlack);
        return;
    }
    if (toAutoSaveFolder) {
        consolePrint("自动保存至   (软件目录)\\\\autosave\\\\  成功", kConsoleSuccess, kConsoleBlack);
        return;
    }
    consolePrint("自动保存成功!", kConsoleSuccess, kConsoleBlack);
    addRecentProject(projectPath);
    frontEnd_->hideStartPage();
}

bool GraphicsSystem::inResourceFolder(const std::string& path)
{
    namespace fs = std::filesystem;
    if (path.empty())
        return false;
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::path(startupFolder.empty() ? fs::current_path(ec).string() : startupFolder) / "resource", ec);
    if (ec || root.empty())
        return false;
    const fs::path target = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec)
        return false;
    // Both resolved: a link to the folder, or a path through one, is the folder too.
    auto r = root.begin();
    auto t = target.begin();
    for (; r != root.end(); ++r, ++t)
        if (t == target.end() || *r != *t)
            return false;
    return true;
}

// ------------------------------------------------------------------------------------------------
// New project and title

void GraphicsSystem::clearProjectState()
{
    // Running commands and their previews belong to the old scene.
    clearCommands();
    // Work of the old project must not reach the new one.
    if (ThreadPool* pool = ThreadPool::getSingletonPtr())
        pool->stop();
    // List A survives: a call queued together with a restart runs after it.
    dropDeferred(kDeferredB);
    dropDeferred(kDeferredC);
    // The engine goes with the project: every object, held elsewhere or not, forgets its scene
    // objects while it is still listed.
    if (shell_)
        forgetSceneObjectsOfListedObjects();
    // Objects waiting for a refresh belong to the old project.
    clearObjectLists();
    // A new project starts with nothing to save: the counters go back to zero too.
    if (UndoStack* undo = UndoStack::getSingletonPtr())
        undo->reset();
    if (ObjectManager* objects = ObjectManager::getSingletonPtr())
        objects->clearModel();
    if (SubWallSettingManager* subWalls = SubWallSettingManager::getSingletonPtr())
        subWalls->clear();
    // Render packages belong to the scene of the old project (the preview package among them).
    if (RenderManager* render = RenderManager::getSingletonPtr()) {
        const std::vector<RenderPackage*> packages = render->packages;
        for (RenderPackage* package : packages) {
            render->removePackage(package);
            delete package;
        }
    }
    previewPackage_ = nullptr;
    viewPackage = nullptr;
}

void GraphicsSystem::setUpCommands()
{
    if (ThreadPool* pool = ThreadPool::getSingletonPtr())
        pool->start();
    if (SubWallSettingManager* subWalls = SubWallSettingManager::getSingletonPtr())
        subWalls->clear();
    if (ObjectManager* objects = ObjectManager::getSingletonPtr())
        objects->resetProjectSettings();
    autoSavePath = autoSaveFilePath("KVTA_");
    registerCommands();
}

void GraphicsSystem::startNewProject()
{
    savedInThisRun = false;
    clearProjectState();
    // The engine and the main window are rebuilt from nothing, so nothing of the old scene or
    // GUI survives into the new project.
    if (shell_) {
        shell_->destroyMainWindow();
        tearDownEngine();
        if (!buildEngine()) {
            requestQuit();
            return;
        }
        shell_->createMainWindow();
    }
    setUpCommands();
    if (LayoutManager* layouts = LayoutManager::getSingletonPtr())
        layouts->reset();
    workPhase = 0;
    if (shell_) {
        shell_->drainEvents();
        // The next frame takes no input; its end lowers the suspension again.
        restartFlag = true;
        shell_->changeEventSuspension(+1);
    }
    projectPath.clear();
    openedFromPath.clear();
    autoSavePath = autoSaveFilePath("KVTA");
    updateWindowTitle();
}

void GraphicsSystem::updateWindowTitle()
{
    frontEnd_->setWindowTitle("KVTA-" + (projectPath.empty() ? std::string("新项目") : fileNameOf(projectPath)));
}

// ------------------------------------------------------------------------------------------------
// Queued actions and verification

void GraphicsSystem::processPendingProjectAction()
{
    if (!pendingFlag)
        return;
    pendingFlag = false;
    const int32_t action = pendingAction;
    std::string error;
    try {
        runPendingProjectAction();
        return;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown error";
    }
    // A queued action runs inside the frame update, where nothing above would catch it.
    consolePrint("项目操作出错：" + error, kConsoleError, kConsoleBlack);
    if (action == kActionOpen || action == kActionOpenAsNew)
        frontEnd_->showMessageBox("加载项目失败！", "错误", ProjectFrontEnd::MessageIcon::Error);
    else
        frontEnd_->showMessageBox("项目操作出错：" + error, "错误", ProjectFrontEnd::MessageIcon::Error);
    pendingAction = kActionNone;
}

void GraphicsSystem::runPendingProjectAction()
{
    switch (pendingAction) {
    case kActionOpen:
        frontEnd_->clearSelection();
        startNewProject();
        if (loadProject(pendingPath, kProjectOpen)) {
            projectPath = pendingPath;
            updateWindowTitle();
            addRecentProject(pendingPath);
            frontEnd_->hideStartPage();
        } else {
            frontEnd_->showMessageBox("加载项目失败！", "错误", ProjectFrontEnd::MessageIcon::Error);
        }
        pendingAction = kActionNone;
        break;
    case kActionOpenAsNew:
        frontEnd_->clearSelection();
        startNewProject();
        if (loadProject(pendingPath, kProjectOpen)) {
            // Nothing names the file: the title, the recent list and the saves see a new project;
            // the outputs still carry its name.
            projectPath.clear();
            openedFromPath = pendingPath;
            updateWindowTitle();
            frontEnd_->hideStartPage();
        } else {
            frontEnd_->showMessageBox("加载项目失败！", "错误", ProjectFrontEnd::MessageIcon::Error);
        }
        pendingAction = kActionNone;
        break;
    case kActionVerifyNext:
        verifyNextProject();
        break;
    case kActionNewProject:
        startNewProject();
        frontEnd_->showLayerSettingPanel();
        // The new project is drawn in the view: the start page, which phase 0 and the empty
        // layer panel bring up, would cover it.
        frontEnd_->hideStartPage();
        pendingAction = kActionNone;
        break;
    default:
        break;
    }
}

bool GraphicsSystem::startAutoVerify()
{
    std::string folder;
    if (!frontEnd_->browseForProjectFolder(folder, "选择验证目录"))
        return true;

    verificationList.clear();
    {
        std::ofstream log(folder + kVerificationLogName, std::ios::binary | std::ios::trunc);
        if (!log) {
            frontEnd_->showMessageBox("无法读写log文件！", "信息", ProjectFrontEnd::MessageIcon::Information);
            return true;
        }
    }

    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(fs::path(folder) / "autoverify_kvtx", ec);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kindError;
        if (it->is_directory(kindError))
            continue;
        const std::string path = it->path().string();
        if (hasExtensionIgnoringCase(path, ".kvtx"))
            verificationList.push_back(path);
    }
    // Taken from the back: the run goes through the folder in reverse name order.
    std::sort(verificationList.begin(), verificationList.end());

    if (!verificationList.empty()) {
        verificationTotal = static_cast<int32_t>(verificationList.size());
        verificationFailures = 0;
        verificationFolder = folder;
        pendingAction = kActionVerifyNext;
        pendingFlag = true;
    }
    return true;
}

void GraphicsSystem::verifyNextProject()
{
    if (verificationList.empty()) {
        finishVerification();
        return;
    }
    frontEnd_->clearSelection();
    startNewProject();
    while (!verificationList.empty()) {
        const std::string path = verificationList.back();
        verificationList.pop_back();
        if (loadProject(path, kProjectOpen)) {
            projectPath = path;
            const int32_t done = verificationTotal - static_cast<int32_t>(verificationList.size());
            logVerification("正在校验 " + fileNameOf(path) + " ( " + std::to_string(done) + " \\/ " +
                            std::to_string(verificationTotal) + " )");
            updateWindowTitle();
            frontEnd_->hideStartPage();
            return;
        }
        logVerificationFailure(path);
    }
    // Every remaining file failed: there is no project to check, so the run ends here.
    finishVerification();
}

void GraphicsSystem::finishVerification()
{
    logVerification("校验结束：共 " + std::to_string(verificationTotal) + " 个文件，" +
                    std::to_string(verificationFailures) + " 个加载失败");
    pendingAction = kActionNewProject;
    startNewProject();
    frontEnd_->showLayerSettingPanel();
    pendingAction = kActionNone;
}

void GraphicsSystem::logVerification(const std::string& text)
{
    consolePrint(text, kConsoleSuccess, kConsoleBlack);
    appendLine(verificationFolder + kVerificationLogName, text);
}

void GraphicsSystem::logVerificationFailure(const std::string& path)
{
    ++verificationFailures;
    const std::string text = "加载失败 " + fileNameOf(path) + " ( " + loadFailureText(lastLoadFailure_) + " )";
    consolePrint(text, kConsoleError, kConsoleBlack);
    appendLine(verificationFolder + kVerificationLogName, text);
}

}  // namespace zel
