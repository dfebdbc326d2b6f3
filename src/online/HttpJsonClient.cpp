#include "online/HttpJsonClient.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <curl/curl.h>
#include <json/reader.h>
#include <json/value.h>

#include "os/SharedLibrary.h"

namespace zel {

HttpLimits& httpLimits()
{
    static HttpLimits limits;
    return limits;
}

namespace {

// libcurl's functions, taken from the library when the first request (or initHttpClient) needs
// them: a program that never posts does not load libcurl (with the ~25 libraries it brings) when
// it starts. The members are not named after the functions: curl.h makes some of those names
// type-checking macros.
struct CurlFunctions {
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_global_cleanup) globalCleanup = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
};

// Nothing when the library or one of the functions is missing.
std::optional<CurlFunctions> loadCurlFunctions(const std::string& fileName)
{
    os::SharedLibrary library(fileName);
    CurlFunctions f;
    if (!library.isLoaded() || !library.bind("curl_global_init", f.globalInit) ||
        !library.bind("curl_global_cleanup", f.globalCleanup) || !library.bind("curl_easy_init", f.easyInit) ||
        !library.bind("curl_easy_setopt", f.easySetopt) || !library.bind("curl_easy_perform", f.easyPerform) ||
        !library.bind("curl_easy_getinfo", f.easyGetinfo) || !library.bind("curl_easy_cleanup", f.easyCleanup) ||
        !library.bind("curl_slist_append", f.slistAppend) ||
        !library.bind("curl_slist_free_all", f.slistFreeAll))
        return std::nullopt;
    return f;
}

// The library by the name its ABI has carried since libcurl 7.16, or the one a test named; each
// loaded and globally initialised once, and kept to the end of the process.
struct CurlLibraries {
    std::mutex mutex;
    std::string testName;
    std::map<std::string, std::optional<CurlFunctions>> loaded;
};

CurlLibraries& curlLibraries()
{
    static CurlLibraries libraries;
    return libraries;
}

const CurlFunctions* loadedCurl()
{
    CurlLibraries& c = curlLibraries();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto [entry, fresh] = c.loaded.try_emplace(c.testName.empty() ? std::string("libcurl.so.4") : c.testName);
    if (fresh) {
        entry->second = loadCurlFunctions(entry->first);
        if (entry->second)
            entry->second->globalInit(CURL_GLOBAL_ALL);
    }
    return entry->second ? &*entry->second : nullptr;
}

struct CurlHandleDeleter {
    const CurlFunctions* curl;
    void operator()(CURL* handle) const { curl->easyCleanup(handle); }
};
struct CurlListDeleter {
    const CurlFunctions* curl;
    void operator()(curl_slist* list) const { curl->slistFreeAll(list); }
};

// The answer with its bound: a reply larger than the limit stops the transfer.
struct AnswerTarget {
    std::string* text = nullptr;
    size_t received = 0;
};

size_t boundedAppend(char* data, size_t size, size_t count, void* userData)
{
    auto* target = static_cast<AnswerTarget*>(userData);
    if (target == nullptr || size == 0)
        return 0;
    const size_t bytes = size * count;
    if (bytes / size != count || target->received + bytes > httpLimits().maxAnswerBytes)
        return 0;
    target->received += bytes;
    return appendResponse(data, size, count, target->text);
}

}  // namespace

void initHttpClient() { (void)loadedCurl(); }

void shutDownHttpClient()
{
    CurlLibraries& c = curlLibraries();
    std::lock_guard<std::mutex> lock(c.mutex);
    for (const auto& [name, curl] : c.loaded)
        if (curl)
            curl->globalCleanup();
}

void setHttpLibraryForTesting(const std::string& fileName)
{
    CurlLibraries& c = curlLibraries();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.testName = fileName;
}

size_t appendResponse(const char* data, size_t size, size_t count, std::string* target)
{
    if (target == nullptr)
        return 0;
    target->append(data, size * count);
    return size * count;
}

int postJson(const std::string& url, const std::string& body, std::string& response, long* httpStatus)
{
    if (httpStatus)
        *httpStatus = 0;
    const CurlFunctions* curl = loadedCurl();
    if (!curl)
        return kPostInitFailed;
    std::unique_ptr<curl_slist, CurlListDeleter> headers(nullptr, CurlListDeleter{curl});
    for (const char* line : {"Accept:application/json", "Content-Type: application/json"}) {
        curl_slist* next = curl->slistAppend(headers.get(), line);
        if (next == nullptr)
            return kPostInitFailed;
        (void)headers.release();
        headers.reset(next);
    }
    std::unique_ptr<CURL, CurlHandleDeleter> handle(curl->easyInit(), CurlHandleDeleter{curl});
    if (!handle)
        return kPostInitFailed;
    CURL* h = handle.get();
    char errorText[CURL_ERROR_SIZE] = {};
    std::string answer;
    AnswerTarget target{&answer, 0};
    const HttpLimits& limits = httpLimits();
    if (curl->easySetopt(h, CURLOPT_ERRORBUFFER, errorText) != CURLE_OK ||
        curl->easySetopt(h, CURLOPT_URL, url.c_str()) != CURLE_OK ||
        curl->easySetopt(h, CURLOPT_FOLLOWLOCATION, 1L) != CURLE_OK ||
        curl->easySetopt(h, CURLOPT_MAXREDIRS, limits.maxRedirects) != CURLE_OK ||
        curl->easySetopt(h, CURLOPT_WRITEFUNCTION, &boundedAppend) != CURLE_OK ||
        curl->easySetopt(h, CURLOPT_WRITEDATA, &target) != CURLE_OK ||
        // A stalled platform must not freeze the program: bounded connect, no endless trickle.
        curl->easySetopt(h, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds) != CURLE_OK ||
        curl->easySetopt(h, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedLimitBytes) != CURLE_OK ||
        curl->easySetopt(h, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedTimeSeconds) != CURLE_OK ||
        curl->easySetopt(h, CURLOPT_NOSIGNAL, 1L) != CURLE_OK)
        return kPostOptionsFailed;
    if (curl->easySetopt(h, CURLOPT_POST, 1L) != CURLE_OK)
        return kPostMethodFailed;
    curl->easySetopt(h, CURLOPT_HTTPHEADER, headers.get());
    if (curl->easySetopt(h, CURLOPT_POSTFIELDS, body.c_str()) != CURLE_OK)
        return kPostBodyFailed;
    if (curl->easyPerform(h) != CURLE_OK)
        return kPostTransferFailed;
    if (httpStatus) {
        long code = 0;
        if (curl->easyGetinfo(h, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK)
            *httpStatus = code;
    }
    // The answer is handed on only when the transfer succeeded, so a failure leaves it as it was.
    response.append(answer);
    return kPostDone;
}

// --- narrow texts --------------------------------------------------------------------------------

namespace {

// Copies valid UTF-8 sequences; every byte that does not start one becomes U+FFFD.
std::string validUtf8(const std::string& text)
{
    const size_t end = std::strlen(text.c_str());  // up to the first zero byte
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::string out;
    out.reserve(end);
    size_t i = 0;
    while (i < end) {
        const unsigned char c = s[i];
        size_t n = 0;
        uint32_t lo = 0x80, hi = 0xBF;
        if (c < 0x80)
            n = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            n = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            if (c == 0xE0)
                lo = 0xA0;
            if (c == 0xED)
                hi = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            if (c == 0xF0)
                lo = 0x90;
            if (c == 0xF4)
                hi = 0x8F;
        }
        bool ok = n > 0 && i + n <= end;
        for (size_t k = 1; ok && k < n; ++k) {
            const unsigned char b = s[i + k];
            const uint32_t low = k == 1 ? lo : 0x80, high = k == 1 ? hi : 0xBF;
            ok = b >= low && b <= high;
        }
        if (ok) {
            out.append(reinterpret_cast<const char*>(s + i), n);
            i += n;
        } else {
            out.append("\xEF\xBF\xBD");
            ++i;
        }
    }
    return out;
}

}  // namespace

std::string utf8ToAnsi(const std::string& text) { return validUtf8(text); }

std::string ansiToUtf8(const std::string& text) { return validUtf8(text); }

// --- JSON answers --------------------------------------------------------------------------------

namespace {

void storeValue(const Json::Value& value, std::map<std::string, std::string>& map, const std::string& key)
{
    switch (value.type()) {
    case Json::intValue:
        map.emplace(key, std::to_string(value.asLargestInt()));
        break;
    case Json::uintValue:
        map.emplace(key, std::to_string(value.asLargestUInt()));
        break;
    case Json::stringValue:
        map.emplace(key, value.asString());
        break;
    case Json::arrayValue:
        for (Json::ArrayIndex i = 0; i < value.size(); ++i)
            storeValue(value[i], map, key + std::to_string(i));
        break;
    case Json::objectValue:
        flattenJson(value, map, key);
        break;
    default:  // null, real, boolean
        break;
    }
}

}  // namespace

void flattenJson(const Json::Value& value, std::map<std::string, std::string>& map, const std::string& prefix)
{
    if (!value.isObject())
        return;
    for (auto it = value.begin(); it != value.end(); ++it)
        storeValue(*it, map, prefix.empty() ? it.name() : prefix + "/" + it.name());
}

std::map<std::string, std::string> parseJsonToMap(const std::string& text)
{
    std::map<std::string, std::string> map;
    if (text.empty())
        return map;
    try {
        Json::CharReaderBuilder builder;
        builder["stackLimit"] = 200;  // the flattening recursion follows the nesting
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value root;
        std::string errors;
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject())
            return map;
        flattenJson(root, map, {});
    } catch (...) {
        map.clear();  // nesting beyond the limit, or no memory
    }
    return map;
}

// --- hash ----------------------------------------------------------------------------------------

namespace {

inline uint64_t rotl64(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

inline uint64_t fmix64(uint64_t k)
{
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return k;
}

inline uint64_t loadLe64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

}  // namespace

void murmurHash3x64_128Seeded(const void* data, size_t length, uint32_t seed, uint64_t out[2])
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    const size_t blocks = length / 16;
    uint64_t h1 = seed, h2 = seed;
    const uint64_t c1 = 0x87c37b91114253d5ULL, c2 = 0x4cf5ad432745937fULL;
    for (size_t i = 0; i < blocks; ++i) {
        uint64_t k1 = loadLe64(bytes + i * 16), k2 = loadLe64(bytes + i * 16 + 8);
        k1 *= c1;
        k1 = rotl64(k1, 31);
        k1 *= c2;
        h1 ^= k1;
        h1 = rotl64(h1, 27);
        h1 += h2;
        h1 = h1 * 5 + 0x52dce729;
        k2 *= c2;
        k2 = rotl64(k2, 33);
        k2 *= c1;
        h2 ^= k2;
        h2 = rotl64(h2, 31);
        h2 += h1;
        h2 = h2 * 5 + 0x38495ab5;
    }
    const uint8_t* tail = bytes + blocks * 16;
    const size_t rest = length & 15;
    uint64_t k1 = 0, k2 = 0;
    for (size_t i = rest; i > 8; --i)
        k2 ^= uint64_t(tail[i - 1]) << ((i - 9) * 8);
    if (rest > 8) {
        k2 *= c2;
        k2 = rotl64(k2, 33);
        k2 *= c1;
        h2 ^= k2;
    }
    for (size_t i = std::min<size_t>(rest, 8); i > 0; --i)
        k1 ^= uint64_t(tail[i - 1]) << ((i - 1) * 8);
    if (rest > 0) {
        k1 *= c1;
        k1 = rotl64(k1, 31);
        k1 *= c2;
        h1 ^= k1;
    }
    h1 ^= uint64_t(length);
    h2 ^= uint64_t(length);
    h1 += h2;
    h2 += h1;
    h1 = fmix64(h1);
    h2 = fmix64(h2);
    h1 += h2;
    h2 += h1;
    out[0] = h1;
    out[1] = h2;
}

void murmurHash3x64_128(const void* data, size_t length, uint64_t out[2])
{
    murmurHash3x64_128Seeded(data, length, kParameterHashSeed, out);
}

}  // namespace zel
