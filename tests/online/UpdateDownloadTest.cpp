// The update download against the loopback session stub, the detached Ed25519 signatures (made and
// checked by openssl, the independent side) and the hand-off to the updater.
#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "StubProcess.h"
#include "TestSupport.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "online/UpdateDownload.h"
#include "online/session.h"
#include "os/MessageBox.h"
#include "os/Process.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using onlinetest::StubProcess;

const std::string kUpdateStubPass = "Shared-pass-phrase-of-33-chars!!x";

class UpdateDownloadTest : public ::testing::Test {
public:
    void SetUp() override
    {
        globalSettings["SessionPassPhrase"] = kUpdateStubPass;
        setCurrentUserName("tester");
        setAccountPassword("Secret-Pw-7731");
        sessionLimits().readMs = 5000;
        sessionLimits().connectMs = 5000;
        sessionLimits().retryPauseMs = 10;
        if (const char* cache = std::getenv("XDG_CACHE_HOME"))
            savedCache = cache;
        // A cache folder with a blank in its path: the package path keeps it in one argument.
        cache = dir.path() / "user cache";
        fs::create_directories(cache);
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        served = dir.path() / "served";
        fs::create_directories(served);
        key = dir.path() / "key.pem";
        ASSERT_EQ(testsupport::runProgram({"/usr/bin/openssl", "genpkey", "-algorithm", "ed25519", "-out", key.string()}), 0);
        std::string der;
        ASSERT_EQ(testsupport::runProgram({"/usr/bin/openssl", "pkey", "-in", key.string(), "-pubout", "-outform", "DER"}, &der),
                  0);
        ASSERT_GE(der.size(), 32u);
        publicKeyHex = onlinetest::plainHex(der.substr(der.size() - 32));
        globalSettings[kUpdatePublicKeyKey] = publicKeyHex;
        // The updater records its arguments one a line beside itself.
        serve(kUpdaterFileName, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/updater-args.txt\"\n");
        servePackage("request.update");
        startFolder = dir.path() / "start";
        fs::create_directories(startFolder);
        os::setMessageBoxBackend(&boxes);
    }
    void TearDown() override
    {
        os::setMessageBoxBackend(nullptr);
        sessionLimits() = SessionLimits{};
        globalSettings.erase("SessionPassPhrase");
        globalSettings.erase(kUpdatePublicKeyKey);
        resetAccountRecord();
        if (savedCache.empty())
            ::unsetenv("XDG_CACHE_HOME");
        else
            ::setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
    }

    void sign(const fs::path& file, const fs::path& signature)
    {
        ASSERT_EQ(testsupport::runProgram({"/usr/bin/openssl", "pkeyutl", "-sign", "-inkey", key.string(), "-rawin",
                                           "-in", file.string(), "-out", signature.string()}),
                  0);
    }
    void serve(const std::string& name, const std::string& bytes, bool signed_ = true)
    {
        testsupport::writeFileBytes(served / name, bytes);
        if (signed_)
            sign(served / name, served / (name + kSignatureSuffix));
    }
    void servePackage(const std::string& name)
    {
        const fs::path content = dir.path() / "content.txt";
        testsupport::writeFileBytes(content, std::string(40000, 'p'));
        ASSERT_EQ(testsupport::runProgram({"/usr/bin/python3", "-c",
                                           "import sys, zipfile\n"
                                           "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                           "    z.write(sys.argv[2], 'content.txt')\n",
                                           (served / name).string(), content.string()}),
                  0);
        sign(served / name, served / (name + kSignatureSuffix));
    }

    int download(UpdateTarget target, UpdateFiles& files, std::vector<std::string> extra = {}, float* progressSum = nullptr)
    {
        std::vector<std::string> args{"--files", served.string(), "--chunk", "10000", "--connections", "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        StubProcess server("session_stub.py", args, {{"STUB_PASS", kUpdateStubPass}});
        EXPECT_TRUE(server.started());
        float sum = 0;
        const int result =
            downloadUpdate(context, "127.0.0.1", server.port(), target, [&](float step) { sum += step; }, files);
        if (progressSum)
            *progressSum = sum;
        return result;
    }

    // The lines the started updater wrote (waits for it a bounded time).
    std::vector<std::string> updaterArguments()
    {
        const fs::path file = startFolder / "updater-args.txt";
        for (int i = 0; i < 500 && !fs::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::vector<std::string> lines;
        std::string all = testsupport::readFileBytes(file);
        size_t at = 0;
        while (at < all.size()) {
            const size_t end = all.find('\n', at);
            lines.push_back(all.substr(at, end - at));
            at = end == std::string::npos ? all.size() : end + 1;
        }
        return lines;
    }

    testsupport::TempDir dir;
    boost::asio::io_context context;
    fs::path cache, served, key, startFolder;
    std::string publicKeyHex, savedCache;
    os::ScriptedMessageBoxes boxes;
};

TEST_F(UpdateDownloadTest, ASignedUpdateIsHandedToTheUpdaterWithOneArgument)
{
    // A part file of an earlier broken download goes first; an old updater is replaced.
    const fs::path folder = cache / "kvta" / "tempFiles";
    fs::create_directories(folder);
    testsupport::writeFileBytes(folder / "request.update.pie", "stale");
    testsupport::writeFileBytes(startFolder / kUpdaterFileName, "old updater");
    UpdateFiles files;
    float sum = 0;
    ASSERT_EQ(download(UpdateTarget::Newest, files, {}, &sum), 0);
    EXPECT_FALSE(fs::exists(folder / "request.update.pie"));
    EXPECT_EQ(files.package, (folder / "request.update").string());
    EXPECT_NEAR(sum, 1.0f, 1e-4f);
    // openssl agrees with the signatures the hand-off accepts.
    EXPECT_EQ(testsupport::runProgram({"/usr/bin/openssl", "pkeyutl", "-verify", "-inkey", key.string(), "-rawin", "-in",
                                       files.package, "-sigfile", files.packageSignature}),
              0);
    EXPECT_TRUE(verifyDetachedSignature(files.package, files.packageSignature, publicKeyHex));
    EXPECT_EQ(testsupport::runProgram({"/usr/bin/unzip", "-tq", files.package}), 0);

    std::string why;
    ASSERT_EQ(handOverUpdate(files, startFolder.string(), &why), UpdateHandOffResult::Started) << why;
    EXPECT_NE(testsupport::readFileBytes(startFolder / kUpdaterFileName), "old updater");
    const std::vector<std::string> args = updaterArguments();
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0], updaterArgument(os::executablePath(), files.package));
    EXPECT_NE(args[0].find("|&&|update_filepth=" + files.package), std::string::npos);
    EXPECT_NE(args[0].find("user cache"), std::string::npos);
    EXPECT_TRUE(boxes.asked.empty());
}

TEST_F(UpdateDownloadTest, TheStableTargetAsksForTheStablePackage)
{
    servePackage("static.update");
    UpdateFiles files;
    ASSERT_EQ(download(UpdateTarget::Stable, files), 0);
    EXPECT_EQ(fs::path(files.package).filename(), "static.update");
}

TEST_F(UpdateDownloadTest, ChecksThatFailRemoveTheFilesAndKeepTheProgramRunning)
{
    struct Case {
        const char* what;
        std::function<void(UpdateDownloadTest&)> arrange;
        const char* reason;
    };
    const Case cases[] = {
        {"no key set", [](UpdateDownloadTest& t) { globalSettings.erase(kUpdatePublicKeyKey); }, "no update public key"},
        {"another key", [](UpdateDownloadTest& t) { globalSettings[kUpdatePublicKeyKey] = std::string(64, 'a'); },
         "does not match"},
        {"updater signed for other bytes",
         [](UpdateDownloadTest& t) {
             testsupport::writeFileBytes(t.dir.path() / "other", "other bytes");
             t.sign(t.dir.path() / "other", t.served / (std::string(kUpdaterFileName) + kSignatureSuffix));
         },
         "updater: the signature does not match"},
        {"package not a zip archive", [](UpdateDownloadTest& t) { t.serve("request.update", "no zip at all"); },
         "not a zip archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.arrange(*this);
        UpdateFiles files;
        ASSERT_EQ(download(UpdateTarget::Newest, files), 0);
        std::string why;
        EXPECT_EQ(handOverUpdate(files, startFolder.string(), &why), UpdateHandOffResult::Refused);
        EXPECT_NE(why.find(c.reason), std::string::npos) << "[" << why << "]";
        EXPECT_FALSE(fs::exists(files.package));
        EXPECT_FALSE(fs::exists(files.updater));
        EXPECT_FALSE(fs::exists(startFolder / kUpdaterFileName));
        TearDown();
    }
}

TEST_F(UpdateDownloadTest, AMissingSignatureOrRefusedFileFailsTheDownload)
{
    fs::remove(served / ("request.update" + std::string(kSignatureSuffix)));
    UpdateFiles files;
    EXPECT_EQ(download(UpdateTarget::Newest, files), -1);
    EXPECT_TRUE(files.packageSignature.empty());
    UpdateFiles refused;
    EXPECT_EQ(download(UpdateTarget::Newest, refused, {"--fault", "refuse-file"}), -1);
    EXPECT_TRUE(refused.updater.empty());
    // Nothing at the package path: nothing happens.
    EXPECT_EQ(handOverUpdate(refused, startFolder.string()), UpdateHandOffResult::NoPackage);
}

TEST_F(UpdateDownloadTest, AFileSentUnderAnotherNameThanAskedForIsNeverStored)
{
    // The receive folder holds the user's settings copy: a server must not replace it, nor store
    // the four files under one name, by naming its chunks as it likes.
    const fs::path folder = cache / "kvta" / "tempFiles";
    fs::create_directories(folder);
    testsupport::writeFileBytes(folder / "config.info", "the user's own");
    for (const char* name : {"config.info", "request.update"}) {
        SCOPED_TRACE(name);
        UpdateFiles files;
        EXPECT_EQ(download(UpdateTarget::Newest, files, {"--fault", "hostile-name", "--hostile-name", name}), -1);
        EXPECT_TRUE(files.updater.empty());
        EXPECT_EQ(testsupport::readFileBytes(folder / "config.info"), "the user's own");
        EXPECT_FALSE(fs::exists(folder / "request.update"));
    }
    // Asked and sent under the same names, the four files come as before.
    UpdateFiles files;
    EXPECT_EQ(download(UpdateTarget::Newest, files), 0);
    EXPECT_EQ(fs::path(files.package).filename(), "request.update");
    EXPECT_EQ(fs::path(files.updaterSignature).filename(), std::string(kUpdaterFileName) + kSignatureSuffix);
}

TEST_F(UpdateDownloadTest, AnUnwritableStartFolderIsReportedAndTheProgramGoesOn)
{
    UpdateFiles files;
    ASSERT_EQ(download(UpdateTarget::Newest, files), 0);
    // A start "folder" that is a file: the updater cannot be put there.
    const fs::path notAFolder = dir.path() / "start-file";
    testsupport::writeFileBytes(notAFolder, "x");
    EXPECT_EQ(handOverUpdate(files, notAFolder.string()), UpdateHandOffResult::CopyFailed);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "无法读写程序安装目录，升级失败！");
    EXPECT_EQ(boxes.asked[0].caption, "错误");
}

TEST(UpdateSignature, MalformedKeysAndSignaturesAreRefused)
{
    testsupport::TempDir dir;
    testsupport::writeFileBytes(dir.path() / "f", "bytes");
    testsupport::writeFileBytes(dir.path() / "short.sig", std::string(10, 's'));
    testsupport::writeFileBytes(dir.path() / "zero.sig", std::string(64, '\0'));
    const std::string f = (dir.path() / "f").string();
    std::string why;
    EXPECT_FALSE(verifyDetachedSignature(f, (dir.path() / "zero.sig").string(), "zz", &why));
    EXPECT_EQ(why, "the update public key is not hex");
    EXPECT_FALSE(verifyDetachedSignature(f, (dir.path() / "zero.sig").string(), "abcd", &why));
    EXPECT_FALSE(verifyDetachedSignature(f, (dir.path() / "short.sig").string(), std::string(64, '1'), &why));
    EXPECT_EQ(why, "the signature is not an Ed25519 signature");
    EXPECT_FALSE(verifyDetachedSignature(f, (dir.path() / "none.sig").string(), std::string(64, '1'), &why));
    EXPECT_EQ(why, "the signature is missing");
    EXPECT_FALSE(verifyDetachedSignature(f, (dir.path() / "zero.sig").string(), std::string(64, '1'), &why));
}

}  // namespace
}  // namespace zel
