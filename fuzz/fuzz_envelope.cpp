// Project-data envelopes from outside: whatever the bytes, opening gives the content or the
// empty result and never crashes. With the test key pair installed (when the source folder is
// known) inputs that carry a well-formed key blob also reach the public-key and AES layers.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "foundation/ProjectEnvelope.h"

#ifdef KVTA_SOURCE_DIR
namespace {

std::string readText(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace
#endif

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Never let the fuzzer fall back to the installation's key files.
    zel::EnvelopeKeyPair keys;
#ifdef KVTA_SOURCE_DIR
    const std::string folder = std::string(KVTA_SOURCE_DIR) + "/tests/data/keys/";
    keys.privateKeyPem = readText(folder + "envelope-test.key");
    keys.publicKeyPem = readText(folder + "envelope-test.pub");
#endif
    zel::setEnvelopeKeysForTesting(std::move(keys));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const zel::SharedBytes content = zel::openProjectEnvelope(data, size);
    // Touch the result so a wrong length shows up under the sanitizers.
    volatile uint8_t sink = 0;
    if (!content.empty())
        sink = content.data[content.length - 1];
    (void)sink;
    return 0;
}
