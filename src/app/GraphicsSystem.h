// The system of the application thread and hub of the running program. This part holds the
// project state and the project-file operations (GraphicsSystemProject.cpp); windows, engine and
// the frame update join it in the application shell.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <string>
#include <vector>

#include "building/ModelArchive.h"
#include "runtime/BaseSystem.h"
#include "vorn/core/Singleton.h"

namespace boost::asio {
class io_context;
}

namespace VORN {
class SceneNode;
class Texture;
}

namespace zel {

class FloorLayer;
class StrReferenceGraph;

// The whole view, captured around operations that change it.
struct ViewState {
    int32_t floor = -1;  // -1: all floors
    uint64_t displayFlags = 0;
    uint32_t visibilityMask = 0xFFFFFFFFu;
    std::array<float, 3> cameraPosition{0, 0, 0};
    std::array<float, 4> cameraOrientation{1, 0, 0, 0};  // w, x, y, z
    std::array<float, 3> targetPoint{0, 0, 0};
    float orthoWidth = 0, orthoHeight = 0;
    float farClip = 0;
    float aspectRatio = 1;
    int32_t markedObject = -1;  // the only marked and highlighted object, -1 when none or several
    bool referenceShown = false;
    bool renderOption = false;
    bool colouredHoops = true;  // hoops drawn each in a colour of its own
};

class CommandHost;
class CommandManager;
class GraphicsShell;
class LayoutManager;
class LogBase;
class ObjectManager;
class ProjectFrontEnd;
class RecentProjectList;
class RenderManager;
class RenderPackage;
class SubWallSettingManager;
class UndoStack;

// Why the last loadProject failed, for the verification log.
enum class ProjectLoadFailure {
    None,
    CannotRead,     // cannot be opened, read or a picture offset beyond the end
    Damaged,        // the envelope (or a ".raw" layer) does not open
    NoVersion,
    TooNew,
    TooOldToMerge,
    ArchiveDamaged,  // a section of the model archive is short or wrong
    ObjectsFailed,
    Exception,  // an error raised while reading (out of memory, a library's exception)
};

class GraphicsSystem : public BaseSystem, public VORN::Singleton<GraphicsSystem> {
public:
    // Pending project actions, carried out at the start of the next frame.
    enum PendingAction : int32_t {
        kActionNone = 0,
        kActionOpen = 9,
        kActionVerifyNext = 10,
        kActionStartVerificationCheck = 12,
        kActionVerificationCheckStarted = 13,
        kActionNewProject = 14,
        // The path's project read into a new, unnamed project (the start page's sample): its
        // first save asks for a name, so the file itself is never written.
        kActionOpenAsNew = 15,
    };

    // A call queued to run at a fixed point of the next frame instead of inside an event handler.
    class delyFunc_Base {
    public:
        virtual ~delyFunc_Base() = default;
        virtual void invoke() {}
    };
    template <typename F>
    class delyFunc_T : public delyFunc_Base {
    public:
        explicit delyFunc_T(F f) : call_(std::move(f)) {}
        void invoke() override { call_(); }

    private:
        F call_;
    };
    // A runs first in the frame, B after the input and model updates, C at its end.
    enum DeferredList : int { kDeferredA = 0, kDeferredB = 1, kDeferredC = 2 };

    explicit GraphicsSystem(boost::asio::io_context* ioContext = nullptr);
    ~GraphicsSystem() override;

    // A message whose id part is 1 ends the program.
    void handleMessage(uint32_t word, const void* payload, uint32_t length) override;

    // --- services ---------------------------------------------------------------------------------
    // Creates the undo stack, object manager, layout manager, wall-part settings manager and
    // recent-project list where none exists yet; destroyProjectServices deletes those it created
    // except the object manager, which lives as long as this system.
    void createProjectServices();
    void destroyProjectServices();

    ProjectFrontEnd& frontEnd() { return *frontEnd_; }
    // Replaces the front end (the application shell installs the windowed one).
    void setProjectFrontEnd(std::unique_ptr<ProjectFrontEnd> frontEnd);

    // --- engine, windows and frames (GraphicsSystemFrame.cpp) -----------------------------------
    // The engine and windows; null runs the project operations without any (tests, tools).
    void setShell(GraphicsShell* shell) { shell_ = shell; }
    GraphicsShell* shell() const { return shell_; }
    // On the application thread before the first frame. False when rendering could not be set
    // up; the quit flag is then set and no frame runs.
    bool initialise();
    // After the last frame.
    void deinitialise();
    // One frame: queued project action, deferred lists, input, models, rendering, GUI.
    void update(float seconds);
    // A long job: events stay queued and frames draw nothing until endBusy.
    void beginBusy();
    void endBusy();
    // beginBusy or endBusy.
    void setBusy(bool on);

    // Safe from any thread: the workers of a run queue their finishing steps here, several at
    // once, while the application thread takes the lists in its frames.
    template <typename F>
    void queueDeferred(DeferredList list, F call)
    {
        auto made = std::make_unique<delyFunc_T<F>>(std::move(call));
        const std::lock_guard<std::mutex> lock(deferredMutex_);
        deferred_[list].push_back(std::move(made));
    }
    // Runs the calls queued so far; calls they queue run in the next frame.
    void runDeferred(DeferredList list);
    size_t deferredCount(DeferredList list) const
    {
        const std::lock_guard<std::mutex> lock(deferredMutex_);
        return deferred_[list].size();
    }

    // --- view services (GraphicsSystemView.cpp) --------------------------------------------------
    // A static scene node at the origin with unit scale and no parent: a released one when there
    // is one, else a new one. Null without an engine.
    VORN::SceneNode* acquireStaticSceneNode();
    // Hides the node and its children and keeps it for reuse (dynamic nodes are never handed out
    // again by acquireStaticSceneNode).
    void releaseSceneNode(VORN::SceneNode* node);
    size_t freeStaticSceneNodeCount() const { return freeStaticNodes_.size(); }
    size_t freeDynamicSceneNodeCount() const { return freeDynamicNodes_.size(); }
    // The view of the main window's current viewport (its render package), the floor and the
    // display flags; restoring it asks for a redraw.
    ViewState saveViewState();
    void restoreViewState(const ViewState& state);
    // A 170 x 170 top view of the whole model in an off-screen package made on first use; floor,
    // flags and selection are left as they were. Null when the package has no texture.
    VORN::Texture* renderTopViewTexture();
    RenderPackage* previewPackage() const { return previewPackage_; }
    // The package of the main window's current viewport (set by whoever owns the viewport).
    RenderPackage* viewPackage = nullptr;
    // How the model is being made: 0 from the plan drawing, 1 by hand, 2 from detail sheets
    // (reverse models in the scene).
    int32_t modellingMethod = 0;
    // Phases 0-2 select the tutorial panel's guide (mode bits 1, 2, 4); 3 and 4 leave the panel.
    void setWorkPhase(int32_t phase);

    // --- project file operations (GraphicsSystemProject.cpp) ------------------------------------
    // Asks for a project file and queues it for opening (action 9); always true.
    bool openProjectDialog();
    // Reads a project file into the model. Open mode: a failure after the model was touched
    // empties it again (new project). Merge mode: a failure part way restores the open project.
    // Never raises: an exception while reading is printed on the console and makes it false.
    bool loadProject(const std::string& path, ProjectLoadMode mode);
    // Reads a DXF drawing into the floor's reference drawing (the user picks the file when no
    // path is given); on success the current view looks straight down on the drawing. The
    // layer flag files all entities of a model-space insert under the insert's layer.
    bool importReferenceDrawing(bool layerFromInsert, FloorLayer& floor, const std::string* path);
    bool importReferenceDrawing(bool layerFromInsert, StrReferenceGraph& drawing, const std::string* path);
    // Reads a DXF drawing into one of the project's two drawings (0 the structure drawing, 1 the
    // detail-sheet drawing), made when missing, as the layer settings import it: every entity
    // and text group of it on the reference-drawing layer, as the pieces the import cuts and a
    // reopened drawing are.
    bool importProjectDrawing(size_t slot, bool layerFromInsert, const std::string* path);
    // Writes the project to path; quiet writes make no backup and print no envelope message.
    bool writeProject(const std::string& path, bool quiet, int objectSaveMode);
    // Saves to the project path (Save As when there is none); false when nothing was saved.
    bool saveProject();
    bool saveProjectAs();
    void autoSave();
    // The path lies in the installation's resource folder, which holds the program's own files
    // and is never saved into.
    static bool inResourceFolder(const std::string& path);
    // True while a floor's detail-drawing parse runs: its processor block would be torn, so
    // saves and closing are refused meanwhile.
    bool detailParseRunning() const;
    // When a parse runs: prints "正在解析图纸，请稍后再保存" and returns true.
    bool refuseSaveWhileParsing() const;
    // Stops the parses of every floor and waits for their steps under way (exit).
    void cancelDetailParses();
    // Asks for a folder and queues the verification of its ".kvtx" files; always true.
    bool startAutoVerify();
    void updateWindowTitle();
    // The path the outputs take the project's name from: the project file, else the file the
    // project was opened from as new; empty for a project made here and never saved.
    const std::string& namingPath() const { return projectPath.empty() ? openedFromPath : projectPath; }
    // Project part of a restart: empties the model, undo stack, path and flag, picks a fresh
    // autosave name and updates the title.
    void startNewProject();
    // Project part of the command set-up: project settings reset, the start-up autosave name.
    void setUpCommands();
    // Empties everything that belongs to the open project.
    void clearProjectState();
    // The command manager: made with the project services, its commands registered when the
    // scene is built and deleted when it goes, the window's inputs connected to it.
    void createCommandManager();
    void registerCommands();
    void clearCommands();
    void destroyCommandManager();
    // Carries out a pending open, verification step or new project (actions 9, 10, 14) when the
    // pending flag is set; the frame update calls it first. An exception out of the action is
    // printed on the console and shown in the action's message box; it never ends the program.
    void processPendingProjectAction();
    // Console (level 1) and a line of "autoverify.log" in the verification folder.
    void logVerification(const std::string& text);

    ProjectLoadFailure lastLoadFailure() const { return lastLoadFailure_; }
    static const char* loadFailureText(ProjectLoadFailure failure);

    // --- snapping capture mask ----------------------------------------------------------------------
    // The global setting "CaputreMask" (decimal) read at start: a number replaces the mask (other
    // text leaves it), and a mask without tracking (0x100, 0x200) clears the capture list.
    void loadCaptureMask();
    // Written back in decimal at shut-down.
    void storeCaptureMask();
    // The snapping capture mask (end points, mid points, intersections) and the hook that clears
    // the tracking points; both belong to the collision manager once it exists.
    uint32_t captureMask = 11;
    std::function<void()> clearCaptureList;

    // --- state --------------------------------------------------------------------------------------
    MessageQueueSystem* peerSystem = nullptr;  // the network client, not owned
    boost::asio::io_context* ioContext = nullptr;

    int32_t pendingAction = kActionNone;
    bool pendingFlag = false;
    bool savedInThisRun = false;
    bool restartFlag = false;
    std::string projectPath;
    // The file a project opened as new came from (the start page's sample): until it is saved
    // under a name of its own, the outputs are named after it.
    std::string openedFromPath;
    std::string pendingPath;
    std::string autoSavePath;

    std::vector<std::string> verificationList;
    int32_t verificationTotal = 0;
    int32_t verificationFailures = 0;
    std::string verificationFolder;

    std::atomic<bool> busy{false};
    int32_t workPhase = 0;
    // Archive version of the project being read or last opened; object loaders read it.
    int32_t loadVersion = 0;
    // Action 12: the object manager's check of the loaded file, which logs its result, keeps a
    // copy of the checked project and queues the next file.
    void startVerificationCheck();
    // The checked project written quietly (objects in save mode 1) into "autoverify_kvtx" of the
    // verification folder (beside the project without one), under the project's file name.
    bool saveVerifiedCopy();

private:
    void verifyNextProject();
    void finishVerification();
    void logVerificationFailure(const std::string& path);
    bool restoreAfterFailedMerge(const std::string& snapshot, int32_t version, int32_t phase);
    bool loadProjectFile(const std::string& path, ProjectLoadMode mode);
    void runPendingProjectAction();
    // Builds the engine and hands its scene to the model and the render manager; false when no
    // usable render system exists.
    bool buildEngine();
    // Takes the scene away from the model and the render manager first, then the engine goes.
    void tearDownEngine();
    // The model's per-frame work: queued object updates, then the refresh pass.
    void updateModel(float seconds);

    GraphicsShell* shell_ = nullptr;
    // The mask is written back only after a start that read it, so a start that failed early
    // keeps the user's setting.
    bool captureMaskRead_ = false;
    RenderPackage* previewPackage_ = nullptr;  // owned by the render manager
    // Released scene nodes; they die with the scene manager, so an engine teardown empties both.
    std::vector<VORN::SceneNode*> freeStaticNodes_;
    std::vector<VORN::SceneNode*> freeDynamicNodes_;
    std::unique_ptr<LogBase> ownConsole_;
    // Drops the calls queued in the list (they never run).
    void dropDeferred(DeferredList list);
    mutable std::mutex deferredMutex_;  // guards deferred_
    std::array<std::vector<std::unique_ptr<delyFunc_Base>>, 3> deferred_;
    std::unique_ptr<ProjectFrontEnd> frontEnd_;
    ProjectLoadFailure lastLoadFailure_ = ProjectLoadFailure::None;

    std::unique_ptr<UndoStack> ownUndoStack_;
    std::unique_ptr<RenderManager> ownRenderManager_;
    std::unique_ptr<ObjectManager> ownObjectManager_;
    std::unique_ptr<LayoutManager> ownLayoutManager_;
    std::unique_ptr<SubWallSettingManager> ownSubWallSettings_;
    std::unique_ptr<RecentProjectList> ownRecentProjects_;
    std::unique_ptr<CommandHost> ownCommandHost_;
    std::unique_ptr<CommandManager> ownCommandManager_;
};

}  // namespace zel
