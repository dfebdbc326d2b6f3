// The project file as a whole, driven through the graphics system without windows: open, save,
// save as, autosave with backups, ".raw" files, damaged files and folder verification.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <fstream>

#include "HeadlessProjectFixture.h"
#include "ProjectArchiveBytes.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "app/HeadlessProjectFrontEnd.h"
#include "app/ProjectPreview.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/propertyBase.h"
#include "dxf/DXF_IO.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Ciphers.h"
#include "foundation/CurrentUser.h"
#include "foundation/Loader.h"
#include "foundation/ProjectEnvelope.h"
#include "foundation/ProjectFile.h"
#include "foundation/RecentProjectList.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Base.h"
#include "layout/LayoutSet_Contents.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/StrReferenceGraph.h"
#include "ui/GUI_Console.h"
#include "wallpart/SubWallSettingManager.h"

using namespace zel;
namespace fs = std::filesystem;
using apptest::archiveWithVersion;
using testsupport::readFileBytes;
using testsupport::writeFileBytes;

namespace {

// The console text that loadProject logs for a file it could read but not make sense of.
// consoleHas compares whole strings, so a change of the program's wording has to be made here as
// well.
constexpr const char* kDamaged = "文件已损坏，打开文件失败!";
// Used on both sides of the ".raw" test: it encrypts the files and is stored as the pass phrase
// setting. If the two uses drift apart, neither a.raw nor B.RAW opens.
constexpr const char* kRawPass = "abc_defghij";

// Builds a picture of 4 bytes per pixel whose content depends on the byte index alone, so equal
// sizes give equal pictures. The save-load-save test needs that when it compares the picture bytes
// of two files. The value is cut to 8 bits: byte 5 holds 7, and byte 183 holds 0 because 183 * 7 /
// 5 is 256.
ViewportPicture picture(int w, int h)
{
    ViewportPicture p;
    p.width = w;
    p.height = h;
    p.pixels.resize(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < p.pixels.size(); ++i)
        p.pixels[i] = uint8_t(i * 7 / 5);
    return p;
}

// All bytes of a literal, its closing zero byte included.
template <size_t N>
std::string literalBytes(const char (&text)[N])
{
    // The length N is passed explicitly because the file dialog filters hold zero bytes between
    // their parts; building the string from the pointer alone would stop at the first of them.
    return std::string(text, N);
}

// Moves the file's modification time into the past. Whether a write makes a backup depends on the
// age of the file it replaces, so tests of backups must call this after writing the old file and
// before saving over it.
void setAge(const fs::path& file, std::chrono::seconds age)
{
    fs::last_write_time(file, fs::file_time_type::clock::now() - age);
}

}  // namespace

// Common ground of the tests here: a work folder, ways to look at the console, and conversions
// between a project file and the model archive inside it. archiveOf and envelopeOf work in
// opposite directions, which lets a test take a saved file apart, cut or replace the archive, and
// wrap it again so that it decodes properly and fails only where the test wants it to.
class ProjectContainer : public testsupport::HeadlessProjectTest {
protected:
    void SetUp() override
    {
        HeadlessProjectTest::SetUp();
        // An existing folder is no error for create_directories, so this holds whether or not the
        // folder is there already.
        fs::create_directories(workDir);
    }

    std::string path(const std::string& name) const { return (workDir / name).string(); }

    // Counts the direct entries, where a subfolder is one entry whatever it holds. Comparing the
    // count with the files a test expects also catches a temporary file left behind under a name
    // the test can't know.
    size_t entriesOfWorkFolder() const
    {
        size_t entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(workDir))
            ++entries;
        return entries;
    }

    // Text, level and colour must all match. A negative check therefore also passes when the same
    // text was logged at another level, so give the level the program really uses.
    bool consoleHas(const std::string& text, int level) const
    {
        for (const ConsoleEntry& e : console.entries())
            if (e.text == text && e.level == level && e.colour == "FF000000")
                return true;
        return false;
    }

    // The console line just before the first one with this text (an error in black); empty when
    // there is none.
    std::string consoleLineBefore(const std::string& text) const
    {
        const auto& entries = console.entries();
        // Starts at 1 because the first entry has nothing before it. A text found only in entry 0
        // therefore gives the same empty result as a text that isn't there.
        for (size_t i = 1; i < entries.size(); ++i)
            if (entries[i].text == text) {
                const ConsoleEntry& before = entries[i - 1];
                // The marker text can't equal an expected reason, so a line of the wrong level or
                // colour makes the comparison fail and shows why in the test output.
                return before.level == kConsoleError && before.colour == "FF000000" ? before.text : "(not an error)";
            }
        return {};
    }

    // The model archive inside a project file (behind its picture, out of its envelope).
    static std::string archiveOf(const std::string& fileBytes)
    {
        // No result means that no project data was found behind the picture. The empty string
        // returned then is what several tests check: a non-empty archive is their sign that a real
        // project replaced the old placeholder text.
        const auto data = projectDataOf(fileBytes);
        if (!data)
            return {};
        return openProjectEnvelope(data->data(), data->size()).str();
    }

    // Wraps bytes without a picture and without looking at them, so a test can put an archive of a
    // chosen version, or half an archive, into a sound envelope. Loading such a file gets past the
    // decoding and reaches the archive reader.
    static std::string envelopeOf(const std::string& archive)
    {
        return makeProjectEnvelope(archive.data(), archive.size()).str();
    }

    // Serialises the live model directly, with no file, picture or envelope. The result is
    // repeatable for an unchanged model, which is why it can be compared with the archive taken
    // out of a saved file.
    std::string currentArchive()
    {
        ArchiveWriter writer;
        writeModelArchive(writer, system->workPhase, 0);
        return writer.bytes();
    }

    // Writes a project with a phase and a library record to the file (quietly).
    std::string savedProject(const std::string& name)
    {
        // Phase 3 and the record "B-1" are the marks that callers look for after loading. Both
        // stay set in the running model, so a test has to reset or overwrite them before a load
        // can prove anything.
        system->workPhase = 3;
        getPropertyLibrary(kPropertyBeamSection).getOrCreate("B-1");
        const std::string file = path(name);
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and can't
        // stand in a function that returns a string. The write is quiet, so it makes no backup and
        // leaves the undo stack's saved mark where it was.
        EXPECT_TRUE(system->writeProject(file, true, 0));
        return file;
    }

};

// --- save and load ---------------------------------------------------------------------------------

TEST_F(ProjectContainer, EmptyProjectSavesAndLoadsBackHeadless)
{
    // With no project path yet, saveProject asks for a name like Save As. The answer has no
    // extension, so the file appears as "empty.kvtx".
    frontEnd->fileDialogAnswers.push_back(path("empty"));
    ASSERT_TRUE(system->saveProject());
    const std::string file = path("empty.kvtx");
    ASSERT_TRUE(fs::exists(file));
    // Without a viewport there is no picture: the file is the envelope from offset 0.
    EXPECT_EQ(readFileBytes(file)[0], '\0');

    // An open request is three fields: the path, the action, and the flag that tells
    // processPendingProjectAction there is something to do. The tests fill them by hand where the
    // program would queue them from a dialog.
    system->pendingPath = file;
    system->pendingAction = GraphicsSystem::kActionOpen;
    system->pendingFlag = true;
    system->processPendingProjectAction();
    EXPECT_EQ(system->projectPath, file);
    EXPECT_EQ(frontEnd->windowTitle, "KVTA-empty.kvtx");
    EXPECT_TRUE(frontEnd->messageBoxes.empty());
    // 516 is the version the saved file carries. The tests of too new files use 517, the next one
    // up, so these numbers have to move together when the archive version is raised.
    EXPECT_EQ(system->loadVersion, 516);
}

TEST_F(ProjectContainer, SaveLoadSaveKeepsTheArchiveAndTheFileLayout)
{
    // A viewport picture has to be set before saving, because the layout checks further down
    // expect the file to begin with one. It stays set, so the second save gets the same picture.
    frontEnd->viewportPicture = picture(800, 600);
    LayoutManager::getSingleton().numberPrefix = "Q-";
    const std::string first = savedProject("first.kvtx");
    const std::string firstBytes = readFileBytes(first);
    const std::string archive = archiveOf(firstBytes);
    ASSERT_FALSE(archive.empty());
    EXPECT_EQ(archive, currentArchive());

    // Everything that is checked after the load is first reset or given another value. Without
    // this the checks would pass on what the first save left in memory, even if the load restored
    // nothing.
    system->startNewProject();
    clearLibraries();
    LayoutManager::getSingleton().numberPrefix = "other";
    ASSERT_TRUE(system->loadProject(first, kProjectOpen));
    EXPECT_EQ(system->workPhase, 3);
    EXPECT_EQ(LayoutManager::getSingleton().numberPrefix, "Q-");
    EXPECT_TRUE(getPropertyLibrary(kPropertyBeamSection).find("B-1"));

    const std::string second = path("second.kvtx");
    ASSERT_TRUE(system->writeProject(second, true, 0));
    const std::string secondBytes = readFileBytes(second);
    EXPECT_EQ(archiveOf(secondBytes), archive);

    // Layout: a 97-pixel picture (800 x 600), then envelopes of the same shape.
    const size_t pictureSize = 28378;
    // Stops the test before the substr calls below, which throw when the start position lies
    // beyond the end of the string.
    ASSERT_GT(firstBytes.size(), pictureSize);
    EXPECT_EQ(firstBytes.substr(0, pictureSize), secondBytes.substr(0, pictureSize));
    // The encrypted parts differ from save to save but keep their lengths, so the same model gives
    // files of equal size.
    EXPECT_EQ(firstBytes.size(), secondBytes.size());
    for (const std::string* bytes : {&firstBytes, &secondBytes}) {
        // Reads the envelope field by field: format flag, envelope version, key block, cipher
        // text, and then the end. Each read moves the position, so the order of these calls is the
        // file layout being tested. The 2600 here is the envelope's own version and has nothing to
        // do with the archive's 516.
        Loader envelope(bytes->substr(pictureSize));
        int32_t version = 0;
        std::string keyBlob, cipherText;
        ASSERT_FALSE(envelope.streamFormatFlag());
        ASSERT_TRUE(envelope.readInt(version));
        EXPECT_EQ(version, 2600);
        ASSERT_TRUE(envelope.readString(keyBlob));
        ASSERT_TRUE(envelope.readString(cipherText));
        EXPECT_TRUE(envelope.atEnd());
        EXPECT_EQ(keyBlob.size(), 512u);
        // The cipher text comes in whole blocks of 16 bytes, so a remainder would mean bytes lost
        // or added.
        EXPECT_EQ(cipherText.size() % 16, 0u);
    }
    // The envelope's fresh key makes every save differ in its bytes.
    EXPECT_NE(firstBytes.substr(pictureSize), secondBytes.substr(pictureSize));
}

TEST_F(ProjectContainer, TruncatedFilesAreRefusedAtEveryByte)
{
    const std::string plain = readFileBytes(savedProject("plain.kvtx"));
    const std::string cut = path("cut.kvtx");
    // Tries each proper prefix, from the empty file to one byte short of the whole. The console is
    // cleared on each round so that the message found belongs to this load and not to an earlier
    // one.
    for (size_t n = 0; n < plain.size(); ++n) {
        writeFileBytes(cut, plain.substr(0, n));
        console.clear();
        EXPECT_FALSE(system->loadProject(cut, kProjectOpen)) << n;
        EXPECT_TRUE(consoleHas(kDamaged, kConsoleError)) << n;
    }

    // With a picture: cut inside its headers or rows the data offset lies beyond the end, which
    // fails without a message of its own; cut inside the envelope it is damaged.
    frontEnd->viewportPicture = picture(1280, 720);
    const std::string withPicture = readFileBytes(savedProject("picture.kvtx"));
    const size_t pictureSize = 29062;
    // Loading at every length would be slow with a picture of this size. The step is one byte up
    // to n = 65, then 331 while the cut lies well inside the picture (65, 396, 727 and so on), and
    // one byte again for the envelope behind it.
    for (size_t n = 0; n < withPicture.size(); n += (n > 64 && n + 64 < pictureSize) ? 331 : 1) {
        writeFileBytes(cut, withPicture.substr(0, n));
        console.clear();
        EXPECT_FALSE(system->loadProject(cut, kProjectOpen)) << n;
        // With 0 or 1 bytes the two magic letters can't be recognised, so the data is taken for an
        // envelope and reported as damaged. From 2 bytes on the picture is recognised but its data
        // offset can't be reached, which is silent. From pictureSize on the offset is good and the
        // envelope itself is short, which is reported again.
        EXPECT_EQ(consoleHas(kDamaged, kConsoleError), n < 2 || n >= pictureSize) << n;
    }

    // Through the open action the user sees the load failure.
    writeFileBytes(cut, plain.substr(0, plain.size() / 2));
    // loadProject alone shows no message box for a damaged file; the queued action adds it and
    // leaves no project path behind.
    system->pendingPath = cut;
    system->pendingAction = GraphicsSystem::kActionOpen;
    system->pendingFlag = true;
    system->processPendingProjectAction();
    ASSERT_EQ(frontEnd->messageBoxes.size(), 1u);
    EXPECT_EQ(frontEnd->messageBoxes[0].text, "加载项目失败！");
    EXPECT_EQ(frontEnd->messageBoxes[0].caption, "错误");
    EXPECT_EQ(system->projectPath, "");
}

TEST_F(ProjectContainer, PictureMagicKVorBMorNone)
{
    frontEnd->viewportPicture = picture(640, 480);
    const std::string kv = readFileBytes(savedProject("kv.kvtx"));
    ASSERT_EQ(kv.substr(0, 2), "KV");
    std::string bm = kv;
    // Only the two letters change. The data offset and everything behind it stay as saved, so the
    // load shows that both spellings are accepted for the same layout.
    bm[0] = 'B';
    bm[1] = 'M';
    writeFileBytes(path("bm.kvtx"), bm);
    // Without a picture the next file starts directly with its envelope, the third form the loop
    // below opens.
    frontEnd->viewportPicture.reset();
    savedProject("none.kvtx");
    for (const char* name : {"kv.kvtx", "bm.kvtx", "none.kvtx"}) {
        system->startNewProject();
        EXPECT_TRUE(system->loadProject(path(name), kProjectOpen)) << name;
        EXPECT_EQ(system->workPhase, 3) << name;
    }

    // An offset beyond the end: false, and no message of its own.
    std::string beyond = kv;
    // Byte 5 is the top byte of the little-endian offset that follows the two magic letters.
    // Setting it to 0x7F puts the offset above two thousand million, far past the end of the file,
    // while it stays positive as a signed 32-bit number.
    beyond[5] = '\x7F';
    writeFileBytes(path("beyond.kvtx"), beyond);
    console.clear();
    EXPECT_FALSE(system->loadProject(path("beyond.kvtx"), kProjectOpen));
    EXPECT_TRUE(console.entries().empty());
    // The console stays empty in this case, so lastLoadFailure is how a caller learns the reason.
    // The verification log relies on such reasons too.
    EXPECT_EQ(system->lastLoadFailure(), ProjectLoadFailure::CannotRead);

    EXPECT_FALSE(system->loadProject(path("missing.kvtx"), kProjectOpen));
    EXPECT_TRUE(console.entries().empty());
}

TEST_F(ProjectContainer, NewerVersionIsRefusedAndTheModelStays)
{
    // The envelope is sound and the archive holds nothing but its header numbers, so the refusal
    // has to come from the version alone. The odd values 77 and 2 set below would change if the
    // load touched the model or its state before that check.
    writeFileBytes(path("new.kvtx"), envelopeOf(archiveWithVersion(517)));
    system->workPhase = 2;
    system->loadVersion = 77;
    EXPECT_FALSE(system->loadProject(path("new.kvtx"), kProjectOpen));
    ASSERT_EQ(frontEnd->messageBoxes.size(), 1u);
    EXPECT_EQ(frontEnd->messageBoxes[0].text, "您无法打开新版本的数据文件，请升级软件版本！");
    EXPECT_EQ(frontEnd->messageBoxes[0].caption, "错误");
    EXPECT_EQ(frontEnd->messageBoxes[0].icon, ProjectFrontEnd::MessageIcon::Error);
    EXPECT_EQ(system->loadVersion, 77);
    EXPECT_EQ(system->workPhase, 2);
}

TEST_F(ProjectContainer, LayoutsAndReferenceDrawingsSurviveSaveAndOpen)
{
    LayoutManager& layouts = LayoutManager::getSingleton();
    // The scales 1 to 5 differ for each kind, so a set that comes back in the wrong list is
    // noticed. Small whole numbers are exact as floats, which is why the later checks can use
    // plain equality.
    for (int kind = 0; kind < 5; ++kind)
        layouts.createUniqueSet(LayoutManager::kReadSheet, kind, 1.0f + kind)->extraTexts.push_back(
            {"说明", LayoutRect(0.1f, 0.2f, 0.2f, 0.1f), 0.003f});
    layouts.contents = std::make_shared<LayoutSet_Contents>();
    // The contents sheet is a single object outside the five lists and is null when a project has
    // none, so it gets its own value and its own checks.
    layouts.contents->setScale(25.0f);
    auto drawing = std::make_shared<StrReferenceGraph>();
    drawing->sourcePath = "elevation.dxf";
    SubWallSettingManager::getSingleton().referenceDrawings.push_back(drawing);
    const std::string first = savedProject("layouts.kvtx");
    const std::string archive = archiveOf(readFileBytes(first));

    // A new project drops them all; opening the file brings them back.
    system->startNewProject();
    // Checked before loading, so that the sets found afterwards can only have come out of the
    // file.
    for (int kind = 0; kind < 5; ++kind)
        EXPECT_TRUE(layouts.setList(kind).empty()) << kind;
    EXPECT_TRUE(SubWallSettingManager::getSingleton().referenceDrawings.empty());
    ASSERT_TRUE(system->loadProject(first, kProjectOpen));
    for (int kind = 0; kind < 5; ++kind) {
        const auto sets = layouts.setList(kind);
        ASSERT_EQ(sets.size(), 1u) << kind;
        EXPECT_EQ(sets[0]->scale, 1.0f + kind);
        EXPECT_EQ(sets[0]->extraTexts.size(), 1u);
    }
    ASSERT_NE(layouts.contents, nullptr);
    EXPECT_EQ(layouts.contents->scale, 25.0f);
    ASSERT_EQ(SubWallSettingManager::getSingleton().referenceDrawings.size(), 1u);
    EXPECT_EQ(SubWallSettingManager::getSingleton().referenceDrawings[0]->sourcePath, "elevation.dxf");
    EXPECT_EQ(currentArchive().size(), archive.size());

    // Opening another project leaves none of these sets behind.
    system->startNewProject();
    // Saved straight after startNewProject, so this file holds no layout sets and no contents
    // sheet.
    const std::string empty = savedProject("empty-layouts.kvtx");
    for (int kind = 0; kind < 5; ++kind)
        layouts.createUniqueSet(LayoutManager::kReadSheet, kind, 1.0f);
    system->startNewProject();
    ASSERT_TRUE(system->loadProject(first, kProjectOpen));
    // Loaded directly over the first project, with no startNewProject in between. The lists can be
    // empty afterwards only because the load itself clears what was open.
    ASSERT_TRUE(system->loadProject(empty, kProjectOpen));
    for (int kind = 0; kind < 5; ++kind)
        EXPECT_TRUE(layouts.setList(kind).empty()) << kind;
    EXPECT_EQ(layouts.contents, nullptr);
}

TEST_F(ProjectContainer, MergeOfVersion347OrOlderIsRefused)
{
    // 347 is the highest version that can't be merged, and the other two lie well below it. The
    // archive is just the header, so the refusal comes from the version before any content is
    // needed.
    for (int32_t version : {347, 300, 125}) {
        frontEnd->messageBoxes.clear();
        console.clear();
        writeFileBytes(path("old.kvtx"), envelopeOf(archiveWithVersion(version)));
        EXPECT_FALSE(system->loadProject(path("old.kvtx"), kProjectMerge)) << version;
        ASSERT_EQ(frontEnd->messageBoxes.size(), 1u);
        EXPECT_EQ(frontEnd->messageBoxes[0].text, "您指定的数据文件版本太旧，请重新保存后再试。");
        EXPECT_EQ(frontEnd->messageBoxes[0].caption, "错误");
        EXPECT_TRUE(consoleHas("模型文件版本太旧，无法合并到当前项目，请先打开该文件并重新保存后再试。", kConsoleError));
    }
}

TEST_F(ProjectContainer, FailedOpenLeavesAnEmptyNewProject)
{
    auto drawing = std::make_shared<StrReferenceGraph>();
    drawing->sourcePath = "plan.dxf";
    SubWallSettingManager::getSingleton().referenceDrawings.push_back(drawing);
    const std::string archive = archiveOf(readFileBytes(savedProject("whole.kvtx")));
    // Cut behind the reference drawings, so that they have been read when the load fails.
    const size_t objects = archive.find("[ObjectManager::start]");
    // find returns npos when the marker is absent, and npos + 5 wraps round to 4. The cut would
    // then fall in the first bytes and the load would fail for another reason than the one tested.
    ASSERT_NE(objects, std::string::npos);
    // Keeps five characters of the marker, "[Obje". The shortened archive goes into a fresh
    // envelope, so decoding works and the failure arises in the archive reader, as the
    // ArchiveDamaged check below requires.
    writeFileBytes(path("half.kvtx"), envelopeOf(archive.substr(0, objects + 5)));

    system->startNewProject();
    system->pendingPath = path("half.kvtx");
    system->pendingAction = GraphicsSystem::kActionOpen;
    system->pendingFlag = true;
    // The open action has to clean up after a half-read file: the drawing already read, the phase
    // and the path must all be gone, and the window must carry the title of a new project.
    system->processPendingProjectAction();
    ASSERT_EQ(frontEnd->messageBoxes.size(), 1u);
    EXPECT_EQ(frontEnd->messageBoxes[0].text, "加载项目失败！");
    EXPECT_TRUE(SubWallSettingManager::getSingleton().referenceDrawings.empty());
    EXPECT_EQ(system->workPhase, 0);
    EXPECT_EQ(system->projectPath, "");
    EXPECT_EQ(frontEnd->windowTitle, "KVTA-新项目");
    // The reason outlasts the clean-up, so it can still be asked for once the failed project has
    // been replaced by an empty one.
    EXPECT_EQ(system->lastLoadFailure(), ProjectLoadFailure::ArchiveDamaged);

    // The archive itself was sound up to the cut: the drawing was read before the failure.
    system->startNewProject();
    writeFileBytes(path("whole.kvtx"), envelopeOf(archive));
    // The counterpart of the failed load: the same archive uncut brings the drawing in. Without
    // it, an archive that never held the drawing would also pass the checks above.
    ASSERT_TRUE(system->loadProject(path("whole.kvtx"), kProjectOpen));
    ASSERT_EQ(SubWallSettingManager::getSingleton().referenceDrawings.size(), 1u);
    EXPECT_EQ(SubWallSettingManager::getSingleton().referenceDrawings[0]->sourcePath, "plan.dxf");
}

TEST_F(ProjectContainer, MergeAddsAndAFailedMergeRestoresTheOpenProject)
{
    getPropertyLibrary(kPropertyWallBuildIn).getOrCreate("W-merged");
    getPropertyLibrary(kPropertyBeamSection).getOrCreate("B-merged");
    auto merged = std::make_shared<StrReferenceGraph>();
    merged->sourcePath = "merged.dxf";
    SubWallSettingManager::getSingleton().referenceDrawings.push_back(merged);
    // Taken from the live model while it holds just the records to be merged. prepareOpenProject
    // clears them later, so they can come back only through a file.
    const std::string archive = currentArchive();
    writeFileBytes(path("merge.kvtx"), envelopeOf(archive));
    // Broken behind the libraries and drawings: all of them have been merged when it fails.
    const size_t cut = archive.find("[PT_CableBox::start]");
    writeFileBytes(path("broken.kvtx"), envelopeOf(archive.substr(0, cut)));

    // Puts the same open project in place before both merges, so the second doesn't depend on what
    // the first left. The path, phase and version are set after startNewProject because that call
    // resets the project. Three applied steps against a saved mark of 1 count as unsaved changes.
    auto prepareOpenProject = [&] {
        system->startNewProject();
        clearLibraries();
        getPropertyLibrary(kPropertyBeamSection).getOrCreate("B-open");
        auto open = std::make_shared<StrReferenceGraph>();
        open->sourcePath = "open.dxf";
        SubWallSettingManager::getSingleton().referenceDrawings.push_back(open);
        system->projectPath = path("open.kvtx");
        system->workPhase = 1;
        system->loadVersion = 500;
        UndoStack::getSingleton().appliedCount = 3;
        UndoStack::getSingleton().savedMark = 1;
    };

    prepareOpenProject();
    ASSERT_FALSE(system->loadProject(path("broken.kvtx"), kProjectMerge));
    EXPECT_EQ(system->lastLoadFailure(), ProjectLoadFailure::ArchiveDamaged);
    // At the point of failure the merged records and the drawing were already in the model. A
    // failed merge must take them out again and still keep the open project's own "B-open" and
    // drawing, so neither doing nothing nor clearing everything would pass.
    EXPECT_FALSE(getPropertyLibrary(kPropertyWallBuildIn).find("W-merged"));
    EXPECT_FALSE(getPropertyLibrary(kPropertyBeamSection).find("B-merged"));
    EXPECT_TRUE(getPropertyLibrary(kPropertyBeamSection).find("B-open"));
    ASSERT_EQ(SubWallSettingManager::getSingleton().referenceDrawings.size(), 1u);
    EXPECT_EQ(SubWallSettingManager::getSingleton().referenceDrawings[0]->sourcePath, "open.dxf");
    EXPECT_EQ(system->projectPath, path("open.kvtx"));
    EXPECT_EQ(system->workPhase, 1);
    EXPECT_EQ(system->loadVersion, 500);
    // The undo state has to survive too. If the failed merge marked the project as saved, the
    // user's open changes could be closed without a question.
    EXPECT_TRUE(UndoStack::getSingleton().hasUnsavedChanges());

    prepareOpenProject();
    ASSERT_TRUE(system->loadProject(path("merge.kvtx"), kProjectMerge));
    EXPECT_TRUE(getPropertyLibrary(kPropertyWallBuildIn).find("W-merged"));
    EXPECT_TRUE(getPropertyLibrary(kPropertyBeamSection).find("B-merged"));
    EXPECT_TRUE(getPropertyLibrary(kPropertyBeamSection).find("B-open"));
    // One drawing from the open project and one from the file. The phase and version below stay at
    // the open project's 1 and 500, since a merge takes over content but not the state of the
    // other file.
    EXPECT_EQ(SubWallSettingManager::getSingleton().referenceDrawings.size(), 2u);
    EXPECT_EQ(system->workPhase, 1);
    EXPECT_EQ(system->loadVersion, 500);
}

// --- backups and failed writes ---------------------------------------------------------------------

struct BackupCase {
    // Age given to the old file before it is written over. The cases at 200 and 300 seconds
    // enclose the limit: no backup at 200, a backup at 300.
    int ageSeconds;
    bool quiet;
    // Tells which text the ".zbak" file must hold afterwards: that of the replaced project, or
    // that of the backup already there.
    bool backupMade;
};

class ProjectBackup : public ProjectContainer, public ::testing::WithParamInterface<BackupCase> {};

// Both the project and a backup exist beforehand, each with its own text, so the content of the
// ".zbak" file shows whether it was replaced. A new backup takes the place of the older one, so
// the folder holds two entries in either case.
TEST_P(ProjectBackup, OldFilesMoveToZbakOnlyOnLoudWrites)
{
    const BackupCase c = GetParam();
    const std::string file = path("p.kvtx");
    const std::string backup = path("p.zbak");
    writeFileBytes(file, "previous file");
    writeFileBytes(backup, "older backup");
    setAge(file, std::chrono::seconds(c.ageSeconds));

    ASSERT_TRUE(system->writeProject(file, c.quiet, 0));
    EXPECT_FALSE(archiveOf(readFileBytes(file)).empty());
    EXPECT_EQ(readFileBytes(backup), c.backupMade ? "previous file" : "older backup");
    // Nothing but the two files remains in the folder.
    EXPECT_EQ(entriesOfWorkFolder(), 2u);
}

// The first four cases are loud writes at different ages; the last is old enough for a backup but
// quiet, which alone prevents it. A little time passes between setAge and the write, so the case
// of 300 seconds is really just over 300.
INSTANTIATE_TEST_SUITE_P(Ages, ProjectBackup,
                         ::testing::Values(BackupCase{600, false, true}, BackupCase{300, false, true},
                                           BackupCase{200, false, false}, BackupCase{5, false, false},
                                           BackupCase{600, true, false}));

TEST_F(ProjectContainer, NoBackupWithoutAnOldFileAndFoldersAreCreated)
{
    // Neither "deep" nor "deep/er" exists, so the write has to create both. It is a loud write,
    // which leaves the absence of an old file as the one reason for having no backup.
    const std::string file = path("deep/er/p.kvtx");
    ASSERT_TRUE(system->writeProject(file, false, 0));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(path("deep/er/p.zbak")));
}

TEST_F(ProjectContainer, AFailedWriteKeepsTheOldFileAndIsReportedAsFailure)
{
    const std::string file = path("p.kvtx");
    writeFileBytes(file, "previous file");
    // Old enough for a backup to be due. That there is none afterwards shows that the old file
    // isn't moved aside before the new content has been written in full.
    setAge(file, std::chrono::seconds(600));
    system->projectPath = file;
    UndoStack::getSingleton().appliedCount = 2;
    UndoStack::getSingleton().savedMark = 0;

    // The file-size limit makes every write past 100 bytes fail.
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Passing the size limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write return the error EFBIG, the reason expected on the console.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = before;
    // Lowers just the soft limit. The hard limit stays as it was, so an ordinary process may raise
    // the soft one again afterwards.
    limited.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and checked later. An assertion at this point could leave the test with
    // the limit still on, and it would hold for every later file the process writes.
    const bool saved = system->saveProject();
    // The limit goes back before the signal handler. In the other order a write in between could
    // still raise the signal with its default action.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_TRUE(consoleHas("保存失败!", kConsoleError));
    // The system's reason comes first.
    EXPECT_EQ(consoleLineBefore("保存失败!"), std::strerror(EFBIG));
    EXPECT_FALSE(consoleHas("保存成功!", kConsoleSuccess));
    EXPECT_EQ(readFileBytes(file), "previous file");
    EXPECT_FALSE(fs::exists(path("p.zbak")));
    // A save that failed must not move the saved mark, or the program would treat the changes as
    // stored.
    EXPECT_TRUE(UndoStack::getSingleton().hasUnsavedChanges());
    EXPECT_FALSE(system->savedInThisRun);
    EXPECT_EQ(entriesOfWorkFolder(), 1u);
}

namespace {

// Every write of a file being replaced fails as on a full disk.
long fullDiskWrite(int, const void*, size_t)
{
    // The caller takes the reason from errno, so it has to be set along with the -1 that a failed
    // write returns.
    errno = ENOSPC;
    return -1;
}

// Installs the failing write for the length of a scope. The destructor puts the normal write back
// even when an assertion leaves the test early; otherwise later tests would find the disk full as
// well.
struct FullDisk {
    FullDisk() { setFileWriteForTesting(&fullDiskWrite); }
    ~FullDisk() { setFileWriteForTesting(nullptr); }
};

}  // namespace

TEST_F(ProjectContainer, AFullDiskIsNamedBeforeTheFailureAndTheOldFileStays)
{
    const std::string file = path("p.kvtx");
    writeFileBytes(file, "previous file");
    setAge(file, std::chrono::seconds(600));
    system->projectPath = file;
    {
        FullDisk full;
        console.clear();
        // The old file is again 600 seconds old, so a backup would be due if the write succeeded.
        // The checks after the scope show that neither the project nor the folder changed.
        EXPECT_FALSE(system->saveProject());
        EXPECT_EQ(consoleLineBefore("保存失败!"), "磁盘空间不足");
        // Autosave of the project itself says the same before its own failure message.
        system->savedInThisRun = true;
        console.clear();
        // savedInThisRun directs autosave to the project's own file. Without it the copy would go
        // to the autosave folder and another message would be logged.
        system->autoSave();
        EXPECT_EQ(consoleLineBefore("自动保存失败!"), "磁盘空间不足");
    }
    EXPECT_EQ(readFileBytes(file), "previous file");
    EXPECT_FALSE(fs::exists(path("p.zbak")));
    EXPECT_EQ(entriesOfWorkFolder(), 1u);

    // Once there is room again the save goes through.
    console.clear();
    // The same call as before with nothing reset in between, so a failed save must leave no state
    // that blocks the next one.
    EXPECT_TRUE(system->saveProject());
    EXPECT_TRUE(consoleHas("保存成功!", kConsoleSuccess));
}

// Error 0 gives an empty text, a full disk gives the program's own wording, and other numbers give
// the system's text. The expected system texts come from strerror and not from literals, since
// they depend on the platform and the locale.
TEST(ProjectFileErrors, ReasonTexts)
{
    EXPECT_EQ(fileErrorText(0), "");
    EXPECT_EQ(fileErrorText(ENOSPC), "磁盘空间不足");
    EXPECT_EQ(fileErrorText(EACCES), std::strerror(EACCES));
    EXPECT_EQ(fileErrorText(EROFS), std::strerror(EROFS));
}

// A real full file system: a small tmpfs filled to the last byte (where this process may mount
// one; elsewhere the write seam above stands in).
TEST_F(ProjectContainer, SavingOntoAFullFileSystem)
{
    const fs::path mountPoint = workDir / "small";
    fs::create_directories(mountPoint);
    // Mounting usually needs special rights, so a refusal skips the test and doesn't fail it.
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    struct Unmount {
        fs::path at;
        // Runs on each way out of the test once the mount has succeeded, including a failed
        // ASSERT. MNT_DETACH takes the mount out of the folder tree at once, even if something
        // still has a file open on it.
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mountPoint};

    const std::string file = (mountPoint / "p.kvtx").string();
    writeFileBytes(file, "previous file");
    {
        // Fill what is left.
        std::ofstream filler(mountPoint / "filler", std::ios::binary);
        // Up to 256 blocks of 1 KiB are offered to a file system of 64 KiB, four times what fits;
        // the loop ends as soon as the stream fails. The filler is closed before the save, and the
        // old project was written first, so it is whole.
        const std::string block(1024, 'x');
        for (int i = 0; i < 256 && filler; ++i) filler.write(block.data(), std::streamsize(block.size()));
    }
    system->projectPath = file;
    console.clear();
    EXPECT_FALSE(system->saveProject());
    EXPECT_EQ(consoleLineBefore("保存失败!"), "磁盘空间不足");
    EXPECT_EQ(readFileBytes(file), "previous file");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(mountPoint)) ++entries;
    EXPECT_EQ(entries, 2u);  // the project and the filler, no temporary file
}

TEST_F(ProjectContainer, TargetsThatCannotBeWritten)
{
    // The folder is a file: nothing can be created there.
    writeFileBytes(path("plain-file"), "x");
    console.clear();
    // Creating the folder for the target fails because an ordinary file has that name. This is
    // reported with the text for files that can't be opened.
    EXPECT_FALSE(system->writeProject(path("plain-file/p.kvtx"), false, 0));
    EXPECT_TRUE(consoleHas("无法打开文件，该文件可能被系统或者其他软件占用，请尝试另存为!", kConsoleError));

    // The target is a folder: the final rename fails, the folder stays, no temporary is left.
    fs::create_directory(path("folder.kvtx"));
    // With something inside it, the folder can't be replaced by a rename, and the content shows
    // afterwards that it wasn't emptied either.
    writeFileBytes(path("folder.kvtx/inside"), "y");
    EXPECT_FALSE(system->writeProject(path("folder.kvtx"), false, 0));
    EXPECT_EQ(readFileBytes(path("folder.kvtx/inside")), "y");
    EXPECT_EQ(entriesOfWorkFolder(), 2u);
}

namespace {

// Returns the permission bits together with setuid, setgid and sticky, without the file type. If
// stat fails the test is marked as failed and the result is 0, as the struct starts zeroed.
unsigned modeOf(const std::string& file)
{
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
    return st.st_mode & 07777;
}

}  // namespace

TEST_F(ProjectContainer, SaveKeepsTheFilesModeAndItsSymbolicLink)
{
    // A private project stays private.
    const std::string file = savedProject("private.kvtx");
    // A save puts a new file in the old one's place, and a new file gets its mode from the
    // process's defaults. The 0600 survives only if the save carries it over.
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    system->projectPath = file;
    ASSERT_TRUE(system->saveProject());
    EXPECT_EQ(modeOf(file), 0600u);

    // Saved through a link, the link stays and its target gets the new project.
    fs::create_directories(path("store"));
    const std::string target = path("store/real.kvtx");
    writeFileBytes(target, "old project");
    setAge(target, std::chrono::seconds(600));
    const std::string link = path("link.kvtx");
    // The link's text is relative and so resolves from the link's own folder. The check of
    // read_symlink below compares this text, which would differ if the save had made the link anew
    // with a full path.
    fs::create_symlink("store/real.kvtx", link);
    system->projectPath = link;
    system->workPhase = 2;
    console.clear();
    ASSERT_TRUE(system->saveProject());
    EXPECT_TRUE(consoleHas("保存成功!", kConsoleSuccess));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(fs::read_symlink(link), fs::path("store/real.kvtx"));
    EXPECT_FALSE(archiveOf(readFileBytes(target)).empty());
    // The old content became the target's backup, beside the target.
    EXPECT_EQ(readFileBytes(path("store/real.zbak")), "old project");
    // symlink_status looks at the name itself and doesn't follow links, so a dangling link with
    // the backup's name would be found as well.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path("link.zbak"))));
    system->startNewProject();
    // Reads back through the link. Phase 2 was set after the first save, so it can come only from
    // the project just written to the target.
    ASSERT_TRUE(system->loadProject(link, kProjectOpen));
    EXPECT_EQ(system->workPhase, 2);
}

TEST_F(ProjectContainer, AReadOnlyProjectIsNotReplaced)
{
    const std::string file = savedProject("kept.kvtx");
    const std::string before = readFileBytes(file);
    // Replacing a file by rename needs write permission on the folder, not on the file. The save
    // therefore has to honour the file's own mode, and this test holds it to that.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    setAge(file, std::chrono::seconds(600));
    system->projectPath = file;
    UndoStack::getSingleton().appliedCount = 2;
    UndoStack::getSingleton().savedMark = 0;
    console.clear();
    // Two messages are expected: why the file couldn't be opened, and that the save failed. The
    // file is old enough for a backup, so the check for no ".zbak" also shows that it wasn't moved
    // aside.
    EXPECT_FALSE(system->saveProject());
    EXPECT_TRUE(consoleHas("无法打开文件，该文件可能被系统或者其他软件占用，请尝试另存为!", kConsoleError));
    EXPECT_TRUE(consoleHas("保存失败!", kConsoleError));
    EXPECT_FALSE(consoleHas("保存成功!", kConsoleSuccess));
    EXPECT_EQ(readFileBytes(file), before);
    EXPECT_EQ(modeOf(file), 0444u);
    EXPECT_FALSE(fs::exists(path("kept.zbak")));
    EXPECT_TRUE(UndoStack::getSingleton().hasUnsavedChanges());
    EXPECT_EQ(entriesOfWorkFolder(), 1u);
}

TEST_F(ProjectContainer, KeysOfTwoPairsRefuseToSaveAndLeaveTheProjectAlone)
{
    const std::string file = savedProject("good.kvtx");
    const std::string before = readFileBytes(file);
    setAge(file, std::chrono::seconds(600));
    const fs::path keys = testsupport::dataDir() / "keys";

    // The key files of the installation: the public one was copied from another installation.
    fs::create_directories(startDir / "keys");
    // The private key matches the one the project above was made with, while the public key
    // belongs to another pair. New envelopes would be locked with a key that this private key
    // can't open.
    writeFileBytes(startDir / "keys" / "envelope.key", readFileBytes(keys / "envelope-test.key"));
    writeFileBytes(startDir / "keys" / "envelope.pub", readFileBytes(keys / "envelope-other.pub"));
    // Called after both files are in place, so that the keys taken up from here on are these and
    // not the ones used for savedProject.
    resetEnvelopeKeysForTesting();
    system->projectPath = file;
    console.clear();
    EXPECT_FALSE(system->saveProject());
    EXPECT_FALSE(consoleHas("保存成功!", kConsoleSuccess));
    EXPECT_TRUE(consoleHas("保存失败!", kConsoleError));
    bool named = false;
    // The explanation and both file paths must stand in one and the same line, so that a user can
    // see which two files don't belong together.
    for (const ConsoleEntry& e : console.entries())
        named = named || (e.text.find("密钥文件不匹配") != std::string::npos &&
                          e.text.find((startDir / "keys" / "envelope.pub").string()) != std::string::npos &&
                          e.text.find((startDir / "keys" / "envelope.key").string()) != std::string::npos);
    EXPECT_TRUE(named);
    EXPECT_EQ(readFileBytes(file), before);
    EXPECT_FALSE(fs::exists(path("good.zbak")));
    // The project made before still opens with the private key.
    ASSERT_TRUE(system->loadProject(file, kProjectOpen));
    EXPECT_EQ(system->workPhase, 3);

    // A pair handed over without the files' check: the fresh envelope is opened once before it
    // may replace anything, and it does not open.
    setEnvelopeKeysForTesting({readFileBytes(keys / "envelope-test.key"), readFileBytes(keys / "envelope-other.pub")});
    console.clear();
    EXPECT_FALSE(system->writeProject(file, false, 0));
    EXPECT_TRUE(consoleHas("请求服务错误,保存失败!", kConsoleError));
    EXPECT_EQ(readFileBytes(file), before);
    EXPECT_EQ(entriesOfWorkFolder(), 1u);
}

TEST_F(ProjectContainer, AFolderNamedLikeAProjectIsNoProject)
{
    fs::create_directory(path("x.kvtx"));
    // On Linux a folder can be opened for reading, and the error comes only with the first read.
    // readWholeFile must therefore give no value here and not an empty file, which would be
    // reported as damaged.
    EXPECT_FALSE(readWholeFile(path("x.kvtx")).has_value());
    EXPECT_FALSE(system->loadProject(path("x.kvtx"), kProjectOpen));
    EXPECT_EQ(system->lastLoadFailure(), ProjectLoadFailure::CannotRead);
    EXPECT_TRUE(console.entries().empty());  // false without a message of its own

    system->pendingPath = path("x.kvtx");
    system->pendingAction = GraphicsSystem::kActionOpen;
    system->pendingFlag = true;
    system->processPendingProjectAction();
    ASSERT_EQ(frontEnd->messageBoxes.size(), 1u);
    EXPECT_EQ(frontEnd->messageBoxes[0].text, "加载项目失败！");
    EXPECT_EQ(system->projectPath, "");
    EXPECT_TRUE(fs::is_directory(path("x.kvtx")));
}

namespace {

// A front end whose selection and layer panel fail, as a broken part of the window would.
class ThrowingFrontEnd : public HeadlessProjectFrontEnd {
public:
    // Each override breaks one action: opening a project calls clearSelection before it starts,
    // and starting a new project calls showLayerSettingPanel. The exception texts reappear in the
    // expected console lines.
    void clearSelection() override { throw std::runtime_error("selection lost"); }
    void showLayerSettingPanel() override { throw std::runtime_error("panel lost"); }
};

}  // namespace

TEST_F(ProjectContainer, AnExceptionOutOfAQueuedActionIsReportedNotFatal)
{
    const std::string file = savedProject("open.kvtx");
    system->projectPath = file;
    auto throwing = std::make_unique<ThrowingFrontEnd>();
    ThrowingFrontEnd* fe = throwing.get();
    // Ownership passes to the system. From here on the test reads the recorded messages through
    // fe, which stays valid while the system keeps this front end, and no longer uses the
    // fixture's frontEnd.
    system->setProjectFrontEnd(std::move(throwing));

    struct Case {
        int32_t action;
        const char* consoleText;
        const char* boxText;
        bool projectKept;  // the open failed before it started: the open project is still there
    } cases[] = {
        {GraphicsSystem::kActionOpen, "项目操作出错：selection lost", "加载项目失败！", true},
        {GraphicsSystem::kActionNewProject, "项目操作出错：panel lost", "项目操作出错：panel lost", false},
    };
    // The open case has to run first. Its checks need the project opened above, and the
    // new-project case gives that project up before its exception comes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        console.clear();
        fe->messageBoxes.clear();
        // This file doesn't exist, which makes no difference: the exception from clearSelection
        // arrives before the path is read.
        system->pendingPath = path("other.kvtx");
        system->pendingAction = c.action;
        system->pendingFlag = true;
        EXPECT_NO_THROW(system->processPendingProjectAction());
        EXPECT_TRUE(consoleHas(c.consoleText, kConsoleError));
        ASSERT_EQ(fe->messageBoxes.size(), 1u);
        EXPECT_EQ(fe->messageBoxes[0].text, c.boxText);
        EXPECT_EQ(fe->messageBoxes[0].caption, "错误");
        // The request must be withdrawn even though the action threw. If it stayed queued, the
        // same exception would come back on every frame.
        EXPECT_EQ(system->pendingAction, GraphicsSystem::kActionNone);
        EXPECT_FALSE(system->pendingFlag);
        if (c.projectKept) {
            EXPECT_EQ(system->projectPath, file);
            EXPECT_EQ(system->workPhase, 3);
        }
    }
}

TEST_F(ProjectContainer, LoudWritesMarkTheUndoStackSavedQuietCopiesDoNot)
{
    // Four applied steps against a saved mark of 0 mean unsaved changes. The quiet copy must leave
    // that so, because the project's own file hasn't been written; the loud write then sets the
    // mark.
    UndoStack& undo = UndoStack::getSingleton();
    undo.appliedCount = 4;
    undo.savedMark = 0;
    ASSERT_TRUE(system->writeProject(path("copy.kvtx"), true, 1));
    EXPECT_TRUE(undo.hasUnsavedChanges());
    ASSERT_TRUE(system->writeProject(path("real.kvtx"), false, 0));
    EXPECT_FALSE(undo.hasUnsavedChanges());
}

TEST_F(ProjectContainer, WritingLeavesTheLayoutViewAndComesBack)
{
    frontEnd->layoutViewShowing = true;
    frontEnd->customBuildInShowing = true;
    // The view being shown again afterwards isn't enough, as it could have stayed open all the
    // time, so the recorded calls are checked too. The custom build-in display is closed and not
    // reopened.
    ASSERT_TRUE(system->writeProject(path("p.kvtx"), true, 0));
    EXPECT_FALSE(frontEnd->customBuildInShowing);
    EXPECT_TRUE(frontEnd->layoutViewShowing);
    const auto& calls = frontEnd->calls;
    const auto leave = std::find(calls.begin(), calls.end(), "leaveLayoutView");
    ASSERT_NE(leave, calls.end());
    // The search begins at the "leaveLayoutView" call, so an "enterLayoutView" recorded before it
    // doesn't count.
    EXPECT_NE(std::find(leave, calls.end(), "enterLayoutView"), calls.end());
}

// --- save, save as, autosave -----------------------------------------------------------------------

struct SaveAsCase {
    // The name typed into the dialog, followed by the name the file must have on disk.
    const char* chosen;
    const char* written;
};

class ProjectSaveAs : public ProjectContainer, public ::testing::WithParamInterface<SaveAsCase> {};

// The extension is compared without regard to case, so "B.KVTX" stays as it is. It must also match
// in full: "x.kvtxa" gets ".kvtx" appended. The path, title, settings and recent list must all use
// the name written and not the name typed.
TEST_P(ProjectSaveAs, AppendsKvtxUnlessThatIsTheExtension)
{
    frontEnd->fileDialogAnswers.push_back(path(GetParam().chosen));
    ASSERT_TRUE(system->saveProjectAs());
    const std::string written = path(GetParam().written);
    EXPECT_TRUE(fs::exists(written));
    EXPECT_EQ(system->projectPath, written);
    EXPECT_EQ(frontEnd->windowTitle, std::string("KVTA-") + GetParam().written);
    EXPECT_TRUE(system->savedInThisRun);
    EXPECT_TRUE(consoleHas("保存成功!", kConsoleSuccess));
    EXPECT_EQ(getSettingValue("tester", "PathSaveAsProject"), workDir.string());
    ASSERT_EQ(frontEnd->fileDialogs.size(), 1u);
    EXPECT_TRUE(frontEnd->fileDialogs[0].save);
    // literalBytes is needed for the comparison because the filter is a list of parts that end
    // with zero bytes; a plain literal would be cut after the first part.
    EXPECT_EQ(frontEnd->fileDialogs[0].filter, literalBytes("KVTX Project(*.kvtx)\0*.kvtx\0"));
    ASSERT_TRUE(RecentProjectList::getSingletonPtr());
    ASSERT_FALSE(RecentProjectList::getSingleton().entries().empty());
    EXPECT_EQ(RecentProjectList::getSingleton().entries()[0].fullPath, written);

    // The next dialog starts in the folder chosen last.
    frontEnd->fileDialogAnswers.push_back(path("next.kvtx"));
    ASSERT_TRUE(system->saveProjectAs());
    ASSERT_EQ(frontEnd->fileDialogs.size(), 2u);
    EXPECT_EQ(frontEnd->fileDialogs[1].startFolder, workDir.string());
}

// "a.kvtx.old" has the extension ".old", so it gets ".kvtx" appended.
INSTANTIATE_TEST_SUITE_P(Names, ProjectSaveAs,
                         ::testing::Values(SaveAsCase{"plan", "plan.kvtx"}, SaveAsCase{"plan.kvtx", "plan.kvtx"},
                                           SaveAsCase{"B.KVTX", "B.KVTX"},
                                           SaveAsCase{"a.kvtx.old", "a.kvtx.old.kvtx"},
                                           SaveAsCase{"x.kvtxa", "x.kvtxa.kvtx"}));

TEST_F(ProjectContainer, SaveAsCancelledAndSaveWithoutPath)
{
    // No dialog answer is queued, so both calls end as cancelled. The save without a path opens a
    // dialog too, which makes two. Cancelling isn't a failure, so nothing goes to the console, and
    // since no folder was ever stored, none is suggested.
    EXPECT_FALSE(system->saveProjectAs());
    EXPECT_FALSE(system->saveProject());
    EXPECT_FALSE(system->savedInThisRun);
    EXPECT_EQ(frontEnd->fileDialogs.size(), 2u);
    EXPECT_FALSE(frontEnd->fileDialogs[1].startFolder.has_value());
    EXPECT_TRUE(console.entries().empty());
}

TEST_F(ProjectContainer, SaveStoresTheExportOptionsAndWritesInPlace)
{
    system->projectPath = path("p.kvtx");
    frontEnd->exportOptions = R"({"scale":100})";
    // The options come from the front end and are stored as a user setting during the save, while
    // the project goes to its known path without a dialog.
    ASSERT_TRUE(system->saveProject());
    EXPECT_EQ(getSettingValue("tester", "ExportPara"), R"({"scale":100})");
    EXPECT_TRUE(fs::exists(path("p.kvtx")));
    EXPECT_TRUE(consoleHas("保存成功!", kConsoleSuccess));
    EXPECT_TRUE(system->savedInThisRun);
    EXPECT_NE(std::find(frontEnd->calls.begin(), frontEnd->calls.end(), "hideStartPage"), frontEnd->calls.end());
}

TEST_F(ProjectContainer, KvttProjectsSaveNothingButCountAsSaved)
{
    // Reset in each round, otherwise the second name would pass on the flag left by the first. The
    // two spellings show that case doesn't matter for this extension.
    for (const char* name : {"t.kvtt", "T.KVTT"}) {
        system->savedInThisRun = false;
        system->projectPath = path(name);
        // Returns true and sets savedInThisRun although no file appears and nothing is logged, so
        // a caller can't take a true result as proof that a file was written.
        EXPECT_TRUE(system->saveProject());
        EXPECT_FALSE(fs::exists(path(name)));
        EXPECT_TRUE(system->savedInThisRun);
    }
    EXPECT_TRUE(console.entries().empty());
    // Only the extension counts: "t.kvtt.kvtx" is saved.
    system->projectPath = path("t.kvtt.kvtx");
    EXPECT_TRUE(system->saveProject());
    EXPECT_TRUE(fs::exists(path("t.kvtt.kvtx")));
}

TEST_F(ProjectContainer, AutoSaveTargets)
{
    // Each group of four backslashes in the source is two in the text, which is how the message
    // really looks.
    const std::string autosaveMessage = "自动保存至   (软件目录)\\\\autosave\\\\  成功";
    // A new project goes to the autosave file, quietly.
    ASSERT_EQ(system->autoSavePath.rfind(startDir.string() + "/autosave/KVTA", 0), 0u);
    system->autoSave();
    EXPECT_TRUE(fs::exists(system->autoSavePath));
    EXPECT_TRUE(consoleHas(autosaveMessage, kConsoleSuccess));

    // A project with a path that was not saved in this run: still the autosave file.
    const std::string project = path("p.kvtx");
    writeFileBytes(project, "previous");
    setAge(project, std::chrono::seconds(600));
    system->projectPath = project;
    console.clear();
    // Having a path isn't enough for autosave to write over the project: it must have been saved
    // in this run, or the option must be on. Until then the user's file keeps its content.
    system->autoSave();
    EXPECT_EQ(readFileBytes(project), "previous");
    EXPECT_TRUE(consoleHas(autosaveMessage, kConsoleSuccess));

    // With "AlwaysAutoSave" on, or once saved, it writes the project itself (with a backup).
    frontEnd->alwaysAutoSaveOption = true;
    console.clear();
    // The file is 600 seconds old and this counts as a loud write, so the former content moves to
    // the ".zbak" file. The message also differs from that for the autosave folder.
    system->autoSave();
    EXPECT_FALSE(archiveOf(readFileBytes(project)).empty());
    EXPECT_EQ(readFileBytes(path("p.zbak")), "previous");
    EXPECT_TRUE(consoleHas("自动保存成功!", kConsoleSuccess));

    frontEnd->alwaysAutoSaveOption = false;
    system->savedInThisRun = true;
    // With the file gone, its return can be due only to this autosave, now allowed by
    // savedInThisRun with the option off.
    fs::remove(project);
    console.clear();
    system->autoSave();
    EXPECT_TRUE(fs::exists(project));
    EXPECT_TRUE(consoleHas("自动保存成功!", kConsoleSuccess));

    // A failure is reported.
    system->projectPath = path("missing-folder-file/x.kvtx");
    writeFileBytes(path("missing-folder-file"), "a file, not a folder");
    console.clear();
    // The folder in the path is an ordinary file, so the write can't succeed. The project counts
    // as saved in this run, so autosave goes for this path and not for the autosave folder.
    system->autoSave();
    EXPECT_TRUE(consoleHas("自动保存失败!", kConsoleError));
}

// The name has an underscore after "KVTA" at program start and hexadecimal digits there after
// startNewProject. Tests and tools that look for autosave files should expect both forms.
TEST_F(ProjectContainer, AutoSaveNamesAndNewProjectState)
{
    system->setUpCommands();
    const std::string prefix = startDir.string() + "/autosave/";
    ASSERT_EQ(system->autoSavePath.rfind(prefix, 0), 0u);
    const std::string atStart = system->autoSavePath.substr(prefix.size());
    EXPECT_EQ(atStart.rfind("KVTA_", 0), 0u);

    system->projectPath = "x.kvtx";
    system->savedInThisRun = true;
    system->startNewProject();
    const std::string afterRestart = system->autoSavePath.substr(prefix.size());
    ASSERT_EQ(afterRestart.rfind("KVTA", 0), 0u);
    EXPECT_NE(afterRestart[4], '_');
    EXPECT_EQ(afterRestart.substr(afterRestart.size() - 5), ".kvtx");
    // Upper-case hexadecimal of at most 40 bits, without leading zeros.
    const std::string hex = afterRestart.substr(4, afterRestart.size() - 9);
    ASSERT_FALSE(hex.empty());
    EXPECT_LE(hex.size(), 10u);
    EXPECT_NE(hex[0], '0');
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(system->projectPath, "");
    EXPECT_FALSE(system->savedInThisRun);
    EXPECT_EQ(frontEnd->windowTitle, "KVTA-新项目");
}

TEST_F(ProjectContainer, QuitMessage)
{
    // quitFlag is a global that outlives the test, so it is cleared before use and again at the
    // end; left set, it could affect the tests that follow.
    quitFlag = 0;
    system->handleMessage(2, nullptr, 0);
    EXPECT_EQ(quitFlag.load(), 0);
    system->handleMessage(0xC001, nullptr, 0);
    EXPECT_NE(quitFlag.load(), 0);
    quitFlag = 0;
}

// The installation's resource folder holds the program's own files (the start page's sample):
// a project opened from it is saved under a new name, never over the file, and Save As refuses a
// name in it, also through a link to the folder. Opened as new, the project has no path at all.
TEST_F(ProjectContainer, NothingIsSavedIntoTheResourceFolder)
{
    const fs::path resource = startDir / "resource";
    fs::create_directories(resource);
    const std::string sample = (resource / "KVTASample.kvtx").string();
    // writeProject itself accepts a target in the resource folder, which is what lets the test
    // create the sample. The refusal belongs to saving, Save As and autosave, so new code that
    // calls writeProject directly has to ask inResourceFolder first.
    ASSERT_TRUE(system->writeProject(sample, true, 0));
    const std::string sampleBytes = readFileBytes(sample);
    const fs::path link = workDir / "linked";
    fs::create_directory_symlink(resource, link);

    struct Case {
        const char* what;
        std::string path;
        bool inside;
    };
    // The cases hold files that don't exist yet, so the check must work without them. "resource2"
    // begins with the same letters and still lies outside, which rules out a plain comparison of
    // text prefixes, and links and dot-dots have to be resolved before comparing.
    const Case cases[] = {
        {"the sample", sample, true},
        {"a new file in the folder", (resource / "new.kvtx").string(), true},
        {"a subfolder", (resource / "sub" / "x.kvtx").string(), true},
        {"through a link", (link / "x.kvtx").string(), true},
        {"with dot-dots", (resource / ".." / "resource" / "y.kvtx").string(), true},
        {"beside it", (startDir / "resource2" / "x.kvtx").string(), false},
        {"the work folder", path("x.kvtx"), false},
        {"no path", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GraphicsSystem::inResourceFolder(c.path), c.inside) << c.what;

    // Opened as new: no path, the new project's title, nothing on the recent list.
    system->pendingPath = sample;
    system->pendingAction = GraphicsSystem::kActionOpenAsNew;
    system->pendingFlag = true;
    // Opening as new loads the content and then drops the path, so a later save has to ask for a
    // name.
    system->processPendingProjectAction();
    EXPECT_TRUE(system->projectPath.empty());
    EXPECT_EQ(frontEnd->windowTitle, "KVTA-新项目");

    // Opened from the folder by its path (an old recent entry): Save asks for a name, and a name
    // in the folder is refused with the reason.
    system->pendingPath = sample;
    system->pendingAction = GraphicsSystem::kActionOpen;
    system->pendingFlag = true;
    system->processPendingProjectAction();
    // The ordinary open does keep the path, which sets up the harder case: a project whose own
    // file must not be written.
    ASSERT_EQ(system->projectPath, sample);
    frontEnd->fileDialogAnswers.push_back((link / "copy.kvtx").string());
    // Counted just before the save, so that the check below sees one new dialog. The refused name
    // comes through the link and ends the save; the program doesn't ask a second time.
    const size_t dialogs = frontEnd->fileDialogs.size();
    EXPECT_FALSE(system->saveProject());
    EXPECT_EQ(frontEnd->fileDialogs.size(), dialogs + 1);
    EXPECT_FALSE(fs::exists(resource / "copy.kvtx"));
    bool told = false;
    for (const ConsoleEntry& e : console.entries())
        told = told || e.text.find("不能保存到此处") != std::string::npos;
    EXPECT_TRUE(told);
    // Auto-save goes to the autosave folder even when it always writes the project.
    frontEnd->alwaysAutoSaveOption = true;
    // The option would normally send autosave to the project's own file. For a project in the
    // resource folder the folder rule comes first, and the sample's bytes prove it.
    system->autoSave();
    EXPECT_EQ(readFileBytes(sample), sampleBytes);
    // A name elsewhere is saved and becomes the project's.
    frontEnd->fileDialogAnswers.push_back(path("mine.kvtx"));
    // After the refusal the project still had the sample's path, so this save asks again. Once a
    // name outside the folder is given, it becomes the project's path.
    EXPECT_TRUE(system->saveProject());
    EXPECT_EQ(system->projectPath, path("mine.kvtx"));
    EXPECT_EQ(readFileBytes(sample), sampleBytes);
}

// --- ".raw" ------------------------------------------------------------------------------------------

TEST_F(ProjectContainer, RawFilesOpenWithThePassPhraseSetting)
{
    frontEnd->viewportPicture = picture(300, 200);
    const std::string project = readFileBytes(savedProject("inner.kvtx"));
    // Encrypts with the cipher and the kind of pass phrase the loader expects for ".raw"; the last
    // argument selects encryption.
    auto encrypt = [](const std::string& bytes, const char* pass) {
        return transformAes128Cbc(bytes.data(), bytes.size(), pass, true).str();
    };
    // A picture of another size than the one inside the project, to be placed unencrypted in front
    // of the cipher text.
    const std::string outer = makeProjectPreview(picture(200, 300)).bytes();
    writeFileBytes(path("a.raw"), encrypt(project, kRawPass));
    // Covers two things at once: an extension in capitals, and a picture in the clear that the
    // loader has to skip before it decrypts. The project inside carries its own picture, which is
    // skipped after decrypting.
    writeFileBytes(path("B.RAW"), outer + encrypt(project, kRawPass));
    writeFileBytes(path("wrong.raw"), encrypt(project, "another_one"));
    writeFileBytes(path("plain.raw"), project);

    // Without a pass phrase no ".raw" file opens.
    console.clear();
    // Runs before the setting is made, so the order matters: once the phrase is stored, this same
    // file opens.
    EXPECT_FALSE(system->loadProject(path("a.raw"), kProjectOpen));
    EXPECT_TRUE(consoleHas(kDamaged, kConsoleError));

    ASSERT_TRUE(setGlobalSettingValue("RawProjectPassPhrase", kRawPass));
    for (const char* name : {"a.raw", "B.RAW"}) {
        system->startNewProject();
        EXPECT_TRUE(system->loadProject(path(name), kProjectOpen)) << name;
        EXPECT_EQ(system->workPhase, 3) << name;
    }
    // A file encrypted with another phrase and one not encrypted at all both decrypt to nonsense.
    // They are reported as damaged, so the user isn't told which of the two it was.
    for (const char* name : {"wrong.raw", "plain.raw"}) {
        console.clear();
        EXPECT_FALSE(system->loadProject(path(name), kProjectOpen)) << name;
        EXPECT_TRUE(consoleHas(kDamaged, kConsoleError)) << name;
    }

    // A ".raw" inside the name but not as its extension is an ordinary project file.
    fs::create_directory(path("f.raw"));
    // Holds an unencrypted project, as the next file does. If ".raw" were looked for anywhere in
    // the path, both would be decrypted and refused.
    writeFileBytes(path("f.raw/p.kvtx"), project);
    writeFileBytes(path("p.raw.kvtx"), project);
    EXPECT_TRUE(system->loadProject(path("f.raw/p.kvtx"), kProjectOpen));
    EXPECT_TRUE(system->loadProject(path("p.raw.kvtx"), kProjectOpen));

    // Decrypted bytes whose inner picture offset lies beyond their end.
    std::string badInner = project;
    // The same change to the offset as in the picture test, but with another outcome. There an
    // ordinary file fails silently; here the bytes come out of a decryption, and the failure is
    // reported as damage.
    badInner[5] = '\x7F';
    writeFileBytes(path("inner.raw"), encrypt(badInner, kRawPass));
    console.clear();
    EXPECT_FALSE(system->loadProject(path("inner.raw"), kProjectOpen));
    EXPECT_TRUE(consoleHas(kDamaged, kConsoleError));
}

// --- open dialog -------------------------------------------------------------------------------------

TEST_F(ProjectContainer, OpenDialogQueuesTheFileForTheNextFrame)
{
    const std::string file = savedProject("chosen.kvtx");
    // The result is true even when the dialog is cancelled, so pendingFlag is what tells whether a
    // file was chosen.
    EXPECT_TRUE(system->openProjectDialog());  // cancelled
    EXPECT_FALSE(system->pendingFlag);

    frontEnd->fileDialogAnswers.push_back(file);
    EXPECT_TRUE(system->openProjectDialog());
    // The dialog only queues the request and stores the folder; nothing is loaded until
    // processPendingProjectAction runs.
    EXPECT_TRUE(system->pendingFlag);
    EXPECT_EQ(system->pendingAction, GraphicsSystem::kActionOpen);
    EXPECT_EQ(system->pendingPath, file);
    EXPECT_EQ(getSettingValue("tester", "PathProject"), workDir.string());
    ASSERT_EQ(frontEnd->fileDialogs.size(), 2u);
    EXPECT_FALSE(frontEnd->fileDialogs[1].save);
    EXPECT_EQ(frontEnd->fileDialogs[1].filter,
              literalBytes("KVTX Project(*.kvtx)\0*.kvtx\0KVTT Project(*.raw)\0*.raw\0"));

    system->processPendingProjectAction();
    EXPECT_EQ(system->projectPath, file);
    EXPECT_EQ(system->pendingAction, GraphicsSystem::kActionNone);
    EXPECT_EQ(frontEnd->windowTitle, "KVTA-chosen.kvtx");
    EXPECT_EQ(system->workPhase, 3);
    EXPECT_EQ(RecentProjectList::getSingleton().entries()[0].fullPath, file);
    EXPECT_TRUE(frontEnd->messageBoxes.empty());

    frontEnd->fileDialogAnswers.push_back(file);
    system->openProjectDialog();
    // The third dialog starts in the folder stored under "PathProject" by the second. Opening and
    // saving as keep separate settings.
    EXPECT_EQ(frontEnd->fileDialogs[2].startFolder, workDir.string());
}

// --- verification ------------------------------------------------------------------------------------

TEST_F(ProjectContainer, VerificationTakesKvtxFilesOfTheFolderOnly)
{
    const fs::path folder = workDir / "verify";
    fs::create_directories(folder / "sub");
    // A folder with a project's extension, which must not be taken for a file to verify.
    fs::create_directories(folder / "dir.kvtx");
    for (const char* name : {"a.kvtx", "B.KVTX", "c.txt", "d.kvtx.bak", "sub/e.kvtx"})
        writeFileBytes(folder / name, "x");
    writeFileBytes(folder / "autoverify.log", "old log");

    EXPECT_TRUE(system->startAutoVerify());  // cancelled
    EXPECT_FALSE(system->pendingFlag);
    // Cancelling comes before any change to the folder, so an earlier log survives until a new run
    // really starts.
    EXPECT_EQ(readFileBytes(folder / "autoverify.log"), "old log");

    frontEnd->folderAnswers.push_back(folder.string());
    EXPECT_TRUE(system->startAutoVerify());
    EXPECT_EQ(frontEnd->folderTitles.back(), "选择验证目录");
    // Two of the entries qualify: extensions match without regard to case, and subfolders and
    // other extensions are left out. The list is sorted by character code, where capitals come
    // before small letters, so "B.KVTX" stands ahead of "a.kvtx".
    EXPECT_EQ(system->verificationList,
              (std::vector<std::string>{(folder / "B.KVTX").string(), (folder / "a.kvtx").string()}));
    EXPECT_EQ(system->verificationTotal, 2);
    EXPECT_EQ(system->verificationFolder, folder.string());
    EXPECT_EQ(system->pendingAction, GraphicsSystem::kActionVerifyNext);
    EXPECT_TRUE(system->pendingFlag);
    EXPECT_EQ(readFileBytes(folder / "autoverify.log"), "");
    EXPECT_TRUE(fs::is_directory(folder / "autoverify_kvtx"));
}

TEST_F(ProjectContainer, VerificationOfAFolderWithoutProjectsDoesNotStart)
{
    const fs::path folder = workDir / "none";
    fs::create_directories(folder);
    writeFileBytes(folder / "a.txt", "x");
    frontEnd->folderAnswers.push_back(folder.string());
    // True is returned for an empty folder as well; the sign that nothing started is the flag,
    // which stays false.
    EXPECT_TRUE(system->startAutoVerify());
    EXPECT_FALSE(system->pendingFlag);
    EXPECT_TRUE(system->verificationList.empty());

    // A log that cannot be created stops it with a message.
    frontEnd->folderAnswers.push_back((workDir / "does-not-exist").string());
    // The chosen folder doesn't exist, so the log can't be created in it. The user gets an
    // information box and nothing is queued.
    EXPECT_TRUE(system->startAutoVerify());
    ASSERT_EQ(frontEnd->messageBoxes.size(), 1u);
    EXPECT_EQ(frontEnd->messageBoxes[0].text, "无法读写log文件！");
    EXPECT_EQ(frontEnd->messageBoxes[0].caption, "信息");
    EXPECT_EQ(frontEnd->messageBoxes[0].icon, ProjectFrontEnd::MessageIcon::Information);
    EXPECT_FALSE(system->pendingFlag);
}

TEST_F(ProjectContainer, VerificationRunLogsProgressFailuresAndACount)
{
    const fs::path folder = workDir / "verify";
    fs::create_directories(folder);
    const std::string good = readFileBytes(savedProject("good.kvtx"));
    writeFileBytes(folder / "v1.kvtx", good);
    writeFileBytes(folder / "v2.kvtx", good);
    // The first 100 bytes of a good project, enough to be read but not to be opened.
    writeFileBytes(folder / "v3.kvtx", good.substr(0, 100));

    frontEnd->folderAnswers.push_back(folder.string());
    system->startAutoVerify();
    // First frame: v3 (taken from the end) fails, v2 loads.
    system->processPendingProjectAction();
    // A file that fails to load is logged and the same call goes on to the next one, so one frame
    // can use up several files. It stops at the first that loads, since that one has to be
    // checked.
    EXPECT_EQ(system->projectPath, (folder / "v2.kvtx").string());
    EXPECT_EQ(system->pendingAction, GraphicsSystem::kActionVerifyNext);
    EXPECT_EQ(frontEnd->windowTitle, "KVTA-v2.kvtx");
    // The counter includes files that failed: v3 was number 1, so v2 is number 2 of 3. The text
    // really contains a backslash before the slash.
    EXPECT_TRUE(consoleHas("正在校验 v2.kvtx ( 2 \\/ 3 )", kConsoleSuccess));

    // The check of v2 has finished and queued the next step.
    system->pendingFlag = true;
    system->processPendingProjectAction();
    EXPECT_EQ(system->projectPath, (folder / "v1.kvtx").string());

    system->pendingFlag = true;
    // The list is empty now, so this step ends the run: it writes the summary line, leaves an
    // empty project and brings the layer panel back.
    system->processPendingProjectAction();
    EXPECT_EQ(system->pendingAction, GraphicsSystem::kActionNone);
    EXPECT_EQ(system->projectPath, "");
    EXPECT_NE(std::find(frontEnd->calls.begin(), frontEnd->calls.end(), "showLayerSettingPanel"),
              frontEnd->calls.end());

    // The log is compared whole, so the order of its lines counts: files from the end of the list
    // to its start, then the totals.
    EXPECT_EQ(readFileBytes(folder / "autoverify.log"),
              "加载失败 v3.kvtx ( 文件已损坏 )\n"
              "正在校验 v2.kvtx ( 2 \\/ 3 )\n"
              "正在校验 v1.kvtx ( 3 \\/ 3 )\n"
              "校验结束：共 3 个文件，1 个加载失败\n");
}

TEST_F(ProjectContainer, VerificationCheckLogsEachProjectAndKeepsItsCopy)
{
    const fs::path folder = workDir / "verify";
    fs::create_directories(folder);
    // A project of one floor: the check regenerates a copy of it and compares.
    ObjectManager::getSingleton().currentBuilding().addFloor(1);
    const std::string good = readFileBytes(savedProject("good.kvtx"));
    // Clears the model so that the floor found during verification comes from the files and not
    // from the preparation above.
    system->startNewProject();
    writeFileBytes(folder / "v1.kvtx", good);
    writeFileBytes(folder / "v2.kvtx", good);
    frontEnd->folderAnswers.push_back(folder.string());
    system->startAutoVerify();
    // v2 comes first because files are taken from the end of the sorted list. No flag has to be
    // set by hand here, as startVerificationCheck queues the next step itself.
    for (const char* name : {"v2.kvtx", "v1.kvtx"}) {
        system->processPendingProjectAction();
        ASSERT_EQ(system->projectPath, (folder / name).string());
        system->startVerificationCheck();
        // The check stores its copy under the project's own name in the "autoverify_kvtx" folder,
        // so the files being verified aren't written over.
        EXPECT_TRUE(fs::exists(folder / "autoverify_kvtx" / name)) << name;
        EXPECT_EQ(system->pendingAction, GraphicsSystem::kActionVerifyNext);
        EXPECT_TRUE(system->pendingFlag);
    }
    const std::string log = readFileBytes(folder / "autoverify.log");
    // The closing step is still queued at this point, so the log isn't complete. The test looks
    // for single lines in it and doesn't compare the whole.
    EXPECT_NE(log.find("正在校验 v2.kvtx ( 1 \\/ 2 )"), std::string::npos) << log;
    EXPECT_NE(log.find("正在校验 v1.kvtx ( 2 \\/ 2 )"), std::string::npos) << log;
    EXPECT_NE(log.find("验证结果"), std::string::npos) << log;
    // The copies open again as projects.
    EXPECT_TRUE(system->loadProject((folder / "autoverify_kvtx" / "v1.kvtx").string(), kProjectOpen));
}

TEST_F(ProjectContainer, ReferenceDrawingIsReadIntoTheFloor)
{
    const std::string dxf = path("plan.dxf");
    {
        DXF_IO w;
        ASSERT_TRUE(w.newDocument(dxf, false));
        // The line runs from x = 1000 to 5000 in millimetres, 4 metres long with its middle at
        // 3000. After the import the width has to be 4 and the centre 0, which shows both the
        // change of unit and the shift.
        w.addLine(VORN::Vector3(1000, 2000, 0), VORN::Vector3(5000, 2000, 0), "AXIS", "BYLAYER", 256);
        ASSERT_TRUE(w.save());
    }
    FloorLayer& floor = *ObjectManager::getSingleton().currentBuilding().addFloor(1);
    ASSERT_TRUE(system->importReferenceDrawing(false, floor, &dxf));
    ASSERT_TRUE(floor.mainReferenceDrawing);
    EXPECT_EQ(floor.mainReferenceDrawing->entityLayerMap.count("AXIS"), 1u);
    const VORN::Aabb box = floor.mainReferenceDrawing->boundingBox();
    EXPECT_NEAR(box.getSize().x, 4, 1e-5);  // metres, centred on the floor origin
    EXPECT_NEAR(box.m_center.x, 0, 1e-5);
    // A DWG drawing is refused and the floor keeps what it had.
    const std::string dwg = path("plan.dwg");
    // Six letters of a DWG version mark followed by zeros. Nothing more of the format is needed
    // for the refusal.
    writeFileBytes(dwg, std::string("AC1027") + std::string(64, '\0'));
    EXPECT_FALSE(system->importReferenceDrawing(false, floor, &dwg));
    // The layer from the first import is still there, so a refused drawing must not clear the
    // floor before it is known to be readable.
    EXPECT_EQ(floor.mainReferenceDrawing->entityLayerMap.count("AXIS"), 1u);
}

TEST_F(ProjectContainer, VerificationWhereEveryFileFailsEndsAtOnce)
{
    const fs::path folder = workDir / "verify";
    fs::create_directories(folder);
    // An empty file and a file of a version too new fail for different reasons, and the log has to
    // name each reason.
    writeFileBytes(folder / "a.kvtx", "");
    writeFileBytes(folder / "b.kvtx", envelopeOf(archiveWithVersion(517)));
    frontEnd->folderAnswers.push_back(folder.string());
    system->startAutoVerify();
    // One call is enough for the whole run. Neither file loads, so there is no check to wait for,
    // and the same step goes on to the summary with 2 failures out of 2.
    system->processPendingProjectAction();
    EXPECT_EQ(system->pendingAction, GraphicsSystem::kActionNone);
    EXPECT_EQ(system->projectPath, "");
    EXPECT_EQ(readFileBytes(folder / "autoverify.log"),
              "加载失败 b.kvtx ( 数据文件版本过新 )\n"
              "加载失败 a.kvtx ( 文件已损坏 )\n"
              "校验结束：共 2 个文件，2 个加载失败\n");
}
