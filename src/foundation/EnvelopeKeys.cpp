// Where the envelope key pair lives: two PEM files in the folder "keys" below the start folder.
// The pair belongs to the installation, not to the program, so nothing here holds a key. Key
// material is never logged.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <botan/auto_rng.h>
#include <botan/data_src.h>
#include <botan/dl_algo.h>
#include <botan/dl_group.h>
#include <botan/elgamal.h>
#include <botan/pkcs8.h>
#include <botan/numthry.h>
#include <botan/x509_key.h>

#include "foundation/ProjectEnvelope.h"
#include "foundation/StartupFolder.h"

namespace zel {

namespace {

namespace fs = std::filesystem;

constexpr const char* kKeyFolder = "keys";
constexpr const char* kPrivateKeyFile = "envelope.key";
constexpr const char* kPublicKeyFile = "envelope.pub";
// A PEM key of the 2048-bit group takes about 1 KiB; anything far larger is not a key file.
constexpr off_t kMaxKeyFileSize = 64 * 1024;

enum class ReadResult { Missing, Read, Unreadable };

ReadResult readKeyFile(const fs::path& file, std::string& out)
{
    out.clear();
    std::error_code ec;
    const auto st = fs::status(file, ec);
    if (st.type() == fs::file_type::not_found)
        return ReadResult::Missing;
    if (ec || st.type() != fs::file_type::regular)
        return ReadResult::Unreadable;

    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ReadResult::Unreadable;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 || info.st_size > kMaxKeyFileSize) {
        ::close(fd);
        return ReadResult::Unreadable;
    }
    // Read to the end rather than by the size seen above, but never past the bound.
    char buffer[4096];
    bool failed = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
        if (out.size() > static_cast<size_t>(kMaxKeyFileSize)) {
            failed = true;
            break;
        }
    }
    ::close(fd);
    if (failed || out.empty()) {
        out.clear();
        return ReadResult::Unreadable;
    }
    return ReadResult::Read;
}

bool writeAllText(int fd, const std::string& text)
{
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

void syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

enum class WriteResult { Written, Exists, Failed };

// Writes a temporary file in the same folder, checks every step, then moves it to its name
// without ever replacing an existing file: a key file, once there, is never overwritten.
WriteResult writeKeyFile(const fs::path& file, const std::string& text, mode_t mode)
{
    std::string temp = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return WriteResult::Failed;
    bool ok = ::fchmod(fd, mode) == 0 && writeAllText(fd, text) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(temp.c_str());
        return WriteResult::Failed;
    }

    int rc = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // File systems without the no-replace rename: a hard link fails just as well on an existing name.
        rc = ::link(temp.c_str(), file.c_str());
        if (rc == 0)
            ::unlink(temp.c_str());
    }
    if (rc != 0) {
        const bool exists = errno == EEXIST;
        ::unlink(temp.c_str());
        return exists ? WriteResult::Exists : WriteResult::Failed;
    }
    syncFolder(file.parent_path());
    return WriteResult::Written;
}

EnvelopeKeyPair readPair(const fs::path& privateFile, const fs::path& publicFile, std::string* problem)
{
    EnvelopeKeyPair pair;
    const ReadResult privateRead = readKeyFile(privateFile, pair.privateKeyPem);
    const ReadResult publicRead = readKeyFile(publicFile, pair.publicKeyPem);
    if (privateRead == ReadResult::Read && publicRead == ReadResult::Read) {
        if (publicKeyBelongsToPrivateKey(pair.privateKeyPem, pair.publicKeyPem))
            return pair;
        // Envelopes made with a stranger's public key would never open here again: keep opening,
        // refuse making.
        if (problem)
            *problem = "密钥文件不匹配：" + publicFile.string() + " 不是 " + privateFile.string() +
                       " 的公钥，无法保存项目。请恢复这两个文件中原来的一对密钥。";
        return {pair.privateKeyPem, {}};
    }
    // Without a private key the program must not make envelopes it cannot open again; without a
    // public key it can still open what was made before.
    if (privateRead == ReadResult::Read && publicRead == ReadResult::Missing)
        return {pair.privateKeyPem, {}};
    return {};
}

EnvelopeKeyPair createPair(const fs::path& folder, const fs::path& privateFile, const fs::path& publicFile,
                           std::string* problem)
{
    std::error_code ec;
    if (fs::create_directories(folder, ec))
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (!fs::is_directory(folder, ec))
        return {};

    EnvelopeKeyPair pair;
    try {
        Botan::AutoSeeded_RNG rng;
        const Botan::DL_Group group("modp/ietf/2048");
        const Botan::ElGamal_PrivateKey key(rng, group);
        pair.privateKeyPem = Botan::PKCS8::PEM_encode(key);
        pair.publicKeyPem = Botan::X509::PEM_encode(key);
    } catch (...) {
        return {};
    }

    switch (writeKeyFile(privateFile, pair.privateKeyPem, 0600)) {
    case WriteResult::Written:
        break;
    case WriteResult::Exists:
        // Another process created the pair meanwhile: use that one.
        return readPair(privateFile, publicFile, problem);
    case WriteResult::Failed:
        return {};
    }
    if (writeKeyFile(publicFile, pair.publicKeyPem, 0644) != WriteResult::Written) {
        // No envelope has been made with the new pair yet, so taking its private half back is
        // safe and lets the next start create a complete pair.
        ::unlink(privateFile.c_str());
        return {};
    }
    return pair;
}

std::mutex keysMutex;
// Every pair ever handed out stays alive, so references from envelopeKeys() never dangle when
// a test installs another pair.
std::deque<EnvelopeKeyPair> keptPairs;
const EnvelopeKeyPair* currentPair = nullptr;
std::string currentProblem;

}  // namespace

bool publicKeyBelongsToPrivateKey(const std::string& privateKeyPem, const std::string& publicKeyPem)
{
    if (privateKeyPem.empty() || publicKeyPem.empty())
        return false;
    try {
        Botan::DataSource_Memory privateSource(reinterpret_cast<const uint8_t*>(privateKeyPem.data()),
                                               privateKeyPem.size());
        Botan::DataSource_Memory publicSource(reinterpret_cast<const uint8_t*>(publicKeyPem.data()),
                                              publicKeyPem.size());
        const std::unique_ptr<Botan::Private_Key> privateKey = Botan::PKCS8::load_key(privateSource);
        const std::unique_ptr<Botan::Public_Key> publicKey(Botan::X509::load_key(publicSource));
        const auto* priv = dynamic_cast<const Botan::DL_Scheme_PrivateKey*>(privateKey.get());
        const auto* pub = dynamic_cast<const Botan::DL_Scheme_PublicKey*>(publicKey.get());
        if (!priv || !pub || privateKey->algo_name() != publicKey->algo_name())
            return false;
        const Botan::DL_Group& group = priv->get_domain();
        if (group.get_p() != pub->group_p() || group.get_g() != pub->group_g())
            return false;
        return Botan::power_mod(group.get_g(), priv->get_x(), group.get_p()) == pub->get_y();
    } catch (...) {
        return false;
    }
}

EnvelopeKeyPair loadEnvelopeKeys(const std::string& startFolder, std::string* problem)
{
    if (problem)
        problem->clear();
    const fs::path folder = fs::path(startFolder) / kKeyFolder;
    const fs::path privateFile = folder / kPrivateKeyFile;
    const fs::path publicFile = folder / kPublicKeyFile;

    std::error_code ec;
    const bool privateExists = fs::exists(fs::symlink_status(privateFile, ec));
    const bool publicExists = fs::exists(fs::symlink_status(publicFile, ec));
    if (!privateExists && !publicExists)
        return createPair(folder, privateFile, publicFile, problem);
    return readPair(privateFile, publicFile, problem);
}

const EnvelopeKeyPair& envelopeKeys()
{
    std::lock_guard lock(keysMutex);
    if (!currentPair) {
        if (startupFolder.empty())
            initStartupFolder();
        currentPair = &keptPairs.emplace_back(loadEnvelopeKeys(startupFolder, &currentProblem));
    }
    return *currentPair;
}

std::string envelopeKeysProblem()
{
    envelopeKeys();
    std::lock_guard lock(keysMutex);
    return currentProblem;
}

void setEnvelopeKeysForTesting(EnvelopeKeyPair keys)
{
    std::lock_guard lock(keysMutex);
    currentPair = &keptPairs.emplace_back(std::move(keys));
    currentProblem.clear();
}

void resetEnvelopeKeysForTesting()
{
    std::lock_guard lock(keysMutex);
    currentPair = nullptr;
    currentProblem.clear();
}

}  // namespace zel
