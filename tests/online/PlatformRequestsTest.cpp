// The production platform's requests: the ticket and the binding against the loopback session
// stub (which deciphers what it gets with python3-cryptography), the project search and the
// component upload against the loopback platform stub, whose record Python's json reads back.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <json/reader.h>
#include <json/value.h>

#include <algorithm>

#include <cstdio>
#include <memory>

#include "../slab/pipeline/PipelineFixtures.h"
#include "StubProcess.h"
#include "TestSupport.h"
#include "WorkbookCheck.h"
#include "catalogue/ComponentNumbering.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "model/ObjectManager.h"
#include "online/HttpJsonClient.h"
#include "online/session.h"
#include "production/PlatformRequests.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "statistics/SlabSpuRecord.h"

namespace zel {
namespace {

using onlinetest::StubProcess;

// Both ends need the same phrase: SetUp stores it in the settings the client reads, and
// sessionStub hands it to the stub as STUB_PASS.
const std::string kPlatformPass = "Shared-pass-phrase-of-33-chars!!x";
const std::string kPlatformPassword = "Secret-Pw-7731";

// A reply body: the flag, then an archive string.
std::string platformReplyHex(const std::string& text, bool withString = true)
{
    ArchiveWriter w;
    w.writeBool(true);
    // Without the string the body ends right after the flag, which gives the malformed replies
    // their missing field.
    if (withString)
        w.writeString(text);
    return onlinetest::plainHex(w.bytes());
}

// Only text closed by a newline counts as a line: "a\nb\n" gives two entries, "a\nb" only the
// first, and empty text none.
std::vector<std::string> outputLines(const std::string& text)
{
    std::vector<std::string> out;
    size_t s = 0;
    for (size_t e; (e = text.find('\n', s)) != std::string::npos; s = e + 1)
        out.push_back(text.substr(s, e - s));
    return out;
}

// What Python's json reads from the platform stub's record, one line per POST.
std::vector<std::string> checkedPosts(const StubProcess& stub, bool keys = false)
{
    std::string out;
    std::vector<std::string> args{::testsupport::debianPython(),
                                  std::string(KVTA_SOURCE_DIR) + "/tests/online/check_platform_posts.py",
                                  stub.recordPath()};
    // With --keys the script prints further indented lines after the post's own line, so the
    // result no longer has one entry per post.
    if (keys)
        args.push_back("--keys");
    // An EXPECT, since the ASSERT macros return without a value and cannot be used in a function
    // that returns a vector. The script's output is shown when it fails.
    EXPECT_EQ(::testsupport::runProgram(args, &out), 0) << out;
    return outputLines(out);
}

// Sets up what the session and platform requests take from global state: the pass phrase, the
// account and the network limits. That state outlives a test, so TearDown puts the limits back to
// their defaults, erases the phrase and resets the account record.
class PlatformRequestsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        globalSettings["SessionPassPhrase"] = kPlatformPass;
        setCurrentUserName("tester");
        setAccountPassword(kPlatformPassword);
        // Kept short because the case of a silent server has to wait for this limit to run out.
        sessionLimits().readMs = 1500;
        sessionLimits().connectMs = 1500;
        httpLimits().connectTimeoutSeconds = 3;
        httpLimits().lowSpeedTimeSeconds = 3;
    }
    void TearDown() override
    {
        sessionLimits() = SessionLimits{};
        httpLimits() = HttpLimits{};
        globalSettings.erase("SessionPassPhrase");
        resetAccountRecord();
    }

    // Starts a session stub that serves a single connection, so each case of a table needs its
    // own. The stub runs only as long as the returned pointer is held; callers therefore keep it
    // in a variable until they have read its records.
    std::unique_ptr<StubProcess> sessionStub(std::vector<std::string> args)
    {
        args.insert(args.end(), {"--connections", "1"});
        auto p = std::make_unique<StubProcess>("session_stub.py", args,
                                               std::map<std::string, std::string>{{"STUB_PASS", kPlatformPass}});
        EXPECT_TRUE(p->started());
        return p;
    }
    // The endpoint points to the fixture's own context and must not be kept beyond the test.
    OnlineEndpoint endpointOf(const StubProcess& stub) { return {&context, "127.0.0.1", stub.port()}; }

    boost::asio::io_context context;
};

// Letters, digits and the four marks - . _ ~ stay; each other byte becomes a percent sign and two
// upper-case hex digits, so the one character 票 gives three groups for its three UTF-8 bytes.
// Without this, the ticket "x&ticket=y z" would add a second ticket parameter to the query.
TEST(PlatformUrlTest, TicketsArePercentEncodedAndUrlSafeOnesStayAsTheyAre)
{
    struct Case {
        std::string ticket, encoded;
    } cases[] = {
        {"abcXYZ019-._~", "abcXYZ019-._~"},
        {"a+b/c=d", "a%2Bb%2Fc%3Dd"},
        {"x&ticket=y z", "x%26ticket%3Dy%20z"},
        {"票", "%E7%A5%A8"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(percentEncode(c.ticket), c.encoded) << c.ticket;
        EXPECT_EQ(platformUrl("http://h", kAddSpusPath, c.ticket),
                  "http://h/request/pro/Project/addSpus/?ticket=" + c.encoded);
    }
    setCurrentUserName("tester");
    // Both trailing slashes have to go, as the URLs above show that an address without one already
    // gets the slash before the request path.
    globalSettings[kPlatformAddressKey] = "http://platform.test//";
    EXPECT_EQ(platformBaseAddress(), "http://platform.test");
    globalSettings.erase(kPlatformAddressKey);
    EXPECT_EQ(platformBaseAddress(), "");
}

TEST_F(PlatformRequestsTest, TicketOutcomesFollowTheServersReply)
{
    // The refused reply carries id 0x8026, the request's 38 (0x26) with bit 15 set, and its ticket
    // T1 must not be handed over. In "0105ab" the flag 01 is followed by a length of 5 but only
    // one byte of text. A reply cut off after the flag is malformed too, whereas a well-formed
    // empty string has a result of its own.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int result;
        std::string ticket;
    } cases[] = {
        {"accepted", {"--reply-body-hex", platformReplyHex("T+k/1")}, kTicketReceived, "T+k/1"},
        {"refused (no OK bit)", {"--reply-id", "0x8026", "--reply-body-hex", platformReplyHex("T1")}, kTicketRefused, ""},
        {"empty ticket", {"--reply-body-hex", platformReplyHex("")}, kTicketEmpty, ""},
        {"malformed body", {"--reply-body-hex", platformReplyHex("", false)}, kTicketMalformed, ""},
        {"length past the end", {"--reply-body-hex", "0105ab"}, kTicketMalformed, ""},
        {"silence", {"--fault", "silence"}, kTicketRefused, ""},
    };
    for (const Case& c : cases) {
        auto stub = sessionStub(c.args);
        // A failure must clear an old ticket, so that a caller cannot go on with a stale one. The
        // project search further down does the opposite and keeps the previous id.
        std::string ticket = "stale";
        EXPECT_EQ(fetchPlatformTicket(endpointOf(*stub), ticket), c.result) << c.what;
        EXPECT_EQ(ticket, c.ticket) << c.what;
        const auto records = stub->records();
        if (std::string(c.what) == "silence")
            continue;
        // An ASSERT, because records[0] is read next and would be out of range if nothing had
        // arrived.
        ASSERT_EQ(records.size(), 1u) << c.what;
        EXPECT_EQ(onlinetest::recordNumber(records[0], "id"), 38) << c.what;
        // The stream's leading 0, then the user header (1007 ...).
        ArchiveWriter expected;
        // The expected bytes come from the client's own header writer, so this shows that the
        // header is sent and nothing follows it, not that the header's layout is right. The header
        // depends on the user set in SetUp.
        writeUserHeader(expected);
        EXPECT_EQ(onlinetest::recordField(records[0], "body"), onlinetest::plainHex(expected.bytes())) << c.what;
    }
    std::string ticket;
    // No stub is started for this call; port 1 is expected to have no listener, so the connection
    // itself fails.
    EXPECT_EQ(fetchPlatformTicket({&context, "127.0.0.1", "1"}, ticket), kTicketNoConnection);
}

// Each input breaks one rule only. Two empty ids are equal and so pass the comparison, which is
// why they need a separate result.
TEST_F(PlatformRequestsTest, BindingJudgesTheTypedAccountBeforeConnecting)
{
    struct Case {
        const char* what;
        BindInput input;
        int result;
    } cases[] = {
        {"other user", {"someone", kPlatformPassword, "C1", "C1"}, kBindWrongAccount},
        {"wrong password", {"tester", "nope", "C1", "C1"}, kBindWrongAccount},
        {"ids differ", {"tester", kPlatformPassword, "C1", "C2"}, kBindIdsDiffer},
        {"both ids empty", {"tester", kPlatformPassword, "", ""}, kBindNoCompanyId},
    };
    for (const Case& c : cases) {
        // The stub runs although it must stay unused: with no listener, a client that connected
        // too early would leave no record, and the test could not tell.
        auto stub = sessionStub({});
        EXPECT_EQ(bindPlatformCompany(endpointOf(*stub), c.input), c.result) << c.what;
        EXPECT_TRUE(stub->records().empty()) << c.what << ": nothing may be sent";
        EXPECT_EQ(boundCompanyId(), "");
    }
}

TEST_F(PlatformRequestsTest, BindingStoresTheCompanyTheServerConfirms)
{
    // The refused reply names C9, an id nobody typed, so storing it by mistake would show up. In
    // "0109ab" the flag is followed by a length of 9 with a single byte behind it, and "01" has no
    // string at all.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int result;
        std::string bound;
    } cases[] = {
        {"accepted", {"--reply-body-hex", platformReplyHex("公司-7")}, kBindDone, "公司-7"},
        {"refused", {"--reply-id", "0x8025", "--reply-body-hex", platformReplyHex("C9")}, kBindRefused, ""},
        {"malformed", {"--reply-body-hex", "01"}, kBindMalformed, ""},
        {"length past the end", {"--reply-body-hex", "0109ab"}, kBindMalformed, ""},
    };
    for (const Case& c : cases) {
        // Clears the id bound by the case before; otherwise the first, accepted case would leave
        // its id in place and the failing ones could not be checked for an empty one.
        setBoundCompanyId("");
        auto stub = sessionStub(c.args);
        // The name is compared lower-cased.
        EXPECT_EQ(bindPlatformCompany(endpointOf(*stub), {"TeSter", kPlatformPassword, "公司-7", "公司-7"}), c.result) << c.what;
        EXPECT_EQ(boundCompanyId(), c.bound) << c.what;
        const auto records = stub->records();
        ASSERT_EQ(records.size(), 1u) << c.what;
        // Binding is request 37, next to the ticket request's 38. Its refusal above is 0x8025, the
        // same number (0x25) with bit 15 set.
        EXPECT_EQ(onlinetest::recordNumber(records[0], "id"), 37);
        ArchiveWriter expected;
        writeUserHeader(expected);
        // The company id follows the user header as an archive string, which is all that this
        // request adds to the ticket request's body.
        expected.writeString("公司-7");
        EXPECT_EQ(onlinetest::recordField(records[0], "body"), onlinetest::plainHex(expected.bytes())) << c.what;
    }
    EXPECT_EQ(bindPlatformCompany({&context, "127.0.0.1", "1"}, {"tester", kPlatformPassword, "C1", "C1"}), kBindNoConnection);
}

TEST_F(PlatformRequestsTest, ProjectSearchNeedsTheKeywordAndAnId)
{
    // Four requests for five searches: the one with an empty keyword must not reach the stub, and
    // the count of posts below confirms it.
    StubProcess stub("platform_stub.py",
                     {"--requests", "4", "--projects",
                      R"([{"code": "P-001", "name": "示范项目", "id": "prj-77"}, {"code": "P-002", "name": "二号", "id": "prj-78"}])"});
    const std::string base = "http://127.0.0.1:" + stub.port();
    std::map<std::string, std::string> reply;
    std::string projectId = "before";
    EXPECT_TRUE(findPlatformProject(base, "T+k/1", "示范项目", projectId, reply));
    EXPECT_EQ(projectId, "prj-77");
    // Reset so that the second search has to write the id itself and cannot pass on the first
    // one's result.
    projectId = "before";
    EXPECT_TRUE(findPlatformProject(base, "T1", "P-001", projectId, reply));
    EXPECT_EQ(projectId, "prj-77");
    // Only the first project counts; a failed search leaves the id.
    EXPECT_FALSE(findPlatformProject(base, "T1", "二号", projectId, reply));
    EXPECT_EQ(projectId, "prj-77");
    EXPECT_FALSE(findPlatformProject(base, "T1", "P-9", projectId, reply));
    // An empty keyword is no search: nothing is posted.
    EXPECT_FALSE(findPlatformProject(base, "T1", "", projectId, reply));
    EXPECT_EQ(projectId, "prj-77");
    const auto posts = checkedPosts(stub);
    ASSERT_EQ(posts.size(), 4u);
    EXPECT_EQ(posts[0], "/request/pro/Project/getList/ ticket=T%2Bk%2F1 accept=application/json "
                        "type=application/json keyword=示范项目 type=''");
    EXPECT_EQ(posts[3], "/request/pro/Project/getList/ ticket=T1 accept=application/json "
                        "type=application/json keyword=P-9 type=''");
}

TEST_F(PlatformRequestsTest, ARefusalByTheReplysOwnCodeOrNoAnswerIsNoFoundProjectAndSaysWhy)
{
    // The refusal lies in the code member of the JSON answer. The upload test that uses the same
    // option sees HTTP status 200, so the status alone cannot reveal it.
    StubProcess stub("platform_stub.py", {"--requests", "1", "--refuse-code", "500"});
    std::map<std::string, std::string> reply;
    std::string projectId = "kept";
    std::string failure;
    EXPECT_FALSE(findPlatformProject("http://127.0.0.1:" + stub.port(), "T", "P-001", projectId, reply,
                                     defaultPlatformPost(), &failure));
    EXPECT_EQ(projectId, "kept");
    EXPECT_EQ(failure, "平台拒绝了请求（代码 500）");

    const std::pair<int, const char*> posts[] = {{kPostTimedOut, "平台无应答（已超时）"},
                                                 {kPostTransferFailed, "连接平台失败（4）"}};
    for (const auto& [result, text] : posts) {
        // The capture is spelled out as result = result because C++17 does not let a lambda
        // capture a structured binding by its plain name. This post leaves the answer and the
        // status untouched, as a failed exchange does.
        const PlatformPost failing = [result = result](const std::string&, const std::string&, std::string&, long*) {
            return result;
        };
        EXPECT_FALSE(findPlatformProject("http://x", "T", "P-001", projectId, reply, failing, &failure));
        EXPECT_EQ(failure, text);
    }
    // Not found is no failure of the search itself.
    const PlatformPost empty = [](const std::string&, const std::string&, std::string& answer, long* status) {
        // A well-formed, accepted answer with no projects in it, to separate "nothing found" from
        // a search that failed.
        answer = R"({"code":0,"data":[]})";
        *status = 200;
        return int(kPostDone);
    };
    EXPECT_FALSE(findPlatformProject("http://x", "T", "P-001", projectId, reply, empty, &failure));
    // The string still held the text of the last failed post, so the search has to clear it even
    // when it has no failure to report.
    EXPECT_EQ(failure, "");
}

// The project id goes back with every upload: an id whose bytes are not UTF-8 text is refused as
// a malformed reply (it would reach the platform with its broken bytes replaced), while a valid
// id is taken byte for byte, even one that holds the replacement character itself.
TEST_F(PlatformRequestsTest, AProjectIdThatIsNoUtf8TextIsRefused)
{
    struct Case {
        const char* what;
        std::string id;
        bool found;
    };
    // The last case rules out a shortcut: looking for U+FFFD in the converted text would find the
    // broken ids but would also refuse this valid one, so the raw bytes must be judged. The
    // literals are split before 77 because a hex escape would take those digits as its own.
    const Case cases[] = {
        {"a stray byte", "prj\xFF" "77", false},
        {"a cut sequence", "prj-\xE7\xA4", false},
        {"an overlong slash", "prj\xC0\xAF" "77", false},
        {"a surrogate", "prj\xED\xA0\x80", false},
        {"plain text", "prj-77", true},
        {"Chinese text", "项目-77", true},
        {"the replacement character itself", "prj\xEF\xBF\xBD" "77", true},
    };
    for (const Case& c : cases) {
        const PlatformPost post = [&c](const std::string&, const std::string&, std::string& answer, long* status) {
            // The id is pasted into the JSON as raw bytes, without escaping, so the broken
            // sequences reach the reader as they are. An id in this table must therefore not hold
            // a quote or a backslash.
            answer = R"({"code":0,"data":[{"code":"P-001","name":"x","id":")" + c.id + R"("}]})";
            *status = 200;
            return int(kPostDone);
        };
        std::map<std::string, std::string> reply;
        std::string projectId = "kept";
        std::string failure;
        EXPECT_EQ(findPlatformProject("http://x", "T", "P-001", projectId, reply, post, &failure), c.found) << c.what;
        EXPECT_EQ(projectId, c.found ? c.id : std::string("kept")) << c.what;
        EXPECT_EQ(failure, c.found ? "" : "服务器异常") << c.what;
    }
}

// The keyword equals the project's code, so the missing id alone makes the search fail.
TEST_F(PlatformRequestsTest, ProjectWithoutAnIdIsNotFound)
{
    StubProcess stub("platform_stub.py", {"--requests", "1", "--projects", R"([{"code": "P-001", "name": "x"}])"});
    std::map<std::string, std::string> reply;
    std::string projectId = "kept";
    EXPECT_FALSE(findPlatformProject("http://127.0.0.1:" + stub.port(), "T", "P-001", projectId, reply));
    EXPECT_EQ(projectId, "kept");
}

// ---- the component upload ---------------------------------------------------------------------

class UploadPanelComponent : public NumberedComponent {
public:
    explicit UploadPanelComponent(std::shared_ptr<BaseObject> object) : object_(std::move(object)) {}
    // The number given by the numbering is neither kept nor reported here; the tests recognise a
    // panel by its name.
    int64_t componentNumber() const override { return -1; }
    void setComponentNumber(int64_t) override {}
    // The panel's name is what the records show as spuCode, so the tests choose names such as "5"
    // and "12" that read as numbers.
    std::string qualifiedName() const override { return object_->name; }
    BaseObject* memberObject() const override { return object_.get(); }

private:
    // Shared with the region that holds the panel, so the raw pointer from memberObject stays
    // valid as long as this component exists.
    std::shared_ptr<BaseObject> object_;
};

// Builds floors with panels and registers each panel for numbering. The numbering is given raw
// component pointers, so the vectors here must own the components for as long as it is used. It is
// declared last and therefore destroyed first, before the components it was given.
struct UploadBuilding {
    BuildingRecord building;
    std::vector<std::shared_ptr<FloorLayer>> floors;
    std::vector<std::shared_ptr<Plate>> regions;
    std::vector<std::shared_ptr<UploadPanelComponent>> components;
    ComponentNumbering numbering;

    // Lengths are in metres and come out in millimetres in the record: 3.0 and 1.2 with the
    // thickness 0.06 give length 3000, width 1200 and height 60. The panel is wrapped in a region,
    // and the region is what becomes the floor's child.
    std::shared_ptr<subPlate> addPanel(FloorLayer& floor, const std::string& name, float length, float width)
    {
        auto p = pipeline::rectangle(length, width);
        p->thickness = 0.06f;
        p->baseOutline.lines.front().updateOrientation();  // the boundary lies in x/z
        p->name = name;
        p->verbatimName = 1;
        auto region = pipeline::inRegion(p);
        region->splitIntoPanels = 1;
        floor.addChild(region);
        regions.push_back(region);
        IDData data;
        // Size in millimetres on top of 32000: 3.0 by 1.2 gives {35000, 33200}. Adding 0.5 before
        // the cut to int rounds to the nearest millimetre, so a product such as 2009.9999 is not
        // stored as 2009. Panels with equal data fall into one group, so the size passed in
        // decides the grouping.
        data.lists[0] = {uint32_t(32000 + int(length * 1000 + 0.5f)), uint32_t(32000 + int(width * 1000 + 0.5f))};
        // The same for each panel, so these values never separate two panels of equal size.
        data.lists[16] = {32060, 32070};
        components.push_back(std::make_shared<UploadPanelComponent>(p));
        // Passes a raw pointer; the vector may grow afterwards because it is the shared pointers
        // that move, not the components.
        numbering.addComponent(data, components.back().get(), floor.floorId);
        return p;
    }
    // The pointers do not own the floors, so the list is valid only while this building exists.
    // Its order is the order in which the floors were added.
    std::vector<FloorLayer*> floorList() const
    {
        std::vector<FloorLayer*> out;
        for (const auto& f : floors)
            out.push_back(f.get());
        return out;
    }
};

// Counts the records of each posted body (jsoncpp reads them back).
struct CountingPost {
    std::vector<std::string> bodies;
    // The returned function writes into this object through the captured pointer, so the object
    // must outlive it and stay in place.
    PlatformPost post()
    {
        return [this](const std::string&, const std::string& body, std::string& reply, long* status) {
            bodies.push_back(body);
            reply = R"({"code":0})";
            // The status is optional for a caller of a post function, so it is written only when
            // there is somewhere to put it.
            if (status)
                *status = 200;
            return 0;
        };
    }
    std::vector<size_t> batchSizes() const
    {
        std::vector<size_t> sizes;
        for (const auto& b : bodies)
            sizes.push_back(records(b).size());
        return sizes;
    }
    // (spuCode, count, startFloor) of every record of a body, read by jsoncpp.
    static std::vector<std::string> records(const std::string& body)
    {
        Json::Value root;
        Json::Reader reader;
        std::vector<std::string> out;
        // A body that cannot be read yields one marker entry instead of none, so it shows up in a
        // comparison rather than looking like an empty batch. In batchSizes it counts as a batch
        // of one.
        if (!reader.parse(body, root))
            return {"BAD JSON"};
        for (const auto& r : root["spuList"])
            out.push_back(r["spuCode"].asString() + "|" + r["spuRequired"][0]["count"].asString() + "|" +
                          r["spuRequired"][0]["startFloor"].asString());
        return out;
    }
};

// Three panels of the same size are put into one record. Its code lists the panels' numbers in
// numeric order with duplicates kept, so 5, 12, 5 gives 5、5、12, where sorting as text would put 12
// first.
TEST(SlabSpuRecordTest, GroupedRecordNamesEveryPanelByNumber)
{
    UploadBuilding b;
    b.floors.push_back(b.building.addFloor(1));
    FloorLayer& floor = *b.floors[0];
    std::vector<std::shared_ptr<subPlate>> panels;
    for (const char* name : {"5", "12", "5"})
        panels.push_back(b.addPanel(floor, name, 3.0f, 1.2f));
    JsonRecord record;
    // Planted to show that the record is rebuilt from scratch, since the upload's values must not
    // mix with what a record held before.
    record.values["stale"] = "x";
    makeSlabSpuRecord(*panels[0], record, b.numbering, {0, 1, 2}, 4, "3#", true);
    EXPECT_EQ(record.values.count("stale"), 0u);
    EXPECT_EQ(record.values["spuGroupName"], "叠合板");
    EXPECT_EQ(record.values["spuCode"], "5、5、12");
    const float volume = panels[0]->getVolume(false, false);
    EXPECT_EQ(record.values["volume"], "0.216");
    EXPECT_FLOAT_EQ(volume, 0.216f);
    // volume is that of one panel, 3.0 * 1.2 * 0.06 = 0.216, while spuCol5 covers the whole group:
    // 3 * 0.216 = 0.648.
    EXPECT_EQ(record.values["spuCol5"], "0.648");
    EXPECT_EQ(record.values["spuCol4"], "");
    EXPECT_EQ(record.values["spuCol6"], "");
    EXPECT_EQ(record.values["length"], "3000");
    EXPECT_EQ(record.values["width"], "1200");
    EXPECT_EQ(record.values["height"], "60");
    const auto& required = record.lists["spuRequired"];
    ASSERT_EQ(required.size(), 1u);
    EXPECT_EQ(required[0].values.at("building"), "3#");
    EXPECT_EQ(required[0].values.at("count"), "3");
    EXPECT_EQ(required[0].values.at("startFloor"), "4");
    EXPECT_EQ(required[0].values.at("endFloor"), "4");

    // The same group list, but not grouped: the record then stands for this one panel, so the
    // count is 1 and spuCol5 equals the single volume. Reusing the record also shows that the
    // earlier group's values are overwritten.
    makeSlabSpuRecord(*panels[1], record, b.numbering, {0, 1, 2}, 4, "3#", false);
    EXPECT_EQ(record.values["spuCode"], "12");
    EXPECT_EQ(record.values["spuCol5"], record.values["volume"]);
    EXPECT_EQ(record.lists["spuRequired"][0].values.at("count"), "1");
}

TEST(SlabUploadTest, RecordsGoOutInBatchesOfFifty)
{
    // 100 panels must end after two full batches without an empty third one, and a floor without
    // panels posts nothing yet still counts as done.
    struct Case {
        int panels;
        std::vector<size_t> batches;
    } cases[] = {{120, {50, 50, 20}}, {100, {50, 50}}, {1, {1}}, {0, {}}};
    for (const Case& c : cases) {
        UploadBuilding b;
        b.floors.push_back(b.building.addFloor(1));
        // Each panel is 10 mm longer than the one before, so no two share their data and the
        // number of records equals the number of panels.
        for (int i = 0; i < c.panels; ++i)
            b.addPanel(*b.floors[0], std::to_string(i + 1), 2.0f + 0.01f * float(i), 1.0f);
        CountingPost counter;
        SpuUploadOptions options;
        options.projectId = "prj-77";
        SpuUploadReport report;
        EXPECT_EQ(uploadSlabComponents(b.numbering, b.floorList(), options, report, counter.post()), kUploadDone);
        EXPECT_EQ(counter.batchSizes(), c.batches) << c.panels;
        EXPECT_EQ(report.recordsAccepted, c.panels);
    }
    UploadBuilding none;
    SpuUploadReport report;
    CountingPost counter;
    // An empty floor list has a result of its own, unlike the case above of a floor that holds no
    // panels.
    EXPECT_EQ(uploadSlabComponents(none.numbering, {}, {}, report, counter.post()), kUploadNoFloors);
    EXPECT_TRUE(counter.bodies.empty());
}

TEST(SlabUploadTest, GroupingAndStoreysShapeTheRecords)
{
    UploadBuilding b;
    // One floor layer that stands for three storeys, so each record is repeated per storey: two
    // groups give 2 * 3 = 6 records, five single panels 5 * 3 = 15.
    b.floors.push_back(b.building.addFloor(3));
    for (int i = 0; i < 4; ++i)
        b.addPanel(*b.floors[0], std::to_string(i + 1), 3.0f, 1.2f);
    b.addPanel(*b.floors[0], "9", 2.0f, 1.2f);
    CountingPost grouped, single;
    SpuUploadOptions options;
    options.grouped = true;
    SpuUploadReport report;
    ASSERT_EQ(uploadSlabComponents(b.numbering, b.floorList(), options, report, grouped.post()), kUploadDone);
    // Two groups on each of three storeys.
    ASSERT_EQ(grouped.bodies.size(), 1u);
    // The records run storey by storey, with both groups on a storey before the next one starts.
    // The last field is the storey, the middle one the number of panels in the group.
    EXPECT_EQ(CountingPost::records(grouped.bodies[0]),
              (std::vector<std::string>{"1、2、3、4|4|1", "9|1|1", "1、2、3、4|4|2", "9|1|2", "1、2、3、4|4|3", "9|1|3"}));
    options.grouped = false;
    ASSERT_EQ(uploadSlabComponents(b.numbering, b.floorList(), options, report, single.post()), kUploadDone);
    EXPECT_EQ(single.batchSizes(), std::vector<size_t>{15});
    const auto singles = CountingPost::records(single.bodies[0]);
    // Counts the records whose middle field, the panel count, is not 1; ungrouped records must
    // leave none.
    EXPECT_EQ(std::count_if(singles.begin(), singles.end(), [](const std::string& r) { return r.find("|1|") == std::string::npos; }), 0);
}

TEST_F(PlatformRequestsTest, UploadReachesThePlatformWithStoreysAroundGround)
{
    UploadBuilding b;
    // Counting up from -2 skips zero: the first floor layer takes storeys -2 and -1, and the next
    // one starts at 1, directly above ground.
    b.building.firstStorey = -2;
    b.floors.push_back(b.building.addFloor(2));
    b.floors.push_back(b.building.addFloor(1));
    auto first = b.addPanel(*b.floors[0], "5", 3.0f, 1.2f);
    b.addPanel(*b.floors[1], "7", 3.0f, 1.2f);
    char weight[32];
    // The weight depends on the panel's own calculation, so the expected text is derived from it,
    // scaled by 0.001 and written with three decimals like the other figures.
    std::snprintf(weight, sizeof weight, "%.3f", double(first->getWeight(false, false) * 0.001f));
    EXPECT_EQ(floorStoreys(*b.floors[0]), (std::vector<int32_t>{-2, -1}));
    EXPECT_EQ(floorStoreys(*b.floors[1]), (std::vector<int32_t>{1}));

    StubProcess stub("platform_stub.py", {"--requests", "1"});
    SpuUploadOptions options;
    options.url = platformUrl("http://127.0.0.1:" + stub.port(), kAddSpusPath, "T+k/1");
    options.projectId = "prj-77";
    options.building = "楼栋A";
    SpuUploadReport report;
    // No post function is passed, so the upload uses its default one and really goes to the stub
    // over HTTP.
    ASSERT_EQ(uploadSlabComponents(b.numbering, b.floorList(), options, report), kUploadDone);
    const auto posts = checkedPosts(stub, true);
    ASSERT_GE(posts.size(), 1u);
    // Three records, since panel 5 stands on two storeys and panel 7 on one. Each reads
    // code|count|start-end, so "-2--2" is the range from -2 to -2.
    EXPECT_EQ(posts[0], "/request/pro/Project/addSpus/ ticket=T%2Bk%2F1 accept=application/json "
                        "type=application/json project=prj-77 records=3 5|1|-2--2 5|1|-1--1 7|1|1-1");
    const std::vector<std::string> keys(posts.begin() + 1, posts.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"  height=60", "  length=3000", "  spuCode=5", "  spuCol4=",
                                              "  spuCol5=0.216", "  spuCol6=", "  spuGroupName=叠合板",
                                              "  volume=0.216", std::string("  weight=") + weight,
                                              "  width=1200", "  spuRequired.building=楼栋A",
                                              "  spuRequired.count=1", "  spuRequired.endFloor=-2",
                                              "  spuRequired.startFloor=-2", "  ticket-decoded=T+k/1"}));
}

// What reaches the platform stub, as Python's json reads it: 120 records in posts of 50, 50 and
// 20, exactly 100 in two posts, and a grouped record naming its panels by number.
TEST_F(PlatformRequestsTest, BatchesAndGroupedCodesAsThePlatformReadsThem)
{
    // Six posts in all: three for 120 panels, two for 100 and one for the grouped record.
    StubProcess stub("platform_stub.py", {"--requests", "6"});
    SpuUploadOptions options;
    options.url = platformUrl("http://127.0.0.1:" + stub.port(), kAddSpusPath, "T");
    options.projectId = "prj-77";
    SpuUploadReport report;
    for (const int panels : {120, 100}) {
        UploadBuilding b;
        b.floors.push_back(b.building.addFloor(1));
        for (int i = 0; i < panels; ++i)
            b.addPanel(*b.floors[0], std::to_string(i + 1), 2.0f + 0.01f * float(i), 1.0f);
        EXPECT_EQ(uploadSlabComponents(b.numbering, b.floorList(), options, report), kUploadDone) << panels;
    }
    UploadBuilding grouped;
    grouped.floors.push_back(grouped.building.addFloor(1));
    for (const char* name : {"5", "12", "5"})
        grouped.addPanel(*grouped.floors[0], name, 3.0f, 1.2f);
    options.grouped = true;
    EXPECT_EQ(uploadSlabComponents(grouped.numbering, grouped.floorList(), options, report), kUploadDone);
    // The stub is expected to end by itself after its sixth request; waiting for that makes sure
    // the record is complete before it is read.
    ASSERT_TRUE(stub.waitExit(10000));

    const auto posts = checkedPosts(stub);
    ASSERT_EQ(posts.size(), 6u) << testsupport::joinedLines(posts);
    const size_t sizes[] = {50, 50, 20, 50, 50, 1};
    // The space after the number belongs to the search text: without it "records=1" would also
    // match a post of 10 records.
    for (size_t i = 0; i < posts.size(); ++i)
        EXPECT_NE(posts[i].find(" project=prj-77 records=" + std::to_string(sizes[i]) + " "), std::string::npos)
            << posts[i];
    EXPECT_NE(posts[5].find(" records=1 5、5、12|3|"), std::string::npos) << posts[5];
}

TEST_F(PlatformRequestsTest, AFailedBatchStopsTheUploadAndSaysWhatWasTaken)
{
    UploadBuilding b;
    b.floors.push_back(b.building.addFloor(1));
    for (int i = 0; i < 120; ++i)
        b.addPanel(*b.floors[0], std::to_string(i + 1), 2.0f + 0.01f * float(i), 1.0f);
    // The second component post is made to fail. The stub would still take a third request, so a
    // batch sent after the failure would show in its record.
    StubProcess stub("platform_stub.py", {"--requests", "3", "--fail-spus", "2"});
    SpuUploadOptions options;
    options.url = platformUrl("http://127.0.0.1:" + stub.port(), kAddSpusPath, "T");
    SpuUploadReport report;
    EXPECT_EQ(uploadSlabComponents(b.numbering, b.floorList(), options, report), kUploadFailed);
    EXPECT_EQ(report.recordsAccepted, 50);
    // Batches are counted from 1. The first one's 50 records stay accepted, because the upload
    // stops at the failure without taking anything back.
    EXPECT_EQ(report.failedBatch, 2);
    EXPECT_EQ(report.httpStatus, 500);
    EXPECT_EQ(uploadFailureText(report), "导出失败：第2批构件未被平台接收（HTTP 500），平台已接收50条构件记录");
    EXPECT_EQ(checkedPosts(stub).size(), 2u) << "no batch after the failed one";

    // No platform at all: the first batch fails on the connection.
    options.url = platformUrl("http://127.0.0.1:1", kAddSpusPath, "T");
    // The report still holds the previous run's 50 records and batch 2, so the upload has to reset
    // it before it starts.
    EXPECT_EQ(uploadSlabComponents(b.numbering, b.floorList(), options, report), kUploadFailed);
    EXPECT_EQ(report.recordsAccepted, 0);
    EXPECT_EQ(report.failedBatch, 1);
    EXPECT_EQ(report.postResult, kPostTransferFailed);
}

TEST_F(PlatformRequestsTest, ABatchRefusedByItsAnswersCodeOrUnansweredStopsTheUpload)
{
    UploadBuilding b;
    b.floors.push_back(b.building.addFloor(1));
    for (int i = 0; i < 3; ++i)
        b.addPanel(*b.floors[0], std::to_string(i + 1), 2.0f + 0.01f * float(i), 1.0f);
    // The stub answers with HTTP 200 but a code of 500 in the JSON. The batch counts as refused,
    // and the failure text names the platform's code instead of the HTTP status.
    StubProcess stub("platform_stub.py", {"--requests", "1", "--refuse-code", "500"});
    SpuUploadOptions options;
    options.url = platformUrl("http://127.0.0.1:" + stub.port(), kAddSpusPath, "T");
    SpuUploadReport report;
    EXPECT_EQ(uploadSlabComponents(b.numbering, b.floorList(), options, report), kUploadFailed);
    EXPECT_EQ(report.recordsAccepted, 0);
    EXPECT_EQ(report.httpStatus, 200);
    EXPECT_EQ(uploadFailureText(report), "导出失败：第1批构件未被平台接收（平台返回代码 500），平台已接收0条构件记录");

    // Returns a timeout without touching the reply or the status. The report is reused, so the
    // text must follow the new result and not the code 500 left from the refusal.
    const PlatformPost unanswered = [](const std::string&, const std::string&, std::string&, long*) {
        return int(kPostTimedOut);
    };
    EXPECT_EQ(uploadSlabComponents(b.numbering, b.floorList(), options, report, unanswered), kUploadFailed);
    EXPECT_EQ(uploadFailureText(report), "导出失败：第1批构件未被平台接收（平台无应答，已超时），平台已接收0条构件记录");
}

}  // namespace
}  // namespace zel
