/*
 * Fetches an updater and a package, each with a detached signature, over one session, then checks
 * them and starts the updater. downloadUpdate fills an UpdateFiles with local paths, and
 * handOverUpdate takes that as its input. The hand-off checks both signatures, then opens the
 * package as an archive, and copies and starts the updater last, so a failed check ends it before
 * anything is copied. A refusal deletes the four files, while a failed copy or start leaves them
 * in place.
 */
#include "online/UpdateDownload.h"

#include <botan/ed25519.h>
#include <botan/hex.h>
#include <botan/pubkey.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "foundation/ArchiveWriter.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "online/session.h"
#include "os/MessageBox.h"
#include "os/Process.h"
#include "vorn/core/ArchiveManager.h"
#include "vorn/core/Exception.h"

namespace zel {

namespace fs = std::filesystem;

namespace {

void removeQuietly(const std::string& path)
{
    // The error code form of remove does not throw when the file is missing or locked. An empty
    // path, as left for a file that was not received, is skipped.
    std::error_code ec;
    if (!path.empty())
        fs::remove(path, ec);
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file succeeds with an empty vector; the signature length check of the caller then
    // rejects it.
    return !in.bad();
}

}  // namespace

const char* updatePackageName(UpdateTarget target)
{
    return target == UpdateTarget::Stable ? "static.update" : "request.update";
}

std::string updateFileRequest(const std::string& name)
{
    ArchiveWriter w;
    writeUserHeader(w);
    w.writeString(name);
    w.writeVarint(0);
    return w.takeBytes();
}

int downloadUpdate(boost::asio::io_context& context, const std::string& host, const std::string& port,
                   UpdateTarget target, const std::function<void(float)>& progress, UpdateFiles& files)
{
    // Reset first, so that after a failure the paths still set are those of this call alone.
    files = {};
    // Part files of an earlier broken download are started afresh.
    const std::string folder = defaultReceiveFolder();
    if (!folder.empty()) {
        std::error_code ec;
        // A folder that cannot be read sets ec and ends the loop at once. increment overwrites ec,
        // so one part file that cannot be removed does not stop the sweep.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (!it->is_directory(ec) && it->path().extension() == ".pie")
                fs::remove(it->path(), ec);
    }
    auto s = makeSession(context);
    s->connect(host, port);  // a missing connection shows as a failed request
    // The empty local path leaves the folder to the session, and the name passed last makes an
    // answer with another file name fail. path is set on success alone, so a missing file keeps
    // its empty path.
    const auto fetch = [&](const std::string& name, std::string& path,
                           const std::function<void(float)>& steps = {}) {
        const Reply reply = s->requestFile(updateFileRequest(name), "", steps, name);
        if (!reply.succeeded(kFileRequestMessage))
            return false;
        path = reply.body;
        return true;
    };
    const std::string package = updatePackageName(target);
    bool ok = fetch(kUpdaterFileName, files.updater) &&
              fetch(std::string(kUpdaterFileName) + kSignatureSuffix, files.updaterSignature);
    if (ok && progress)
        progress(0.01f);
    // step is the share gained since the last call, not the total so far: a chunk that brings a
    // quarter of the package reports 0.25 x 0.99 = 0.2475. With the 0.01 told before, a complete
    // package adds up to 1.
    ok = ok && fetch(package, files.package, [&](float step) {
             if (progress)
                 progress(step * 0.99f);
         });
    ok = ok && fetch(package + kSignatureSuffix, files.packageSignature);
    s->close();
    return ok ? 0 : -1;
}

bool verifyDetachedSignature(const std::string& file, const std::string& signatureFile,
                             const std::string& publicKeyHex, std::string* why)
{
    const auto fail = [why](const char* reason) {
        if (why)
            *why = reason;
        return false;
    };
    std::vector<uint8_t> key;
    try {
        // hex_decode throws on characters that are not hex. An empty text decodes to no bytes and
        // is caught by the size check below.
        key = Botan::hex_decode(publicKeyHex);
    } catch (const std::exception&) {
        return fail("the update public key is not hex");
    }
    if (key.size() != 32)
        return fail(publicKeyHex.empty() ? "no update public key is set" : "the update public key is not 32 bytes");
    std::vector<uint8_t> signature;
    if (!readWholeFile(signatureFile, signature))
        return fail("the signature is missing");
    if (signature.size() != 64)
        return fail("the signature is not an Ed25519 signature");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return fail("the file is missing");
    try {
        Botan::Ed25519_PublicKey publicKey(key);
        // "Pure" is Ed25519 over the message itself and not over a hash of it, so the signature
        // must have been made in the same form.
        Botan::PK_Verifier verifier(publicKey, "Pure");
        std::vector<char> buffer(1 << 16);
        // The last read is usually short and sets the fail state together with the end of file, so
        // gcount decides how much is fed, and bad() after the loop tells a real read error from
        // the end.
        while (in) {
            in.read(buffer.data(), std::streamsize(buffer.size()));
            if (in.gcount() > 0)
                verifier.update(reinterpret_cast<const uint8_t*>(buffer.data()), size_t(in.gcount()));
        }
        if (in.bad())
            return fail("the file cannot be read");
        if (!verifier.check_signature(signature))
            return fail("the signature does not match");
    } catch (const std::exception&) {
        return fail("the signature cannot be checked");
    }
    return true;
}

bool isZipArchive(const std::string& path)
{
    // Loading goes through the archive manager's singleton. A running one is used as it is;
    // without one, a temporary manager lives until the function returns.
    std::unique_ptr<VORN::ArchiveManager> own;
    if (!VORN::ArchiveManager::getSingletonPtr())
        own = std::make_unique<VORN::ArchiveManager>();
    VORN::ArchiveManager& archives = *VORN::ArchiveManager::getSingletonPtr();
    try {
        archives.load(path, "Zip");
        // The load served as a test, so the archive is given back at once.
        archives.unload(path);
        return true;
    } catch (const VORN::Exception&) {
        return false;
    }
}

std::string updaterArgument(const std::string& programPath, const std::string& packagePath)
{
    // Program /opt/a and package /tmp/p give "mainexe=/opt/a|&&|update_filepth=/tmp/p". The
    // program path is cut to its first 260 bytes, the package path goes in whole.
    return "mainexe=" + programPath.substr(0, 260) + "|&&|update_filepth=" + packagePath;
}

UpdateHandOffResult handOverUpdate(const UpdateFiles& files, const std::string& startFolder, std::string* why)
{
    std::error_code ec;
    // This way out deletes nothing and leaves why untouched, unlike the refusals below.
    if (files.package.empty() || !fs::exists(files.package, ec))
        return UpdateHandOffResult::NoPackage;
    // All four files go, whichever check failed, so another attempt needs a fresh download.
    const auto refuse = [&](const std::string& reason) {
        for (const std::string* path : {&files.updater, &files.updaterSignature, &files.package, &files.packageSignature})
            removeQuietly(*path);
        if (why)
            *why = reason;
        return UpdateHandOffResult::Refused;
    };
    const std::string key = getGlobalSettingValue(kUpdatePublicKeyKey);
    std::string reason;
    if (!verifyDetachedSignature(files.updater, files.updaterSignature, key, &reason))
        return refuse("updater: " + reason);
    if (!verifyDetachedSignature(files.package, files.packageSignature, key, &reason))
        return refuse("package: " + reason);
    if (!isZipArchive(files.package))
        return refuse("package: not a zip archive");

    const fs::path target = fs::path(startFolder) / kUpdaterFileName;
    // Removing first gives the copy a new file: Linux refuses to write into an executable that is
    // still running, and a symbolic link here would have the file it points to overwritten.
    fs::remove(target, ec);
    // A failed removal does not count yet; the copy decides.
    ec.clear();
    // Received files are created with mode 0600, so the copy needs its execute bits added (0755).
    // The comma expression sets them and then yields whether ec stayed clear; it is skipped when
    // the copy failed.
    const bool copied = fs::copy_file(files.updater, target, fs::copy_options::overwrite_existing, ec) &&
                        (fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                     fs::perms::others_read | fs::perms::others_exec,
                                         ec),
                         !ec);
    if (!copied) {
        os::showMessageBox({"无法读写程序安装目录，升级失败！", "错误", os::MessageBoxButtons::Ok, os::MessageBoxIcon::Error});
        if (why)
            *why = "the updater cannot be copied into " + startFolder;
        return UpdateHandOffResult::CopyFailed;
    }
    // The absolute path does not depend on the working directory, and the whole argument text is
    // passed as one element.
    if (!os::startDetached(fs::absolute(target).string(), {updaterArgument(os::executablePath(), files.package)})) {
        if (why)
            *why = "the updater cannot be started";
        return UpdateHandOffResult::CopyFailed;
    }
    return UpdateHandOffResult::Started;
}

}  // namespace zel
