/*
 * Compares the AES-CBC helpers with the openssl command line tool, with two fixed cipher texts and
 * with edge inputs, then exercises public key encryption with key pairs loaded as text. In the
 * cross checks, derive lets openssl compute key and vector from the pass phrase for opensslEnc,
 * while transform hands the bare pass phrase to the helpers, so key rule and cipher are tested
 * together. Refused input is expected to come back as an empty SharedBytes. The cross checks need
 * an openssl program that can be started by name.
 */
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KeyFiles.h"
#include "TestSupport.h"
#include "foundation/Ciphers.h"

using namespace zel;
using foundationtest::hexString;
using foundationtest::keyText;
using testsupport::runProgram;

namespace {

// Byte i is (i * 7 + 3) mod 256: 3, 10, 17 and so on. As 7 is odd, no value repeats within 256
// bytes. BrokenCipherTextGivesEmpty relies on the value at index 31.
std::string cipherPatternBytes(size_t n)
{
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return out;
}

// openssl computes the digests, so the key rule is checked by a tool other than ours.
std::string opensslDigest(const std::string& algorithm, const std::string& text)
{
    std::string out;
    // The -binary switch yields raw digest bytes, which derive can cut by length. ASSERT needs a
    // void function, hence EXPECT.
    EXPECT_EQ(runProgram({"openssl", "dgst", "-" + algorithm, "-binary"}, &out, text), 0);
    return out;
}

enum class Aes { Cbc128, Cbc256 };

struct KeyAndVector {
    std::string keyHex;
    std::string ivHex;
};

// The key is the digest of the pass phrase, whose size fits the cipher: 16 bytes of MD5 for
// AES-128, 32 bytes of SHA-256 for AES-256. The vector is the digest of the pass phrase with the
// character 0 put in front, so "kvta" gets its vector from "0kvta". It is cut to the 16-byte AES
// block, which shortens only the SHA-256 result.
KeyAndVector derive(Aes aes, const std::string& passPhrase)
{
    const std::string digest = aes == Aes::Cbc128 ? "md5" : "sha256";
    const std::string key = opensslDigest(digest, passPhrase);
    const std::string iv = opensslDigest(digest, "0" + passPhrase).substr(0, 16);
    return {hexString(key), hexString(iv)};
}

// Runs openssl enc; the exit code tells whether it accepted the input.
int opensslEnc(Aes aes, const KeyAndVector& kv, bool decrypt, const std::string& input, std::string& output)
{
    // Given -K and -iv, openssl skips its own pass phrase derivation and writes no salt header, so
    // its output can be compared byte for byte with ours.
    std::vector<std::string> argv = {"openssl", "enc", aes == Aes::Cbc128 ? "-aes-128-cbc" : "-aes-256-cbc",
                                     "-K", kv.keyHex, "-iv", kv.ivHex};
    if (decrypt)
        argv.push_back("-d");
    return runProgram(argv, &output, input);
}

SharedBytes transform(Aes aes, const std::string& data, std::string_view passPhrase, bool encrypt)
{
    return aes == Aes::Cbc128 ? transformAes128Cbc(data.data(), data.size(), passPhrase, encrypt)
                              : transformAes256Cbc(data.data(), data.size(), passPhrase, encrypt);
}

void PrintTo(Aes aes, std::ostream* os)
{
    *os << (aes == Aes::Cbc128 ? "AES-128/CBC" : "AES-256/CBC");
}

struct CrossCase {
    Aes aes;
    std::string passPhrase;
    size_t length;
};

// Prints the length of the pass phrase instead of its text, since some cases hold zero or
// unprintable bytes.
void PrintTo(const CrossCase& c, std::ostream* os)
{
    PrintTo(c.aes, os);
    *os << ", " << c.passPhrase.size() << "-byte pass phrase, " << c.length << " bytes";
}

// Test name suffixes must be unique and may hold only letters, digits and underscores. The index
// runs through the whole case list, so the first AES-256 case is aes256_4.
std::string caseName(const testing::TestParamInfo<CrossCase>& info)
{
    return std::string(info.param.aes == Aes::Cbc128 ? "aes128" : "aes256") + "_" + std::to_string(info.index);
}

class AesAgainstOpenssl : public testing::TestWithParam<CrossCase> {};

// With key and vector fixed by the pass phrase, CBC is deterministic, so equal cipher text can be
// demanded besides the two crossed decryptions.
TEST_P(AesAgainstOpenssl, BothDirectionsAgree)
{
    const auto& c = GetParam();
    const std::string plain = cipherPatternBytes(c.length);
    const KeyAndVector kv = derive(c.aes, c.passPhrase);

    const SharedBytes ours = transform(c.aes, plain, c.passPhrase, true);
    ASSERT_FALSE(ours.empty());
    // PKCS#7 always adds 1 to 16 bytes.
    EXPECT_EQ(ours.length, (c.length / 16 + 1) * 16);

    std::string decrypted;
    ASSERT_EQ(opensslEnc(c.aes, kv, true, ours.str(), decrypted), 0);
    EXPECT_EQ(decrypted, plain);

    std::string theirs;
    ASSERT_EQ(opensslEnc(c.aes, kv, false, plain, theirs), 0);
    EXPECT_EQ(theirs, ours.str());
    const SharedBytes back = transform(c.aes, theirs, c.passPhrase, false);
    EXPECT_EQ(back.str(), plain);
}

// The lengths lie around the block limit: 1 and 15 pad within one block, 16 needs a whole block
// more, 17 and 33 spill over. Pass phrases with zero bytes need the explicit length, because a
// plain literal would end at the first zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, AesAgainstOpenssl,
    testing::Values(CrossCase{Aes::Cbc128, "kvta", 1}, CrossCase{Aes::Cbc128, "\xE9\xA1\xB9\xE7\x9B\xAE", 16},
                    CrossCase{Aes::Cbc128, std::string("a\0b", 3), 17},
                    CrossCase{Aes::Cbc128, std::string(200, 'x'), 1000}, CrossCase{Aes::Cbc256, "kvta", 15},
                    CrossCase{Aes::Cbc256, "\xE9\xA1\xB9\xE7\x9B\xAE", 16},
                    CrossCase{Aes::Cbc256, std::string("\0\x7F\0", 3), 33},
                    CrossCase{Aes::Cbc256, std::string(128, '\x01'), 4096}),
    caseName);

// A round trip alone would still pass if both directions changed together, so the bytes are
// pinned. The 12 plain bytes take 4 bytes of padding and fill one block of 16.
TEST(Ciphers, FixedCipherTextsStayReadable)
{
    // Made once with openssl enc under the pass phrase "kvta"; files and peers of other runs
    // depend on the key rule never changing.
    const std::string plain = "KVTA project";
    const std::string aes128 = testsupport::hexBytes("f0 cd 2f 47 02 2a 6d 50 e8 e4 12 d1 5d 25 fc b5");
    const std::string aes256 = testsupport::hexBytes("c2 ea 1f ed 43 87 5c cd dc 29 48 a9 c1 9d 10 21");
    EXPECT_EQ(transform(Aes::Cbc128, plain, "kvta", true).str(), aes128);
    EXPECT_EQ(transform(Aes::Cbc256, plain, "kvta", true).str(), aes256);
    EXPECT_EQ(transform(Aes::Cbc128, aes128, "kvta", false).str(), plain);
    EXPECT_EQ(transform(Aes::Cbc256, aes256, "kvta", false).str(), plain);
}

class AesEdges : public testing::TestWithParam<Aes> {};

TEST_P(AesEdges, NothingToDoGivesEmpty)
{
    const Aes aes = GetParam();
    const std::string data = "0123456789abcdef";
    for (bool encrypt : {true, false}) {
        EXPECT_TRUE(transform(aes, std::string(), "kvta", encrypt).empty());
        EXPECT_TRUE(transform(aes, data, "", encrypt).empty());
        // Called without transform, as data() of a string never yields null. The length of 16
        // claims bytes that are not there.
        const SharedBytes fromNull = aes == Aes::Cbc128 ? transformAes128Cbc(nullptr, 16, "kvta", encrypt)
                                                        : transformAes256Cbc(nullptr, 16, "kvta", encrypt);
        EXPECT_TRUE(fromNull.empty());
        EXPECT_EQ(fromNull.length, 0u);
    }
}

TEST_P(AesEdges, SixteenBytesBecomeThirtyTwoAndComeBack)
{
    const Aes aes = GetParam();
    const std::string plain = cipherPatternBytes(16);
    const SharedBytes sealed = transform(aes, plain, "pass", true);
    ASSERT_EQ(sealed.length, 32u);
    // A later call with the same pass phrase uses the same key and vector.
    EXPECT_EQ(transform(aes, plain, "pass", true).str(), sealed.str());
    EXPECT_EQ(transform(aes, sealed.str(), "pass", false).str(), plain);
}

TEST_P(AesEdges, BrokenCipherTextGivesEmpty)
{
    const Aes aes = GetParam();
    for (size_t n : {size_t{1}, size_t{15}, size_t{17}, size_t{31}})
        EXPECT_TRUE(transform(aes, cipherPatternBytes(n), "pass", false).empty()) << n;

    // Cut behind the second block, the text ends in content byte 0xDC instead of padding.
    const std::string plain = cipherPatternBytes(40);
    // 40 bytes seal to (40 / 16 + 1) * 16 = 48. CBC decrypts a block without the later ones, so
    // the first 32 bytes still open to plain bytes 0 to 31. The last of them is 31 * 7 + 3 = 220,
    // above the highest padding value of 16.
    std::string sealed = transform(aes, plain, "pass", true).str();
    ASSERT_EQ(sealed.size(), 48u);
    sealed.resize(32);
    EXPECT_TRUE(transform(aes, sealed, "pass", false).empty());
}

TEST_P(AesEdges, WrongPassPhraseNeverGivesThePlainText)
{
    const Aes aes = GetParam();
    const std::string plain = cipherPatternBytes(100);
    const std::string sealed = transform(aes, plain, "right", true).str();
    for (const char* wrong : {"wrong", "righ", "right ", "Right"}) {
        // A wrong key can by chance leave valid padding, such as a final 0x01, and then the result
        // is not empty. So only a difference from the plain text is demanded.
        const SharedBytes opened = transform(aes, sealed, wrong, false);
        EXPECT_NE(opened.str(), plain) << wrong;
    }
}

INSTANTIATE_TEST_SUITE_P(Both, AesEdges, testing::Values(Aes::Cbc128, Aes::Cbc256),
                         [](const testing::TestParamInfo<Aes>& param) {
                             return std::string(param.param == Aes::Cbc128 ? "aes128" : "aes256");
                         });

TEST(PublicKeyCiphers, RoundTripWithTheTestPair)
{
    const std::string priv = keyText("envelope-test.key");
    const std::string pub = keyText("envelope-test.pub");
    ASSERT_FALSE(priv.empty());
    ASSERT_FALSE(pub.empty());

    // The length 13 keeps the zero byte and the text behind it.
    const std::string secret = std::string("key\0with zero", 13);
    const SharedBytes first = encryptWithPublicKey(secret, pub);
    const SharedBytes second = encryptWithPublicKey(secret, pub);
    // Two group elements of 256 bytes each.
    ASSERT_EQ(first.length, 512u);
    EXPECT_NE(first.str(), second.str());
    EXPECT_EQ(decryptWithPrivateKey(first.view(), priv).str(), secret);
    EXPECT_EQ(decryptWithPrivateKey(second.view(), priv).str(), secret);
}

TEST(PublicKeyCiphers, FailuresGiveEmptyAndNeverRaise)
{
    const std::string priv = keyText("envelope-test.key");
    const std::string pub = keyText("envelope-test.pub");
    const std::string otherPriv = keyText("envelope-other.key");
    const std::string sealed = encryptWithPublicKey("secret", pub).str();
    ASSERT_EQ(sealed.size(), 512u);

    std::string flipped = sealed;
    // Offset 300 lies in the second 256-byte element, so the first one stays intact.
    flipped[300] = static_cast<char>(flipped[300] ^ 0x01);
    std::string cutPem = priv.substr(0, priv.size() / 2);

    struct Case {
        const char* name;
        std::string cipherText;
        std::string privateKeyPem;
    };
    const std::vector<Case> cases = {
        {"not a pem text", sealed, "hello"},
        {"a public key", sealed, pub},
        {"a cut private key", sealed, cutPem},
        {"no key", sealed, ""},
        {"another pair", sealed, otherPriv},
        {"changed cipher text", flipped, priv},
        {"cut cipher text", sealed.substr(0, 511), priv},
        {"zero cipher text", std::string(512, '\0'), priv},
        {"empty cipher text", "", priv},
        {"one byte", "x", priv},
    };
    for (const auto& c : cases) {
        SharedBytes out;
        EXPECT_NO_THROW(out = decryptWithPrivateKey(c.cipherText, c.privateKeyPem)) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
        EXPECT_EQ(out.length, 0u) << c.name;
    }

    EXPECT_TRUE(encryptWithPublicKey("secret", priv).empty());
    EXPECT_TRUE(encryptWithPublicKey("secret", "garbage").empty());
    EXPECT_TRUE(encryptWithPublicKey("", pub).empty());
    // More than one block of the 2048-bit group can carry.
    EXPECT_TRUE(encryptWithPublicKey(std::string(300, 'a'), pub).empty());
}

}  // namespace
