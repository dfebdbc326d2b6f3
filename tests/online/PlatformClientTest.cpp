// The production platform's HTTP client against the loopback platform stub
// (tests/online/platform_stub.py, on python's http.server), the answer flattening, the request
// object and the helpers beside them.
#include <gtest/gtest.h>

#include <json/value.h>

#include <chrono>
#include <random>

#include <murmurhash.h>

#include "StubProcess.h"
#include "TestSupport.h"
#include "online/HttpJsonClient.h"
#include "online/PlatformRequest.h"

namespace zel {
namespace {

using onlinetest::StubProcess;
using Map = std::map<std::string, std::string>;

// The path is joined directly after the port, so it has to begin with a slash; it may carry a
// query string as well.
std::string urlOf(const StubProcess& stub, const std::string& path) { return "http://127.0.0.1:" + stub.port() + path; }

TEST(PlatformClientTest, PostsJsonAndAppendsTheAnswer)
{
    // Three requests cover the good post, the one answered with an error and curl's own, which is
    // also the number of records checked at the end.
    StubProcess stub("platform_stub.py", {"--requests", "3"});
    ASSERT_TRUE(stub.started());
    const std::string body = "{\"keyword\" : \"楼\", \"type\" : \"\"}\n";
    std::string answer = "kept:";
    EXPECT_EQ(postJson(urlOf(stub, "/nested?ticket=T1"), body, answer), kPostDone);
    ASSERT_EQ(answer.rfind("kept:", 0), 0u);  // appended, never cleared
    // Skips the five characters of "kept:", which would otherwise stand in front of the JSON and
    // make it unreadable.
    const Map map = parseJsonToMap(answer.substr(5));
    EXPECT_EQ(map.at("data0/code"), "A1");
    EXPECT_EQ(map.at("data0/id"), "7");
    EXPECT_EQ(map.at("data1/code"), "B2");
    EXPECT_EQ(map.at("n/m"), "x");
    EXPECT_EQ(map.at("n/k/deep"), "y");

    // An HTTP error with an answer is no failure of the post; the caller judges the answer.
    std::string error;
    EXPECT_EQ(postJson(urlOf(stub, "/error500"), "{}", error), kPostDone);
    EXPECT_EQ(parseJsonToMap(error).at("code"), "500");

    // curl's own command line posts the same body once: the stub sees the same request.
    std::string curlOut;
    ASSERT_EQ(testsupport::runProgram({"curl", "-s", "--max-time", "10", "-H", "Accept:application/json", "-H",
                                       "Content-Type: application/json", "--data-binary", body,
                                       urlOf(stub, "/nested?ticket=T1")},
                                      &curlOut),
              0);
    const auto records = stub.records();
    ASSERT_EQ(records.size(), 3u);
    // Records 0 and 2 are the two posts to /nested, by postJson and by curl; record 1 is the post
    // to /error500 in between.
    for (size_t i : {size_t(0), size_t(2)}) {
        EXPECT_EQ(onlinetest::recordField(records[i], "path"), "/nested");
        EXPECT_EQ(onlinetest::recordField(records[i], "query"), "ticket=T1");
        EXPECT_EQ(onlinetest::recordField(records[i], "accept"), "application/json");
        EXPECT_EQ(onlinetest::recordField(records[i], "content-type"), "application/json");
    }
    // The bodies as the stub decoded them are the same for both clients.
    auto bodyOf = [](const std::string& line) { return line.substr(line.find("\"body\": ")); };
    // The comparison starts at the body field of each record line, so whatever is recorded ahead
    // of it may differ between the two clients.
    EXPECT_EQ(bodyOf(records[0]), bodyOf(records[2]));
}

TEST(PlatformClientTest, RedirectsAreFollowedWithinBounds)
{
    StubProcess stub("platform_stub.py", {"--requests", "2"});
    ASSERT_TRUE(stub.started());
    std::string answer;
    EXPECT_EQ(postJson(urlOf(stub, "/redirect"), "{}", answer), kPostDone);
    EXPECT_EQ(parseJsonToMap(answer).at("data0/code"), "A1");
    // The preset text shows that giving up on an endless redirect adds nothing to the caller's
    // string.
    std::string loop = "unchanged";
    EXPECT_EQ(postJson(urlOf(stub, "/redirect-loop"), "{}", loop), kPostTransferFailed);
    EXPECT_EQ(loop, "unchanged");
}

TEST(PlatformClientTest, RedirectsStayWithinTheOriginAndNothingGoesElsewhere)
{
    // Another port is another origin: the ticket and body must never reach it.
    StubProcess elsewhere("platform_stub.py", {"--requests", "1"});
    ASSERT_TRUE(elsewhere.started());
    // The other stub has to be running first, because its port becomes part of this one's redirect
    // target.
    StubProcess stub("platform_stub.py", {"--requests", "3", "--redirect-to", urlOf(elsewhere, "/nested?ticket=T9")});
    ASSERT_TRUE(stub.started());
    std::string answer = "unchanged";
    // Starts at -1 so that the 0 expected below can only have been written by postJson: a failed
    // exchange reports no HTTP status, not even that of the redirect answer.
    long status = -1;
    EXPECT_EQ(postJson(urlOf(stub, "/redirect-away?ticket=T9"), "{\"password\":\"p\"}", answer, &status),
              kPostTransferFailed);
    EXPECT_EQ(answer, "unchanged");
    EXPECT_EQ(status, 0);

    // Within the origin a 302 goes on as a GET, as libcurl's own following did.
    std::string same;
    EXPECT_EQ(postJson(urlOf(stub, "/redirect-same"), "{}", same, &status), kPostDone);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(parseJsonToMap(same).at("data0/code"), "A1");
    const auto records = stub.records();
    // One record for /redirect-away, one for /redirect-same and one for the request that followed
    // it, so the followed request is records[2].
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(onlinetest::recordField(records[2], "method"), "GET");
    EXPECT_EQ(onlinetest::recordField(records[2], "path"), "/nested");
    EXPECT_TRUE(elsewhere.records().empty()) << "a redirect reached another origin";
}

TEST(PlatformClientTest, AnAnswerTricklingForeverIsCutByTheWholeExchangesLimit)
{
    // Two bytes every 1.5 s pass the low-speed rule; only the bound on the whole exchange ends it.
    httpLimits().totalTimeoutSeconds = 2;
    StubProcess stub("platform_stub.py", {"--requests", "1"});
    ASSERT_TRUE(stub.started());
    const auto start = std::chrono::steady_clock::now();
    std::string answer = "as it was";
    EXPECT_EQ(postJson(urlOf(stub, "/drip"), "{}", answer), kPostTimedOut);
    EXPECT_EQ(answer, "as it was");
    // The ceiling lies far above the two-second limit, so a slow machine passes while a wait
    // without a bound does not.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // The limits are shared by all posts of the process, so the defaults are put back; otherwise
    // the two-second bound would carry over into later tests.
    httpLimits() = HttpLimits{};
}

TEST(PlatformClientTest, StalledAndAbsentPlatformsFailInBoundedTime)
{
    // libcurl averages the speed over a few seconds: a limit above the stub's trickle trips at once.
    httpLimits().lowSpeedTimeSeconds = 1;
    httpLimits().lowSpeedLimitBytes = 1000;
    {
        StubProcess stub("platform_stub.py", {"--requests", "2"});
        ASSERT_TRUE(stub.started());
        std::string late;
        EXPECT_EQ(postJson(urlOf(stub, "/delay"), "{}", late), kPostDone);  // slow but moving
        EXPECT_EQ(parseJsonToMap(late).at("late"), "yes");
        // The clock starts after the /delay post, so the time that slow success takes is not
        // counted against the six seconds.
        const auto start = std::chrono::steady_clock::now();
        std::string answer = "as it was";
        EXPECT_EQ(postJson(urlOf(stub, "/stall"), "{}", answer), kPostTimedOut);
        EXPECT_EQ(answer, "as it was");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    }
    std::string port;
    {
        // Asked for no requests and out of scope before the post, this stub only serves to obtain
        // a port number on which nothing should answer.
        StubProcess ended("platform_stub.py", {"--requests", "0"});
        port = ended.port();
    }
    std::string answer = "as it was";
    EXPECT_EQ(postJson("http://127.0.0.1:" + port + "/nested", "{}", answer), kPostTransferFailed);
    EXPECT_EQ(answer, "as it was");
    httpLimits() = HttpLimits{};
}

TEST(PlatformClientTest, AMissingLibcurlFailsThePostAsUninitialisedAndLeavesTheAnswer)
{
    // libcurl is loaded by the first post: missing, or without its functions, no post starts.
    for (const char* library : {"libcurl-kvta-missing.so.4", "libm.so.6"}) {
        // The two names cover the two ways loading can fail: the first file does not exist, while
        // the second is the C maths library, which loads but has no curl functions.
        setHttpLibraryForTesting(library);
        std::string answer = "as it was";
        long status = -1;
        // No stub runs at this point. The post has to fail before it connects, so the address is
        // never used, and the status must go from -1 to 0.
        EXPECT_EQ(postJson("http://127.0.0.1:9/nested", "{}", answer, &status), kPostInitFailed) << library;
        EXPECT_EQ(answer, "as it was") << library;
        EXPECT_EQ(status, 0) << library;
    }
    setHttpLibraryForTesting("");
    // The system's libcurl still posts afterwards.
    StubProcess stub("platform_stub.py", {"--requests", "1"});
    ASSERT_TRUE(stub.started());
    std::string answer;
    EXPECT_EQ(postJson(urlOf(stub, "/nested"), "{}", answer), kPostDone);
    EXPECT_EQ(parseJsonToMap(answer).at("data0/code"), "A1");
}

TEST(PlatformClientTest, AppendResponseNeedsATarget)
{
    std::string target = "a";
    // The arguments have the shape of a libcurl write callback: data, element size, count, target.
    // The result is the number of bytes taken, here 1 * 3 = 3. libcurl aborts a transfer when the
    // callback returns fewer bytes than it was given, which is what 0 for a null target leads to.
    EXPECT_EQ(appendResponse("bcd", 1, 3, &target), 3u);
    EXPECT_EQ(target, "abcd");
    EXPECT_EQ(appendResponse("bcd", 1, 3, nullptr), 0u);
}

// A key is the path of member names joined by slashes, with an array index attached to the name of
// its array: data[0].code gives data0/code. An array inside an array has no name of its own, so
// its index follows a slash and grid[0][1] gives grid0/1. Strings and integers become values;
// reals, booleans, nulls and empty arrays leave no key.
TEST(PlatformClientTest, AnswersFlattenIntoPathKeys)
{
    struct Case {
        const char* what;
        std::string json;
        Map expected;
    };
    // An element without a key still uses up its index: in list, 3.5 at index 2 is skipped and the
    // next element is list3. Escaping keeps member names from imitating paths: data0 becomes
    // data%30 (0x30 is the digit 0), a slash in a name becomes %2F and a percent sign %25, so
    // p%2Fq turns into p%252Fq.
    const Case cases[] = {
        {"the documented example", R"({"data":[{"code":"A1","id":7}]})", {{"data0/code", "A1"}, {"data0/id", "7"}}},
        {"two array objects and a nested one", R"({"data":[{"a":1},{"a":2}],"n":{"m":"x"}})",
         {{"data0/a", "1"}, {"data1/a", "2"}, {"n/m", "x"}}},
        {"only an empty array", R"({"only":[]})", {}},
        {"reals, booleans, null leave no key", R"({"r":1.5,"t":true,"f":false,"z":null,"s":"kept"})",
         {{"s", "kept"}}},
        {"integers beyond 32 bits and unsigned ones as decimal text",
         R"({"big":12345678901234,"neg":-9876543210,"u":18446744073709551615,"small":5})",
         {{"big", "12345678901234"}, {"neg", "-9876543210"}, {"u", "18446744073709551615"}, {"small", "5"}}},
        {"scalar arrays under key + index, nested ones after a slash",
         R"({"list":[1,"two",3.5,3],"grid":[[1,2],[3],4,5,6,7,8,9,10,11,12]})",
         {{"list0", "1"}, {"list1", "two"}, {"list3", "3"}, {"grid0/0", "1"}, {"grid0/1", "2"}, {"grid1/0", "3"},
          {"grid2", "4"}, {"grid3", "5"}, {"grid4", "6"}, {"grid5", "7"}, {"grid6", "8"}, {"grid7", "9"},
          {"grid8", "10"}, {"grid9", "11"}, {"grid10", "12"}}},
        {"a top-level array gives nothing", R"([{"a":"b"}])", {}},
        {"a top-level string gives nothing", R"("text")", {}},
        {"not JSON", "<html>", {}},
        {"empty text", "", {}},
        {"a member named like an element or a path is kept apart from them",
         R"({"data":[{"id":"real"}],"data0":{"id":"forged"},"a":{"b":"1"},"a/b":"2","p%2Fq":"3"})",
         {{"data0/id", "real"}, {"data%30/id", "forged"}, {"a/b", "1"}, {"a%2Fb", "2"}, {"p%252Fq", "3"}}},
        {"a text holding a NUL leaves no key", R"({"data":[{"id":"12\u00003","code":"A1"}]})",
         {{"data0/code", "A1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parseJsonToMap(c.json), c.expected);
    }
    // Deep nesting is refused by the reader's bound, not by a crash.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "{\"a\":";
    // The text is balanced, with 100000 opening and as many closing braces around a 1, so it is
    // the depth and not the syntax that makes the map empty.
    EXPECT_TRUE(parseJsonToMap(deep + "1" + std::string(100000, '}')).empty());
}

TEST(PlatformClientTest, NarrowTextIsValidatedUtf8)
{
    // Valid UTF-8 passes unchanged and each offending byte turns into one U+FFFD (EF BF BD): the
    // overlong C0 AF gives two, the surrogate ED A0 80 three. Text ends at the first NUL, and that
    // input needs its explicit length 9 because a plain literal would already stop there. Literals
    // are split after \xFF because a hex escape would also swallow the b of "byte".
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"楼板 A1", "楼板 A1"},
        {"𝄞 outside CP936 €", "𝄞 outside CP936 €"},
        {"bad\xFF" "byte", "bad\xEF\xBF\xBD" "byte"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"cut\xE6\xA5", "cut\xEF\xBF\xBD\xEF\xBF\xBD"},
        {std::string("stop\0here", 9), "stop"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(utf8ToAnsi(in), out);
        EXPECT_EQ(ansiToUtf8(in), out);
    }
}

TEST(PlatformClientTest, RequestObjectsWriteStyledJson)
{
    PlatformRequest lookup(2);
    lookup.applyPreset();
    lookup.values["keyword"] = "YB";
    // The empty type was never set here; it comes from the preset of request 2, as a member the
    // request sends even when it has no value.
    EXPECT_EQ(lookup.toStyledText(), "{\n   \"keyword\" : \"YB\",\n   \"type\" : \"\"\n}\n");
    lookup.values["keyword"] = utf8ToAnsi("预制楼板");
    const std::string text = lookup.toStyledText();

    PlatformRequest upload(1);
    upload.applyPreset();
    upload.values["projectId"] = "10086";
    // An empty list is left out altogether: the text below has no spuList member, not one holding
    // an empty array.
    upload.setList("spuList", {});
    EXPECT_EQ(upload.toStyledText(), "{\n   \"projectId\" : \"10086\"\n}\n");  // digits stay a string

    RequestNode spu;
    spu.values["code"] = "YB-1";
    spu.values["count"] = "2";
    // Replaces the empty list set before. The same node twice must give two entries, which Python
    // counts below.
    upload.setList("spuList", {spu, spu});
    const std::string full = upload.toStyledText();

    // Without a preset or values the request is written as JSON null, not as an empty object.
    EXPECT_EQ(PlatformRequest(1).toStyledText(), "null\n");
    PlatformRequest preset(2);
    preset.values["type"] = "x";
    // The defaults overwrite a value that is already set, so they belong before the caller's own
    // values.
    preset.setDefaults();
    EXPECT_EQ(preset.values["type"], "");

    // Python's json reads what we wrote.
    testsupport::TempDir dir;
    testsupport::writeFileBytes(dir.path() / "r.json", full);
    testsupport::writeFileBytes(dir.path() / "k.json", text);
    std::string keyword;
    // The snippet writes encoded bytes to stdout.buffer, so the Chinese text does not depend on
    // the output encoding Python picks from the locale.
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c",
                                       "import json,sys; d=json.load(open(sys.argv[1],encoding='utf-8'));"
                                       "sys.stdout.buffer.write((d['keyword']+'|'+d['type']).encode())",
                                       (dir.path() / "k.json").string()},
                                      &keyword),
              0);
    EXPECT_EQ(keyword, "预制楼板|");
    std::string out;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c",
                                       "import json,sys; d=json.load(open(sys.argv[1],encoding='utf-8'));"
                                       "print(d['projectId'], len(d['spuList']), d['spuList'][1]['code'],"
                                       " type(d['spuList'][0]['count']).__name__)",
                                       (dir.path() / "r.json").string()},
                                      &out),
              0);
    // The "str" at the end shows that the count "2" is sent as a JSON string, not as a number.
    EXPECT_EQ(out, "10086 2 YB-1 str\n");

    // A reply replaces the whole map: the stale entry has to go, and text that is not JSON leaves
    // the map empty instead of keeping the previous answer.
    Map reply{{"stale", "gone"}};
    readPlatformReply(reply, R"({"data":[{"code":"A1","name":"楼板","id":7}]})");
    EXPECT_EQ(reply, (Map{{"data0/code", "A1"}, {"data0/id", "7"}, {"data0/name", "楼板"}}));
    PlatformRequest::readReply(reply, "not json");
    EXPECT_TRUE(reply.empty());
    JsonRecord copy = spu;
    EXPECT_EQ(copy.toJson()["code"].asString(), "YB-1");
}

TEST(PlatformClientTest, MurmurHashMatchesTheReference)
{
    // SMHasher's verification: hashes of {}, {0}, {0,1}, ... with seeds 256 - i, hashed again.
    std::vector<uint8_t> key(256), hashes(256 * 16);
    for (int i = 0; i < 256; ++i) {
        key[i] = static_cast<uint8_t>(i);
        uint64_t out[2];
        // The seed falls as the key grows: the empty key is hashed with 256, the longest one, of
        // 255 bytes, with 1. Each 16-byte result goes to its own slot, so the final hash covers
        // 256 * 16 = 4096 bytes.
        murmurHash3x64_128Seeded(key.data(), static_cast<size_t>(i), 256u - static_cast<uint32_t>(i), out);
        std::memcpy(&hashes[i * 16], out, 16);
    }
    uint64_t final[2];
    murmurHash3x64_128Seeded(hashes.data(), hashes.size(), 0, final);
    EXPECT_EQ(static_cast<uint32_t>(final[0]), 0x6384BA69u);

    // The fixed seed makes the data the same in every run, so a failing length can be reproduced.
    std::mt19937 random(7);
    // The hash works in 16-byte blocks and then mixes in the rest, so the lengths lie on, just
    // below and just above multiples of 8 and 16, with the empty input as the extreme.
    for (size_t length : {0, 1, 7, 8, 9, 15, 16, 17, 31, 33, 100, 1000}) {
        std::string data(length, '\0');
        for (char& c : data)
            c = static_cast<char>(random());
        uint64_t ours[2], theirs[2];
        murmurHash3x64_128(data.data(), data.size(), ours);
        // The library gets kParameterHashSeed explicitly while our function takes no seed, so this
        // also pins the seed built into murmurHash3x64_128.
        lmmh_x64_128(data.data(), static_cast<unsigned>(data.size()), kParameterHashSeed, theirs);
        EXPECT_EQ(ours[0], theirs[0]) << length;
        EXPECT_EQ(ours[1], theirs[1]) << length;
    }
}

}  // namespace
}  // namespace zel
