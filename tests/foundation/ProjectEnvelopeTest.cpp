/*
 * Drives project envelopes end to end: content is encrypted under a content key, that key under a
 * public key, and both travel behind a version number in one archive stream which the private key
 * opens again. Many tests split an envelope with parse(), alter one part and rebuild it with
 * assemble(), so that a refusal can be blamed on that part. Refusal shows as empty bytes. The key
 * pair in use is state shared by the whole process, so the fixtures reset it after each test. The
 * later tests cover how the pair is created, read and matched as two files below a start folder.
 */
#include <climits>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "KeyFiles.h"
#include "TestSupport.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/ProjectEnvelope.h"
#include "foundation/StartupFolder.h"

using namespace zel;
using foundationtest::hexString;
using foundationtest::keyText;
using testsupport::dataDir;
using testsupport::readFileBytes;
using testsupport::runProgram;
using testsupport::TempDir;
using testsupport::writeFileBytes;

namespace fs = std::filesystem;

namespace {

EnvelopeKeyPair testPair()
{
    // The private key comes first, the public key second; swapped texts would still compile, as
    // both are plain strings.
    return {keyText("envelope-test.key"), keyText("envelope-test.pub")};
}

EnvelopeKeyPair otherPair()
{
    return {keyText("envelope-other.key"), keyText("envelope-other.pub")};
}

// Repeatable content: 5, 18, 31 and so on. Because 13 is odd, all 256 byte values occur before the
// pattern repeats; the first 0 is at index 39 (39 * 13 + 5 = 512), so longer contents also show
// that nothing stops at a NUL.
std::string envelopePatternBytes(size_t n)
{
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<char>((i * 13 + 5) & 0xFF);
    return out;
}

// Gives an empty string when no envelope could be made, so callers check for that before they take
// the result apart.
std::string make(const std::string& content)
{
    return makeProjectEnvelope(content.data(), content.size()).str();
}

SharedBytes openEnvelope(const std::string& envelope)
{
    return openProjectEnvelope(envelope.data(), envelope.size());
}

// The flag and wholeStream start at the opposite of what a good envelope yields, so a value that
// was never read cannot pass for a right one.
struct EnvelopeParts {
    bool flag = true;
    int32_t version = 0;
    std::string keyBlob;
    std::string cipherText;
    bool wholeStream = false;
};

// Reads the fields in the order assemble() writes them. It uses EXPECT, since gtest's ASSERT
// macros need a function that returns void; a broken envelope therefore still returns, with its
// later parts unreliable.
EnvelopeParts parse(const std::string& envelope)
{
    EnvelopeParts parts;
    Loader loader(envelope);
    parts.flag = loader.streamFormatFlag();
    EXPECT_TRUE(loader.readInt(parts.version));
    EXPECT_TRUE(loader.readString(parts.keyBlob));
    EXPECT_TRUE(loader.readString(parts.cipherText));
    parts.wholeStream = loader.atEnd();
    return parts;
}

// The inverse of parse(), except for the flag, which the writer puts in front by itself. Version,
// key blob and cipher text need not belong together, which lets a test combine parts freely.
std::string assemble(int64_t version, const std::string& keyBlob, const std::string& cipherText)
{
    ArchiveWriter writer;
    writer.writeVarint(version);
    writer.writeString(keyBlob);
    writer.writeString(cipherText);
    return writer.bytes();
}

std::string fromHex(const std::string& hex)
{
    std::string out;
    // Takes two digits per byte, so "0a41" gives 0x0A and 0x41; an odd last digit is dropped, and
    // a pair that does not start as a number makes stoi throw.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

class ProjectEnvelope : public testing::Test {
protected:
    // Some tests switch pairs halfway; setting the pair before each test and resetting it
    // afterwards keeps them independent of the order they run in.
    void SetUp() override { setEnvelopeKeysForTesting(testPair()); }
    void TearDown() override { resetEnvelopeKeysForTesting(); }
};

TEST_F(ProjectEnvelope, RoundTripsContentOfAnySize)
{
    // 15 and 16 lie on either side of an AES block boundary, where the padding changes from one
    // byte to a whole block.
    for (size_t n : {size_t{1}, size_t{15}, size_t{16}, size_t{1000}, size_t{200000}}) {
        const std::string content = envelopePatternBytes(n);
        const std::string envelope = make(content);
        ASSERT_FALSE(envelope.empty()) << n;

        const EnvelopeParts parts = parse(envelope);
        EXPECT_FALSE(parts.flag);
        EXPECT_EQ(parts.version, 2600);
        // An ElGamal cipher text is two numbers of the group's size, here 2 * 256 bytes for 2048
        // bits, however long the content is.
        EXPECT_EQ(parts.keyBlob.size(), 512u);
        // The padding adds 1 to 16 bytes and is never left out: 15 bytes become 16, 16 become 32,
        // and 200000, a multiple of 16, become 200016.
        EXPECT_EQ(parts.cipherText.size(), (n / 16 + 1) * 16);
        EXPECT_TRUE(parts.wholeStream);

        EXPECT_EQ(openEnvelope(envelope).str(), content) << n;
    }
}

TEST_F(ProjectEnvelope, OpensWithIndependentTools)
{
    // Python's integers undo the ElGamal key blob, openssl the AES-256 layer: the envelope
    // needs nothing of this program to be opened.
    const std::string content = "model archive bytes \x01\x02\x03 " + envelopePatternBytes(777);
    const std::string envelope = make(content);
    ASSERT_FALSE(envelope.empty());
    TempDir dir;
    writeFileBytes(dir.path() / "project.env", envelope);

    std::string lines;
    // The script prints two lines of hex: the decrypted content key, then the cipher text it took
    // from the envelope.
    ASSERT_EQ(runProgram({testsupport::debianPython(), (dataDir() / "keys" / "elgamal_open.py").string(),
                          (dir.path() / "project.env").string(), (dataDir() / "keys" / "envelope-test.key").string()},
                         &lines),
              0);
    const size_t newline = lines.find('\n');
    ASSERT_NE(newline, std::string::npos);
    const std::string contentKey = fromHex(lines.substr(0, newline));
    // If no newline ends the second line, the count becomes huge and substr simply stops at the
    // end of the text.
    const std::string cipherText = fromHex(lines.substr(newline + 1, lines.find('\n', newline + 1) - newline - 1));
    ASSERT_EQ(contentKey.size(), 128u);
    // The content key is 128 bytes of seven bits each; keys built by hand in the tests below keep
    // to that range.
    for (unsigned char c : contentKey)
        EXPECT_LT(c, 128u);

    std::string key, iv;
    // The AES key is the SHA-256 of the content key, all 32 bytes of it.
    ASSERT_EQ(runProgram({"openssl", "dgst", "-sha256", "-binary"}, &key, contentKey), 0);
    // The IV comes from the same content key with the character '0' (not a zero byte) in front,
    // and uses just the first 16 of the 32 hash bytes. It needs no field of its own in the
    // envelope.
    ASSERT_EQ(runProgram({"openssl", "dgst", "-sha256", "-binary"}, &iv, "0" + contentKey), 0);
    std::string plain;
    ASSERT_EQ(runProgram({"openssl", "enc", "-d", "-aes-256-cbc", "-K", hexString(key), "-iv",
                          hexString(iv.substr(0, 16))},
                         &plain, cipherText),
              0);
    EXPECT_EQ(plain, content);
}

TEST_F(ProjectEnvelope, TwoEnvelopesOfTheSameContentDiffer)
{
    const std::string content = envelopePatternBytes(64);
    const EnvelopeParts a = parse(make(content));
    const EnvelopeParts b = parse(make(content));
    EXPECT_NE(a.keyBlob, b.keyBlob);
    // ElGamal is randomised, so the key blobs would differ even for a repeated content key.
    // Differing cipher texts show that the content key itself is new each time, as the AES key and
    // the IV both follow from it.
    EXPECT_NE(a.cipherText, b.cipherText);
}

TEST_F(ProjectEnvelope, AnyVersionValueOpens)
{
    const std::string content = envelopePatternBytes(50);
    const EnvelopeParts parts = parse(make(content));
    // The version is carried but does not decide whether an envelope opens. The values include
    // negative ones, both ends of int32_t and 516, the version a model archive has in the same
    // place.
    for (int64_t version : {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{516}, int64_t{INT32_MAX}, int64_t{INT32_MIN}})
        EXPECT_EQ(openEnvelope(assemble(version, parts.keyBlob, parts.cipherText)).str(), content) << version;
}

TEST_F(ProjectEnvelope, CutEnvelopeGivesEmpty)
{
    const std::string envelope = make(envelopePatternBytes(300));
    ASSERT_FALSE(envelope.empty());
    // 300 bytes are padded to (300 / 16 + 1) * 16 = 304, and the cipher text comes last, so this
    // is the index of its first byte.
    const size_t cipherStart = envelope.size() - 304;
    // The cuts fall in the head, in the key blob, just before and just after the start of the
    // cipher text, and near its end. Cutting exactly 16 bytes leaves 288, still whole blocks, so a
    // test for a multiple of 16 would not notice it.
    for (size_t keep : {size_t{1}, size_t{2}, size_t{3}, size_t{100}, cipherStart - 1, cipherStart + 1,
                        envelope.size() - 17, envelope.size() - 16, envelope.size() - 1}) {
        const SharedBytes out = openEnvelope(envelope.substr(0, keep));
        EXPECT_TRUE(out.empty()) << keep;
        EXPECT_EQ(out.length, 0u) << keep;
    }
}

TEST_F(ProjectEnvelope, EnvelopeOfAnotherPairGivesEmpty)
{
    const std::string content = envelopePatternBytes(80);
    setEnvelopeKeysForTesting(otherPair());
    const std::string foreign = make(content);
    // Shows that the envelope is good under its own pair, so the empty result below can only come
    // from the change of keys.
    ASSERT_EQ(openEnvelope(foreign).str(), content);

    setEnvelopeKeysForTesting(testPair());
    EXPECT_TRUE(openEnvelope(foreign).empty());
}

TEST_F(ProjectEnvelope, ModelArchiveIsNotAnEnvelope)
{
    // A model archive: format flag, archive version 516, work phase, then its records.
    struct Case {
        // The third value stands where an envelope has the length of its key blob: 2 would take a
        // short string, 0 an empty one, and 5000 reaches past the roughly 600 bytes of the
        // archive.
        const char* name;
        int32_t thirdValue;
    };
    for (const Case& c : {Case{"small", 2}, Case{"empty string", 0}, Case{"beyond the end", 5000}}) {
        ArchiveWriter archive;
        archive.writeInt(kArchiveVersion);
        archive.writeInt(c.thirdValue);
        archive.writeString("ProjectHead");
        archive.writeFloat(3.5f);
        archive.writeString(envelopePatternBytes(600));
        // An archive starts just as an envelope does, with flag byte 00 and then a number (516 is
        // 84 08), so these bytes alone cannot tell the two apart.
        ASSERT_EQ(testsupport::toHex(archive.bytes().substr(0, 3)), "00 84 08");
        EXPECT_TRUE(openEnvelope(archive.bytes()).empty()) << c.name;
    }
}

TEST_F(ProjectEnvelope, ChangedOrGarbageBytesGiveEmpty)
{
    const std::string content = envelopePatternBytes(100);
    const EnvelopeParts parts = parse(make(content));

    std::string blob = parts.keyBlob;
    // One flipped bit in the key blob is enough to lose the content key, though the blob keeps its
    // length and the cipher text is untouched.
    blob[10] = static_cast<char>(blob[10] ^ 0x40);
    EXPECT_TRUE(openEnvelope(assemble(2600, blob, parts.cipherText)).empty());
    // Half a key blob, one of the two ElGamal numbers, and then a cipher text shorter than one AES
    // block.
    EXPECT_TRUE(openEnvelope(assemble(2600, parts.keyBlob.substr(0, 256), parts.cipherText)).empty());
    EXPECT_TRUE(openEnvelope(assemble(2600, parts.keyBlob, parts.cipherText.substr(0, 15))).empty());
    std::string cipher = parts.cipherText;
    cipher.back() = static_cast<char>(cipher.back() ^ 0x01);
    // Asks only that the old content does not come back; the next test asks for an empty result.
    EXPECT_NE(openEnvelope(assemble(2600, parts.keyBlob, cipher)).str(), content);

    // A null pointer must be refused even though the length given with it is not 0.
    EXPECT_TRUE(openProjectEnvelope(nullptr, 100).empty());
    EXPECT_TRUE(openEnvelope("").empty());
    EXPECT_TRUE(openEnvelope(std::string(1000, '\0')).empty());
    EXPECT_TRUE(openEnvelope(std::string(1000, '\xFF')).empty());
    EXPECT_TRUE(openEnvelope(envelopePatternBytes(1000)).empty());
}

TEST_F(ProjectEnvelope, AnyChangedBitOfTheCipherTextIsFoundWhileOtherWritersKeysStillOpen)
{
    // AES/CBC alone lets a flipped bit through as changed content (only the last block's padding
    // is checked); the check carried in the content key finds it in every block.
    const std::string content = envelopePatternBytes(1000);
    const EnvelopeParts parts = parse(make(content));
    // The parts put back unchanged still open, so the failures in the loop come from the flipped
    // bits and not from the rebuilding.
    ASSERT_EQ(openEnvelope(assemble(2600, parts.keyBlob, parts.cipherText)).str(), content);
    // 1000 bytes make 63 blocks, and each gets a turn. In CBC a flipped bit garbles its own block
    // and flips one bit in the next, so early blocks leave the padding at the end intact.
    for (size_t block = 0; block < parts.cipherText.size() / 16; ++block) {
        std::string cipher = parts.cipherText;
        // Byte and bit move along with the block, so that not just one position is tried: block 3
        // changes byte 48 + 21 % 16 = 53, bit 3.
        const size_t at = block * 16 + (block * 7) % 16;
        cipher[at] = static_cast<char>(cipher[at] ^ (1 << (block % 8)));
        EXPECT_TRUE(openEnvelope(assemble(2600, parts.keyBlob, cipher)).empty()) << "block " << block;
    }

    // A key of another writer (no check in it) opens as before, and cannot be checked.
    std::string key(128, '\0');
    // Gives 11, 48, 85, 122, 31 and so on. As 37 is odd, the 128 bytes are the values 0 to 127
    // once each, all within the seven bits of a content key.
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<char>((i * 37 + 11) % 128);
    const SharedBytes blob = encryptWithPublicKey(key, testPair().publicKeyPem);
    // The last argument chooses the direction: true encrypts, false decrypts.
    const SharedBytes cipher = transformAes256Cbc(content.data(), content.size(), key, true);
    EXPECT_EQ(openEnvelope(assemble(2600, blob.str(), cipher.str())).str(), content);
}

TEST_F(ProjectEnvelope, ContentKeyWithZeroBytesWorks)
{
    // Keys are passed with their length, so a 0 anywhere must not shorten them.
    const std::string content = envelopePatternBytes(200);
    const std::string pub = testPair().publicKeyPem;
    std::string base(128, '\0');
    // Runs from 1 to 127 and ends with 1 again, so the base key has no 0 and each key made from it
    // has exactly the one set below.
    for (size_t i = 0; i < base.size(); ++i)
        base[i] = static_cast<char>(1 + i % 127);

    std::vector<std::string> keys;
    // First, second, middle and last byte: a key cut at its 0 would keep 0, 1, 64 or 127 of its
    // 128 bytes.
    for (size_t zeroAt : {size_t{0}, size_t{1}, size_t{64}, size_t{127}}) {
        std::string key = base;
        key[zeroAt] = '\0';
        keys.push_back(key);
    }
    keys.push_back(std::string(128, '\0'));

    for (const std::string& key : keys) {
        const SharedBytes blob = encryptWithPublicKey(key, pub);
        const SharedBytes cipher = transformAes256Cbc(content.data(), content.size(), key, true);
        ASSERT_FALSE(blob.empty());
        ASSERT_FALSE(cipher.empty());
        EXPECT_EQ(openEnvelope(assemble(2600, blob.str(), cipher.str())).str(), content);

        // The key cut at its first 0 does not open the same cipher text.
        const std::string cut = key.substr(0, key.find('\0'));
        // The counter-check: if the cut key opened the text as well, the success above would not
        // prove that the full length was used.
        EXPECT_NE(transformAes256Cbc(cipher.data.get(), cipher.length, cut, false).str(), content);
    }
}

TEST_F(ProjectEnvelope, WithoutKeysNothingIsMadeOrOpened)
{
    const std::string content = envelopePatternBytes(40);
    const std::string envelope = make(content);
    ASSERT_FALSE(envelope.empty());

    setEnvelopeKeysForTesting({});
    EXPECT_TRUE(make(content).empty());
    EXPECT_TRUE(openEnvelope(envelope).empty());

    // The two halves work separately: making needs the public key, opening just the private one.
    setEnvelopeKeysForTesting({testPair().privateKeyPem, ""});
    EXPECT_TRUE(make(content).empty());
    EXPECT_EQ(openEnvelope(envelope).str(), content);

    setEnvelopeKeysForTesting(testPair());
    EXPECT_TRUE(makeProjectEnvelope(nullptr, 10).empty());
    // Empty content gives no envelope either, so for envelopes made here an empty result on
    // opening means failure and never stored emptiness.
    EXPECT_TRUE(make("").empty());
}

// --- the key files of the installation ----------------------------------------------------------

std::set<std::string> filesIn(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code ec;
    // With the error code, a folder that is missing or cannot be read gives an empty set instead
    // of an exception; the set also makes the listing order irrelevant.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.insert(entry.path().filename().string());
    return names;
}

// The INTEGER lines of openssl's parse of a PKCS#8 ElGamal key: version, p, g and q.
std::vector<std::string> groupIntegers(const fs::path& keyFile)
{
    std::string text;
    EXPECT_EQ(runProgram({"openssl", "asn1parse", "-in", keyFile.string()}, &text), 0);
    std::vector<std::string> out;
    size_t pos = 0;
    // Each entry starts at the match, which leaves out the offsets and lengths openssl prints
    // before it. The private number lies inside an OCTET STRING and is not listed, so two keys of
    // one group give equal lists.
    while ((pos = text.find("prim: INTEGER", pos)) != std::string::npos) {
        const size_t end = text.find('\n', pos);
        out.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

// Sets no pair, so that the tests work with what the files hold. Each test gets a start folder of
// its own; keys() only names the folder below it and creates nothing.
class EnvelopeKeyFiles : public testing::Test {
protected:
    void TearDown() override { resetEnvelopeKeysForTesting(); }
    TempDir start;
    fs::path keys() const { return start.path() / "keys"; }
};

TEST_F(EnvelopeKeyFiles, FreshInstallationCreatesThePair)
{
    // Even with a permissive umask the private key is the owner's alone.
    const mode_t oldMask = ::umask(0);
    // The umask belongs to the whole process, so it is cleared for this one call and put back
    // before the first check can leave the test.
    const EnvelopeKeyPair pair = loadEnvelopeKeys(start.str());
    ::umask(oldMask);

    ASSERT_FALSE(pair.privateKeyPem.empty());
    ASSERT_FALSE(pair.publicKeyPem.empty());
    // Comparing the whole set also shows that no temporary file stays behind.
    EXPECT_EQ(filesIn(keys()), (std::set<std::string>{"envelope.key", "envelope.pub"}));
    EXPECT_EQ(readFileBytes(keys() / "envelope.key"), pair.privateKeyPem);
    EXPECT_EQ(readFileBytes(keys() / "envelope.pub"), pair.publicKeyPem);

    struct stat st {};
    ASSERT_EQ(::stat((keys() / "envelope.key").c_str(), &st), 0);
    // With the umask at 0 nothing is masked away, so 0600 has to come from the code that writes
    // the key.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // botan derives the same public key from the private file, and the group is the one the
    // botan tool names "modp/ietf/2048".
    std::string derived;
    ASSERT_EQ(runProgram({"botan", "pkcs8", "--pub-out", (keys() / "envelope.key").string()}, &derived), 0);
    EXPECT_EQ(derived, pair.publicKeyPem);
    const auto ours = groupIntegers(keys() / "envelope.key");
    // Two empty lists would be equal too; the count makes sure that openssl's output was really
    // understood.
    EXPECT_EQ(ours.size(), 4u);
    EXPECT_EQ(ours, groupIntegers(dataDir() / "keys" / "envelope-test.key"));

    setEnvelopeKeysForTesting(pair);
    const std::string content = envelopePatternBytes(321);
    EXPECT_EQ(openEnvelope(make(content)).str(), content);
}

TEST_F(EnvelopeKeyFiles, LaterCallsReuseTheFiles)
{
    resetEnvelopeKeysForTesting();
    const std::string savedStart = startupFolder;
    setStartupFolderForTesting(start.str());
    const EnvelopeKeyPair first = envelopeKeys();
    ASSERT_FALSE(first.privateKeyPem.empty());
    const std::string envelope = make("content");

    // Without this reset the second call could answer with the pair still held from the first, and
    // the files would go untested.
    resetEnvelopeKeysForTesting();
    const EnvelopeKeyPair second = envelopeKeys();
    setStartupFolderForTesting(savedStart);

    EXPECT_EQ(second.privateKeyPem, first.privateKeyPem);
    EXPECT_EQ(second.publicKeyPem, first.publicKeyPem);
    EXPECT_EQ(openEnvelope(envelope).str(), "content");
    EXPECT_EQ(filesIn(keys()), (std::set<std::string>{"envelope.key", "envelope.pub"}));

    const EnvelopeKeyPair third = loadEnvelopeKeys(start.str());
    EXPECT_EQ(third.privateKeyPem, first.privateKeyPem);
}

// What lies at a key's path before loading. Huge is the right key followed by 100000 newlines, so
// its size alone is wrong.
enum class KeyFile { Missing, Key, Folder, Empty, Huge, OtherKey };

struct PresentCase {
    const char* name;
    KeyFile privateFile;
    KeyFile publicFile;
    // Both flags say whether the test pair's own key is returned. For a private file of kind
    // OtherKey the test expects that other key instead.
    bool expectPrivate;
    bool expectPublic;
};

// gtest finds this through the argument's namespace and shows the case name in failures; otherwise
// it would print the struct as raw bytes.
void PrintTo(const PresentCase& c, std::ostream* os)
{
    *os << c.name;
}

// The caller passes the key that fits the path; OtherKey ignores it and picks the half by the
// file's extension.
void place(const fs::path& file, KeyFile kind, const std::string& key)
{
    switch (kind) {
    case KeyFile::Missing:
        break;
    case KeyFile::Key:
        writeFileBytes(file, key);
        break;
    case KeyFile::Folder:
        fs::create_directory(file);
        break;
    case KeyFile::Empty:
        writeFileBytes(file, "");
        break;
    case KeyFile::Huge:
        writeFileBytes(file, key + std::string(100000, '\n'));
        break;
    case KeyFile::OtherKey:
        // The same kind of key, copied from another installation.
        writeFileBytes(file, file.extension() == ".pub" ? otherPair().publicKeyPem : otherPair().privateKeyPem);
        break;
    }
}

class EnvelopeKeyFilesPresent : public EnvelopeKeyFiles, public testing::WithParamInterface<PresentCase> {};

TEST_P(EnvelopeKeyFilesPresent, ReadsWithoutCreatingOrChangingAnything)
{
    const PresentCase& c = GetParam();
    const EnvelopeKeyPair test = testPair();
    fs::create_directory(keys());
    place(keys() / "envelope.key", c.privateFile, test.privateKeyPem);
    place(keys() / "envelope.pub", c.publicFile, test.publicKeyPem);
    const auto before = filesIn(keys());
    const std::string privateBefore = readFileBytes(keys() / "envelope.key");
    const std::string publicBefore = readFileBytes(keys() / "envelope.pub");

    // Starts non-empty on purpose: loading without a mismatch must clear the text, not just leave
    // it alone.
    std::string problem = "left over";
    const EnvelopeKeyPair pair = loadEnvelopeKeys(start.str(), &problem);
    EXPECT_EQ(pair.privateKeyPem, c.privateFile == KeyFile::OtherKey ? otherPair().privateKeyPem
                                  : c.expectPrivate                  ? test.privateKeyPem
                                                                     : "");
    EXPECT_EQ(pair.publicKeyPem, c.expectPublic ? test.publicKeyPem : "");
    // Only a mismatch is reported. Empty, huge or missing files and folders also cost keys, but
    // leave the problem text empty.
    const bool mismatch = c.privateFile == KeyFile::OtherKey || c.publicFile == KeyFile::OtherKey;
    if (mismatch) {
        // The user is told which two files do not belong together.
        EXPECT_NE(problem.find("密钥文件不匹配"), std::string::npos) << problem;
        EXPECT_NE(problem.find((keys() / "envelope.key").string()), std::string::npos) << problem;
        EXPECT_NE(problem.find((keys() / "envelope.pub").string()), std::string::npos) << problem;
    } else {
        EXPECT_EQ(problem, "");
    }
    // The names reveal a file added or removed, the bytes below one rewritten in place.
    EXPECT_EQ(filesIn(keys()), before);
    EXPECT_EQ(readFileBytes(keys() / "envelope.key"), privateBefore);
    EXPECT_EQ(readFileBytes(keys() / "envelope.pub"), publicBefore);
}

// A missing public file and an unusable one are treated differently: if it is missing, the private
// key is still returned, but if it is empty or a folder, both come back empty. Both files missing
// is no case here, because then a new pair is created. The case names become part of the test
// names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnvelopeKeyFilesPresent,
    testing::Values(PresentCase{"both", KeyFile::Key, KeyFile::Key, true, true},
                    // Old projects still open; new ones are not made.
                    PresentCase{"privateOnly", KeyFile::Key, KeyFile::Missing, true, false},
                    // Envelopes made now could never be opened here.
                    PresentCase{"publicOnly", KeyFile::Missing, KeyFile::Key, false, false},
                    PresentCase{"privateIsFolder", KeyFile::Folder, KeyFile::Key, false, false},
                    PresentCase{"publicIsFolder", KeyFile::Key, KeyFile::Folder, false, false},
                    PresentCase{"privateEmpty", KeyFile::Empty, KeyFile::Key, false, false},
                    PresentCase{"publicEmpty", KeyFile::Key, KeyFile::Empty, false, false},
                    PresentCase{"privateHuge", KeyFile::Huge, KeyFile::Key, false, false},
                    // Keys of two different pairs: old projects open, nothing is made that could
                    // not be opened again.
                    PresentCase{"publicOfAnotherPair", KeyFile::Key, KeyFile::OtherKey, true, false},
                    PresentCase{"privateOfAnotherPair", KeyFile::OtherKey, KeyFile::Key, true, false}),
    [](const testing::TestParamInfo<PresentCase>& param) { return std::string(param.param.name); });

TEST(EnvelopeKeyPairCheck, ThePublicKeyMustBeThePrivateKeysOwn)
{
    const EnvelopeKeyPair test = testPair(), other = otherPair();
    EXPECT_TRUE(publicKeyBelongsToPrivateKey(test.privateKeyPem, test.publicKeyPem));
    EXPECT_TRUE(publicKeyBelongsToPrivateKey(other.privateKeyPem, other.publicKeyPem));
    // Each text is a good key by itself, so reading them without error is not enough; the two must
    // be compared.
    EXPECT_FALSE(publicKeyBelongsToPrivateKey(test.privateKeyPem, other.publicKeyPem));
    EXPECT_FALSE(publicKeyBelongsToPrivateKey(other.privateKeyPem, test.publicKeyPem));
    // Swapped, empty or broken texts are no pair either.
    EXPECT_FALSE(publicKeyBelongsToPrivateKey(test.publicKeyPem, test.privateKeyPem));
    EXPECT_FALSE(publicKeyBelongsToPrivateKey("", test.publicKeyPem));
    EXPECT_FALSE(publicKeyBelongsToPrivateKey(test.privateKeyPem, "-----BEGIN PUBLIC KEY-----\nAAAA\n"));
}

TEST_F(EnvelopeKeyFiles, StartFolderThatCannotHoldKeysGivesEmpty)
{
    // A file where the keys folder should be.
    writeFileBytes(keys(), "not a folder");
    // The folder cannot be created because a file has its name. The load must then give no keys at
    // all, rather than a pair that was never saved, and must leave that file as it was.
    const EnvelopeKeyPair pair = loadEnvelopeKeys(start.str());
    EXPECT_TRUE(pair.privateKeyPem.empty());
    EXPECT_TRUE(pair.publicKeyPem.empty());
    EXPECT_EQ(readFileBytes(keys()), "not a folder");
}

}  // namespace
