// Drawings written by ezdxf (every version from R12 to R2018, text and binary, plain and code
// page 936 texts) read by our reader and compared field by field with what ezdxf itself reads
// from the same files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "MiniJson.h"
#include "RecordingReceiver.h"
#include "TestSupport.h"
#include "dxfrw/dxfRW.h"

namespace {

struct Fixture {
    std::string version;
    std::string form;
    std::string codepage;
};

std::string fixtureName(const Fixture& f) { return f.version + "_" + f.form + "_" + f.codepage; }

void PrintTo(const Fixture& f, std::ostream* os) { *os << fixtureName(f); }

// ezdxf writes every fixture once per test run into one folder.
class EzdxfFixtures {
public:
    static EzdxfFixtures& instance() {
        static EzdxfFixtures f;
        return f;
    }
    const std::filesystem::path& folder() const { return dir_.path(); }
    const std::string& failure() const { return failure_; }

private:
    EzdxfFixtures() {
        std::string out;
        const std::string script = std::string(KVTA_SOURCE_DIR) + "/tests/platform/dxfrw/ezdxf_fixture.py";
        if (testsupport::runProgram({testsupport::debianPython(), script, "all", dir_.str()}, &out) != 0)
            failure_ = "ezdxf could not write the fixtures: " + out;
    }
    testsupport::TempDir dir_;
    std::string failure_;
};

// Lists of records keyed by what identifies them, so that order does not decide the comparison.
minijson::Value keyed(const minijson::Value& list, const std::string& key) {
    minijson::Value v;
    v.kind = minijson::Value::Kind::Object;
    for (const auto& item : list.array) {
        const minijson::Value& k = item[key];
        v.object[k.kind == minijson::Value::Kind::String ? k.string : "?"] = item;
    }
    return v;
}

minijson::Value normalise(const minijson::Value& dump) {
    minijson::Value v = dump;
    v.object["layers"] = keyed(dump["layers"], "name");
    v.object["ltypes"] = keyed(dump["ltypes"], "name");
    v.object["styles"] = keyed(dump["styles"], "name");
    v.object["dimstyles"] = keyed(dump["dimstyles"], "name");
    v.object["blocks"] = keyed(dump["blocks"], "name");
    v.object["entities"] = keyed(dump["entities"], "handle");
    if (dump.has("mlinestyles")) v.object["mlinestyles"] = keyed(dump["mlinestyles"], "name");
    return v;
}

class EzdxfReadTest : public ::testing::TestWithParam<Fixture> {};

TEST_P(EzdxfReadTest, RecordsMatchWhatEzdxfReads) {
    auto& fixtures = EzdxfFixtures::instance();
    ASSERT_TRUE(fixtures.failure().empty()) << fixtures.failure();
    const auto base = fixtures.folder() / fixtureName(GetParam());

    RecordingReceiver ours;
    dxfRW reader((base.string() + ".dxf").c_str());
    ASSERT_TRUE(reader.read(&ours, false)) << reader.lastError();

    const minijson::Value theirs = minijson::parse(testsupport::readFileBytes(base.string() + ".json"));
    std::vector<std::string> diffs;
    minijson::compare(normalise(ours.toJson()), normalise(theirs), fixtureName(GetParam()), 1e-9, &diffs);
    std::ostringstream all;
    for (const auto& d : diffs) all << d << "\n";
    EXPECT_TRUE(diffs.empty()) << all.str();

    // The fixtures hold every kind of their version; none may be lost on the way.
    EXPECT_EQ(ours.entities.size(), theirs["entities"].array.size());
    EXPECT_EQ(ours.headers, 1);
}

std::vector<Fixture> allFixtures() {
    std::vector<Fixture> out;
    for (const char* v : {"R12", "R2000", "R2004", "R2007", "R2010", "R2013", "R2018"})
        for (const char* form : {"text", "binary"}) {
            out.push_back({v, form, "plain"});
            if (std::string(v) == "R12" || std::string(v) == "R2000") out.push_back({v, form, "gbk"});
        }
    return out;
}

INSTANTIATE_TEST_SUITE_P(AllVersions, EzdxfReadTest, ::testing::ValuesIn(allFixtures()),
                         [](const ::testing::TestParamInfo<Fixture>& p) { return fixtureName(p.param); });

}  // namespace
