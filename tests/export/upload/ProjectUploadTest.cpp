// The web model's upload package: the archives checked by unzip -t, zipinfo and Python's zipfile,
// the project information table read by flatc, and the upload's outcomes against the loopback
// session stub, each with the uploaded mark it leaves.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "StubProcess.h"
#include "TestSupport.h"
#include "dxf/ExportDxfParm.h"
#include "export/ProjectUploadPackage.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "model/ObjectManager.h"
#include "online/session.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using onlinetest::StubProcess;

// Both ends of the loopback session use this value: SetUp stores it as the SessionPassPhrase
// setting and the stub process gets it as STUB_PASS, so the two have to stay equal.
const std::string kUploadPass = "Shared-pass-phrase-of-33-chars!!x";

// Binary mode keeps line endings as they are on disk. A file that cannot be opened yields an empty
// string rather than an error, so callers notice it only through a failed comparison.
std::string fileBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so the bytes are on disk before the
// next call starts an external program on the file. Earlier content is replaced.
void writeBytes(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

// The archive tests spell out the entry names that follow from these values: the two images are
// named by position from 10000000, shape key 3 gives 3.png and buffer DB1 gives DB1.minfo. A
// change here has to be carried into those expected lists. The upload fixture packs the same
// content.
UploadContent sampleContent()
{
    UploadContent c;
    c.sceneJson = R"({"metadata":{"version":4.5,"type":"Object"},"object":{"type":"Scene","children":[]}})";
    c.images = {"png-one", "png-two"};
    c.shapeImages = {{3, "shape-three"}};
    c.buffers = {{"DB1", "buffer-bytes"}};
    return c;
}

// Returns the program's captured output. The exit code is dropped when rc is null, so such callers
// have to detect a failed run from the text alone.
std::string run(const std::vector<std::string>& argv, int* rc = nullptr)
{
    std::string out;
    const int r = testsupport::runProgram(argv, &out);
    if (rc)
        *rc = r;
    return out;
}

TEST(ProjectUploadPackage, ArchivesReadByIndependentReaders)
{
    testsupport::TempDir dir;
    const fs::path project = dir.path() / "project.kvtx";
    std::string projectBytes;
    // The numbered lines add up to 78,890 bytes of repetitive text, which deflate can shrink,
    // while the changing number would expose a lost or reordered block when the entry is read
    // back.
    for (int i = 0; i < 5000; ++i)
        projectBytes += "kvtx block " + std::to_string(i) + "\n";
    writeBytes(project, projectBytes);
    std::string json, resources;
    ASSERT_TRUE(buildUploadArchives(sampleContent(), project.string(), json, resources));
    writeBytes(dir.path() / "json.zip", json);
    writeBytes(dir.path() / "res.zip", resources);
    for (const char* name : {"json.zip", "res.zip"}) {
        int rc = -1;
        const std::string out = run({"unzip", "-t", (dir.path() / name).string()}, &rc);
        EXPECT_EQ(rc, 0) << out;
        EXPECT_NE(out.find("No errors detected"), std::string::npos) << out;
    }
    // These are substring searches, so they show that each name is listed but not in which order
    // or how often. The Python listing below pins the exact sequence.
    const std::string info = run({"zipinfo", (dir.path() / "res.zip").string()});
    for (const char* entry : {"10000000.png", "10000001.png", "3.png", "DB1.minfo", "projectInfo.minfo", "00model.kvtx"})
        EXPECT_NE(info.find(entry), std::string::npos) << entry << "\n" << info;
    // Every entry deflated ("defN"/"defX"...), none stored.
    EXPECT_EQ(info.find(" stor "), std::string::npos) << info;
    EXPECT_NE(run({"zipinfo", (dir.path() / "json.zip").string()}).find("building.json"), std::string::npos);

    // With -c, sys.argv[0] is "-c" itself, so the paths passed after the script start at index 1:
    // the resource archive, the project file, then the JSON archive. The last print takes a
    // one-byte slice of building.json to show its final character.
    const std::string script =
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "print(' '.join(i.filename for i in z.infolist()))\n"
        "print(all(i.compress_type == zipfile.ZIP_DEFLATED for i in z.infolist()))\n"
        "print(z.read('00model.kvtx') == open(sys.argv[2], 'rb').read())\n"
        "j = zipfile.ZipFile(sys.argv[3])\n"
        "print(repr(j.read('building.json')[-1:]))\n";
    const std::string out = run({testsupport::debianPython(), "-c", script, (dir.path() / "res.zip").string(),
                                 project.string(), (dir.path() / "json.zip").string()});
    // The sample scene has no newline at its end, so the expected b'\n' shows that packing appends
    // one. The backslash is doubled because Python prints the escape, not the line break.
    EXPECT_EQ(out, "10000000.png 10000001.png 3.png DB1.minfo projectInfo.minfo 00model.kvtx\nTrue\nTrue\nb'\\n'\n");

    // A project file that cannot be read is a packing failure, not a smaller package.
    EXPECT_FALSE(buildUploadArchives(sampleContent(), (dir.path() / "absent.kvtx").string(), json, resources));
}

// flatc reads the table behind a root offset (and the padding that keeps the table aligned).
std::string flatcJson(const std::string& table, const fs::path& dir)
{
    // The table begins with its vtable, whose first two bytes hold the vtable's own size, low byte
    // first. The casts to uint8_t stop a negative char from spreading its sign into the upper
    // bits.
    const uint16_t vtableSize = uint16_t(uint8_t(table[0]) | (uint8_t(table[1]) << 8));
    // The table proper must start on a multiple of 4, after the 4-byte root offset, the padding
    // and the vtable. A 14-byte vtable gives (4 - 18 % 4) % 4 = 2, hence root 4 + 2 + 14 = 20; a
    // 16-byte one needs no padding and also gives 20. The outer % 4 turns a pad of 4 into 0.
    const size_t pad = (4 - (4 + vtableSize) % 4) % 4;
    const uint32_t root = uint32_t(4 + pad + vtableSize);
    std::string bytes;
    // FlatBuffers stores offsets little-endian, so the low byte goes first whatever the host's
    // byte order.
    for (int i = 0; i < 4; ++i)
        bytes += char((root >> (8 * i)) & 0xFF);
    bytes += std::string(pad, '\0');
    bytes += table;
    writeBytes(dir / "info.bin", bytes);
    // The binary carries no field names, so a to f are mere labels; what has to match the table is
    // the order and type of the fields. None declares a default, so an absent one reads as zero.
    std::ofstream(dir / "info.fbs") << "table Info { a:int; b:float; c:float; d:float; e:float; f:int; }\n"
                                       "root_type Info;\n";
    int rc = -1;
    // --raw-binary accepts a buffer without a file identifier, and --defaults-json prints absent
    // fields too, which is how a missing f shows up as 0. The result is named after the binary:
    // info.json.
    const std::string out = run({"flatc", "--json", "--raw-binary", "--strict-json", "--defaults-json", "-o",
                                 dir.string(), (dir / "info.fbs").string(), "--", (dir / "info.bin").string()},
                                &rc);
    // The exit code matters besides the JSON: a second call in the same directory could otherwise
    // read the info.json left by the first.
    EXPECT_EQ(rc, 0) << out;
    std::string json = fileBytes(dir / "info.json");
    // Dropping layout whitespace lets the tests compare against a compact literal. The values are
    // all numbers, so no text inside a string is altered.
    json.erase(std::remove_if(json.begin(), json.end(), [](char c) { return c == ' ' || c == '\n'; }), json.end());
    return json;
}

TEST(ProjectUploadPackage, ProjectInfoTableReadByFlatc)
{
    testsupport::TempDir dir;
    ProjectInfoValues values;
    EXPECT_EQ(flatcJson(projectInfoTable(values), dir.path()), R"({"a":1,"b":1.0,"c":7850.0,"d":2500.0,"e":1450.0,"f":1})");
    // Without bar weights the last field is left out instead of being written as 0, which shortens
    // the vtable from six slots to five; the reader still sees 0.
    values.barWeightsIncluded = false;
    const std::string table = projectInfoTable(values);
    // Slot 5 absent: the vtable ends at slot 4.
    EXPECT_EQ(uint8_t(table[0]), 4 + 2 * 5);
    EXPECT_EQ(flatcJson(table, dir.path()), R"({"a":1,"b":1.0,"c":7850.0,"d":2500.0,"e":1450.0,"f":0})");
}

// The accepted samples include the four punctuation marks that URLs leave unreserved (- . _ ~).
// The empty string and ../x are refused here and come back below as server replies that must fail
// the upload.
TEST(ProjectUploadPackage, IdentifiersMustBeUrlSafe)
{
    for (const char* good : {"abc", "A-1_2.3~"})
        EXPECT_TRUE(isUrlSafeIdentifier(good)) << good;
    for (const char* bad : {"", "a/b", "a b", "../x", "id?x=1", "模型"})
        EXPECT_FALSE(isUrlSafeIdentifier(bad)) << bad;
}

// Each test gets fresh members, but the settings, user name and session limits belong to the
// process, so SetUp and TearDown have to change and restore them in pairs.
class ProjectUpload : public ::testing::Test {
protected:
    void SetUp() override
    {
        globalSettings["SessionPassPhrase"] = kUploadPass;
        setCurrentUserName("tester");
        // Short limits keep the silent-server case to a wait of about a second and a half.
        sessionLimits().readMs = 1500;
        sessionLimits().connectMs = 1500;
        writeBytes(project, std::string(4000, 'k'));
        objects.exportText = "示范项目";
    }
    void TearDown() override
    {
        sessionLimits() = SessionLimits{};
        globalSettings.erase("SessionPassPhrase");
        resetAccountRecord();
    }
    // The callbacks capture the fixture and read its flags when called, so a test may change
    // confirmAnswer or saveWorks between uploads. The hooks also point at the fixture's io_context
    // and must not outlive it.
    ProjectUploadHooks hooks(const std::string& port)
    {
        ProjectUploadHooks h;
        h.confirm = [this] { return confirmAnswer; };
        h.save = [this] {
            ++saves;
            // An empty path is how the save callback reports that saving failed.
            return saveWorks ? project.string() : std::string();
        };
        h.content = [](BuildingRecord&) { return sampleContent(); };
        h.context = &context;
        h.host = "127.0.0.1";
        h.port = port;
        return h;
    }
    // Builds an accepting reply: a true flag, then the identifier. With withId false the body
    // stops after the flag, which gives the malformed case.
    static std::string replyHex(const std::string& id, bool withId = true)
    {
        ArchiveWriter w;
        w.writeBool(true);
        if (withId)
            w.writeString(id);
        return onlinetest::plainHex(w.bytes());
    }

    boost::asio::io_context context;
    ObjectManager objects;
    testsupport::TempDir dir;
    // Has to stay below dir: members are initialised in declaration order, and this path is built
    // from the temporary directory.
    fs::path project = dir.path() / "p.kvtx";
    bool confirmAnswer = true;
    bool saveWorks = true;
    int saves = 0;
};

TEST_F(ProjectUpload, OutcomesAndTheUploadedMark)
{
    struct Case {
        const char* what;
        std::vector<std::string> stubArgs;  // empty: no stub (no connection)
        bool markedBefore;
        int result;
        bool markedAfter;
        std::string id;
    } cases[] = {
        {"accepted", {"--reply-body-hex", replyHex("wm-42")}, false, 0, true, "wm-42"},
        {"refused (no OK bit)", {"--reply-id", "0x8027", "--reply-body-hex", replyHex("wm-42")}, false, -5, false, ""},
        {"empty identifier", {"--reply-body-hex", replyHex("")}, false, -5, false, ""},
        {"identifier not URL-safe", {"--reply-body-hex", replyHex("../x")}, false, -5, false, ""},
        {"identifier length past the end", {"--reply-body-hex", "0109ab"}, false, -5, false, ""},
        {"malformed body", {"--reply-body-hex", replyHex("", false)}, false, -5, false, ""},
        {"silence", {"--fault", "silence"}, false, -5, false, ""},
        {"failure of a project uploaded before keeps its mark", {"--reply-body-hex", replyHex("")}, true, -5, true, ""},
        {"no connection", {}, false, -5, false, ""},
    };
    for (const Case& c : cases) {
        // The shift leaves the low byte free for flags, so 0x12345 becomes 0x1234500, the identity
        // the accepted request must carry even though the mark is set by then.
        objects.projectId = (uint64_t(0x12345) << 8) | (c.markedBefore ? kUploadedMark : 0);
        std::unique_ptr<StubProcess> stub;
        // Rows without stub arguments keep this port, where the test starts no listener, so the
        // connection attempt fails.
        std::string port = "1";
        if (!c.stubArgs.empty()) {
            std::vector<std::string> args = c.stubArgs;
            args.insert(args.end(), {"--connections", "1"});
            stub = std::make_unique<StubProcess>("session_stub.py", args,
                                                 std::map<std::string, std::string>{{"STUB_PASS", kUploadPass}});
            // Stops the whole test, since without a running stub there is no port to connect to.
            ASSERT_TRUE(stub->started());
            port = stub->port();
        }
        auto parm = std::make_shared<ExportDxfParm>();
        // Counted per row: an accepted upload saves once, a failed one without an earlier mark
        // twice, and a failed one already marked once.
        saves = 0;
        EXPECT_EQ(uploadProjectPackage(objects.currentBuilding(), parm, hooks(port)), c.result) << c.what;
        EXPECT_EQ((objects.projectId & kUploadedMark) != 0, c.markedAfter) << c.what;
        EXPECT_EQ(parm->webModelId, c.id) << c.what;
        EXPECT_EQ(parm->statusList, kProductionStatusList);
        // A failure that took the mark back saves the project again.
        EXPECT_EQ(saves, c.result != 0 && !c.markedBefore ? 2 : 1) << c.what;
        // The row is picked by its label, so renaming "accepted" in the table means renaming it
        // here too, or the request is no longer examined.
        if (stub && std::string(c.what) == "accepted") {
            const auto records = stub->records();
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(onlinetest::recordNumber(records[0], "id"), 39);
            // The body: the stream's 0, the user header, the identity without its flag bits, the name.
            ArchiveWriter head;
            writeUserHeader(head);
            head.writeVarint(int64_t(uint64_t(0x12345) << 8));
            head.writeString("示范项目");
            head.writeString(kProductionStatusList);
            const std::string body = onlinetest::recordField(records[0], "body");
            // Only the start of the body is compared, cut to the length of the rebuilt head; what
            // follows it is not checked here.
            EXPECT_EQ(body.substr(0, onlinetest::plainHex(head.bytes()).size()), onlinetest::plainHex(head.bytes()));
        }
    }
}

// A model that does not reach the server: the console names why (the missing address and where it
// is set), and the saved project and the packed model stay beside each other on disk, readable.
TEST_F(ProjectUpload, AFailedUploadSaysWhyAndKeepsTheModelOnDisk)
{
    struct Case {
        const char* what;
        std::string host;
        std::vector<std::string> says;
    } cases[] = {
        {"no server address", "", {"未设置服务器地址", "ServerAddress", "[CommonSeting]", settingsFilePath()}},
        {"no connection", "127.0.0.1", {"无法连接服务器 127.0.0.1:1"}},
    };
    for (const Case& c : cases) {
        objects.projectId = uint64_t(0x4321) << 8;
        const fs::path kept = dir.path() / "p_WebBim";
        // Clears the previous row's archives, so that the files found afterwards were written by
        // this upload.
        fs::remove_all(kept);
        auto parm = std::make_shared<ExportDxfParm>();
        ProjectUploadHooks h = hooks("1");
        h.host = c.host;
        EXPECT_EQ(uploadProjectPackage(objects.currentBuilding(), parm, h), -5) << c.what;
        // The message is built from parm alone, so the upload has to record both the reason and
        // the kept files there.
        const std::string detail = webUploadFailureDetail(*parm);
        for (const std::string& words : c.says)
            EXPECT_NE(detail.find(words), std::string::npos) << c.what << ": " << detail;
        // The order counts: it is compared with the recorded list, and the script below takes the
        // files by index.
        const std::vector<std::string> files = {project.string(), (kept / "building.zip").string(),
                                                (kept / "resource.zip").string()};
        EXPECT_EQ(parm->webUploadLocalFiles, files) << c.what;
        for (const std::string& f : files) {
            EXPECT_TRUE(fs::exists(f)) << c.what << ": " << f;
            EXPECT_NE(detail.find(f), std::string::npos) << c.what << ": " << detail;
        }
        // A leftover .tmp would mean that the archive had not ended up solely under its final
        // name.
        EXPECT_FALSE(fs::exists(kept / "building.zip.tmp")) << c.what;
        // strip() removes the newline that packing adds to the scene, and print puts one back, so
        // the expected text is the scene, a line break and True.
        const std::string script =
            "import sys, zipfile\n"
            "print(zipfile.ZipFile(sys.argv[1]).read('building.json').decode().strip())\n"
            "print(zipfile.ZipFile(sys.argv[2]).read('00model.kvtx') == open(sys.argv[3], 'rb').read())\n";
        EXPECT_EQ(run({testsupport::debianPython(), "-c", script, files[1], files[2], files[0]}),
                  sampleContent().sceneJson + "\nTrue\n")
            << c.what;
    }
}

// The two early exits differ: declining returns 1 before any save, while a save that yields no
// path returns -5. In both, the project must end without the uploaded mark.
TEST_F(ProjectUpload, DeclinedOrUnsavedProjectsSendNothing)
{
    objects.projectId = uint64_t(0x777) << 8;
    auto parm = std::make_shared<ExportDxfParm>();
    confirmAnswer = false;
    EXPECT_EQ(uploadProjectPackage(objects.currentBuilding(), parm, hooks("1")), 1);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(objects.projectId & kUploadedMark, 0u);
    confirmAnswer = true;
    saveWorks = false;
    EXPECT_EQ(uploadProjectPackage(objects.currentBuilding(), parm, hooks("1")), -5);
    EXPECT_EQ(objects.projectId & kUploadedMark, 0u);
}

}  // namespace
}  // namespace zel
