// The small HTTP client of the production platform (JSON posted through libcurl), the reader that
// flattens a JSON answer into path keys, the narrow-text conversions of the platform requests and
// the 128-bit hash of the reverse-modelling matcher.
//
// Nothing here logs a body: request bodies carry tickets and account data.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace Json {
class Value;
}

namespace zel {

// postJson results.
enum PostJsonResult : int {
    kPostDone = 0,
    kPostOptionsFailed = 1,
    kPostMethodFailed = 2,
    kPostBodyFailed = 3,
    kPostTransferFailed = 4,  // connection, transport, answer too large, redirect elsewhere
    kPostInitFailed = 5,      // libcurl or one of its functions missing, or no easy handle
    kPostTimedOut = 6,        // the whole exchange took longer than its limit
    kPostCancelled = 7,       // the caller's cancel flag was set while it ran
};

// Wait limits of every transfer (tests shorten them).
struct HttpLimits {
    long connectTimeoutSeconds = 10;
    long lowSpeedLimitBytes = 1;  // a transfer slower than this ...
    long lowSpeedTimeSeconds = 60;  // ... for this long fails
    long totalTimeoutSeconds = 120;  // the whole exchange, redirects included
    long maxRedirects = 10;
    size_t maxAnswerBytes = size_t(64) << 20;
};
HttpLimits& httpLimits();

// libcurl's global initialisation and clean-up: once at start and once at exit. The library is
// loaded by the first of initHttpClient and postJson, not when the program starts; a clean-up
// before it was loaded does nothing.
void initHttpClient();
void shutDownHttpClient();
// Tests only: the file name the next posts load libcurl under (a missing one fails them with
// kPostInitFailed); empty goes back to the system's libcurl.
void setHttpLibraryForTesting(const std::string& fileName);

// Posts the body to the URL and appends the answer to response (never cleared first). An HTTP
// error status with an answer is not a failure here; the caller judges the answer (httpStatus,
// when given, receives the final response's status code, 0 when no response came). Redirects
// are followed only within the URL's own origin (scheme, host and port): the body carries the
// ticket and account data, so a redirect to anywhere else fails the post and nothing is sent
// there. The whole exchange is bounded by HttpLimits::totalTimeoutSeconds. A set cancel flag
// (when given; any thread may set it) ends the exchange within about a second with
// kPostCancelled.
int postJson(const std::string& url, const std::string& body, std::string& response, long* httpStatus = nullptr,
             const std::atomic<bool>* cancel = nullptr);

// libcurl's write callback: appends size x count bytes to the target text; 0 when the target is
// missing.
size_t appendResponse(const char* data, size_t size, size_t count, std::string* target);

// The program's narrow ("ANSI") text on this system is UTF-8: both conversions validate and copy
// the text up to its first zero byte, turning invalid bytes into U+FFFD.
std::string utf8ToAnsi(const std::string& text);
std::string ansiToUtf8(const std::string& text);
// True when the whole text is valid UTF-8: no zero byte, no broken, overlong or surrogate
// sequence (the conversions above would change it).
bool isValidUtf8(const std::string& text);

// A JSON answer as a map of path keys ("data0/code"): strings as they are, integers as decimal
// text, arrays by key + index, objects by key + "/" + member; reals, booleans and null leave no
// key; a key already there keeps its first value. Text that is not a JSON object gives an empty
// map; nothing throws.
// Keys never collide: a member name is written with '%', '/' and NUL percent-encoded and, when it
// ends in a digit, that digit too ("data0" as a member is "data%30", apart from "data"'s element
// 0); an array directly inside an array indexes its elements after a "/" ("grid1/0"). A string
// holding a NUL byte leaves no key (a cut identifier is never handed on).
std::map<std::string, std::string> parseJsonToMap(const std::string& text);
// The platform's own result in a flattened answer: true when it has no "code" or its code is 0 or
// 200 (success); a reply that is not JSON has no code.
bool platformReplySucceeded(const std::map<std::string, std::string>& map);
void flattenJson(const Json::Value& value, std::map<std::string, std::string>& map, const std::string& prefix);

// MurmurHash3 x64 128-bit with the matcher's seed 982448743 (and with any seed).
inline constexpr uint32_t kParameterHashSeed = 982448743u;
void murmurHash3x64_128(const void* data, size_t length, uint64_t out[2]);
void murmurHash3x64_128Seeded(const void* data, size_t length, uint32_t seed, uint64_t out[2]);

}  // namespace zel
