// The test key pairs and keys written out for openssl, shared by the cipher and envelope tests.
#pragma once

#include <string>

#include "TestSupport.h"

namespace foundationtest {

// A key file of the test data.
inline std::string keyText(const char* name)
{
    return testsupport::readFileBytes(testsupport::dataDir() / "keys" / name);
}

// Bytes as unbroken lower-case hex, the way openssl takes keys and IVs on its command line.
inline std::string hexString(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

}  // namespace foundationtest
