#include "online/HttpJsonClient.h"

#include <algorithm>
#include <chrono>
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
    decltype(&::curl_url) urlNew = nullptr;
    decltype(&::curl_url_set) urlSet = nullptr;
    decltype(&::curl_url_get) urlGet = nullptr;
    decltype(&::curl_url_cleanup) urlCleanup = nullptr;
    decltype(&::curl_free) freeText = nullptr;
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
        !library.bind("curl_slist_free_all", f.slistFreeAll) || !library.bind("curl_url", f.urlNew) ||
        !library.bind("curl_url_set", f.urlSet) || !library.bind("curl_url_get", f.urlGet) ||
        !library.bind("curl_url_cleanup", f.urlCleanup) || !library.bind("curl_free", f.freeText))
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

// "scheme://host:port" of a URL, lower-cased, with the scheme's default port filled in; empty when
// libcurl cannot parse it.
std::string urlOrigin(const CurlFunctions& curl, const char* url)
{
    if (url == nullptr)
        return {};
    CURLU* parsed = curl.urlNew();
    if (parsed == nullptr)
        return {};
    std::string origin;
    if (curl.urlSet(parsed, CURLUPART_URL, url, 0) == CURLUE_OK) {
        const CURLUPart parts[] = {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT};
        for (CURLUPart part : parts) {
            char* text = nullptr;
            if (curl.urlGet(parsed, part, &text, part == CURLUPART_PORT ? CURLU_DEFAULT_PORT : 0) != CURLUE_OK ||
                text == nullptr) {
                origin.clear();
                break;
            }
            std::string piece(text);
            curl.freeText(text);
            std::transform(piece.begin(), piece.end(), piece.begin(),
                           [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
            origin += part == CURLUPART_SCHEME ? piece + "://" : part == CURLUPART_HOST ? piece : ":" + piece;
        }
    }
    curl.urlCleanup(parsed);
    return origin;
}

// libcurl's transfer-progress callback: a non-zero answer aborts the transfer.
int cancelCheck(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* cancel = static_cast<const std::atomic<bool>*>(flag);
    return cancel != nullptr && cancel->load() ? 1 : 0;
}

bool isRedirectStatus(long code) { return code == 301 || code == 302 || code == 303 || code == 307 || code == 308; }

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

int postJson(const std::string& url, const std::string& body, std::string& response, long* httpStatus,
             const std::atomic<bool>* cancel)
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
    // Redirects are followed here, not by libcurl, so that each one is checked against the origin
    // before anything is sent to it.
    if (curl->easySetopt(h, CURLOPT_ERRORBUFFER, errorText) != CURLE_OK ||
        curl->easySetopt(h, CURLOPT_URL, url.c_str()) != CURLE_OK ||
        curl->easySetopt(h, CURLOPT_FOLLOWLOCATION, 0L) != CURLE_OK ||
        curl->easySetopt(h, CURLOPT_WRITEFUNCTION, &boundedAppend) != CURLE_OK ||
        curl->easySetopt(h, CURLOPT_WRITEDATA, &target) != CURLE_OK ||
        // A stalled platform must not freeze the program: bounded connect, no endless trickle,
        // and a bound on the whole exchange.
        curl->easySetopt(h, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds) != CURLE_OK ||
        curl->easySetopt(h, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedLimitBytes) != CURLE_OK ||
        curl->easySetopt(h, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedTimeSeconds) != CURLE_OK ||
        curl->easySetopt(h, CURLOPT_NOSIGNAL, 1L) != CURLE_OK)
        return kPostOptionsFailed;
    // libcurl calls the progress callback while it waits too (about once a second), so a cancel
    // ends a transfer that receives nothing.
    if (cancel != nullptr &&
        (curl->easySetopt(h, CURLOPT_XFERINFOFUNCTION, &cancelCheck) != CURLE_OK ||
         curl->easySetopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel)) != CURLE_OK ||
         curl->easySetopt(h, CURLOPT_NOPROGRESS, 0L) != CURLE_OK))
        return kPostOptionsFailed;
    if (curl->easySetopt(h, CURLOPT_POST, 1L) != CURLE_OK)
        return kPostMethodFailed;
    curl->easySetopt(h, CURLOPT_HTTPHEADER, headers.get());
    if (curl->easySetopt(h, CURLOPT_POSTFIELDS, body.c_str()) != CURLE_OK)
        return kPostBodyFailed;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(std::max(limits.totalTimeoutSeconds, 1L));
    const std::string origin = urlOrigin(*curl, url.c_str());
    for (long redirects = 0;; ++redirects) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return kPostTimedOut;
        if (cancel != nullptr && cancel->load())
            return kPostCancelled;
        answer.clear();
        target.received = 0;
        if (curl->easySetopt(h, CURLOPT_TIMEOUT_MS, long(left)) != CURLE_OK)
            return kPostOptionsFailed;
        const CURLcode performed = curl->easyPerform(h);
        if (performed == CURLE_OPERATION_TIMEDOUT)
            return kPostTimedOut;
        if (performed == CURLE_ABORTED_BY_CALLBACK)
            return kPostCancelled;
        if (performed != CURLE_OK)
            return kPostTransferFailed;
        long code = 0;
        curl->easyGetinfo(h, CURLINFO_RESPONSE_CODE, &code);
        char* location = nullptr;
        if (isRedirectStatus(code) && curl->easyGetinfo(h, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
            location != nullptr) {
            if (redirects >= limits.maxRedirects || origin.empty() || urlOrigin(*curl, location) != origin)
                return kPostTransferFailed;
            const std::string next(location);  // libcurl's text is replaced by the next transfer
            if (curl->easySetopt(h, CURLOPT_URL, next.c_str()) != CURLE_OK)
                return kPostOptionsFailed;
            // As browsers and libcurl do: 301, 302 and 303 go on as a GET, 307 and 308 post again.
            if (code == 301 || code == 302 || code == 303)
                curl->easySetopt(h, CURLOPT_HTTPGET, 1L);
            continue;
        }
        if (httpStatus)
            *httpStatus = code;
        break;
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

bool isValidUtf8(const std::string& text) { return validUtf8(text) == text; }

// --- JSON answers --------------------------------------------------------------------------------

namespace {

// A member name as a key part: '%', '/' and NUL percent-encoded, and a last digit too, so that no
// member's key can equal an array element's key (key + index) or a path through nested members.
std::string memberKey(const std::string& name)
{
    std::string key;
    key.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool lastDigit = i + 1 == name.size() && c >= '0' && c <= '9';
        if (c == '%' || c == '/' || c == '\0' || lastDigit) {
            static const char hex[] = "0123456789ABCDEF";
            key += '%';
            key += hex[(static_cast<unsigned char>(c) >> 4) & 15];
            key += hex[static_cast<unsigned char>(c) & 15];
        } else {
            key += c;
        }
    }
    return key;
}

void storeValue(const Json::Value& value, std::map<std::string, std::string>& map, const std::string& key)
{
    switch (value.type()) {
    case Json::intValue:
        map.emplace(key, std::to_string(value.asLargestInt()));
        break;
    case Json::uintValue:
        map.emplace(key, std::to_string(value.asLargestUInt()));
        break;
    case Json::stringValue: {
        std::string text = value.asString();
        if (text.find('\0') == std::string::npos)  // a NUL would cut the text further on
            map.emplace(key, std::move(text));
        break;
    }
    case Json::arrayValue: {
        // Only an element key ends in a digit (member keys never do): the elements of an array
        // inside an array are set apart by a "/" ("grid1/0" is not "grid10").
        const bool nested = !key.empty() && key.back() >= '0' && key.back() <= '9';
        for (Json::ArrayIndex i = 0; i < value.size(); ++i)
            storeValue(value[i], map, (nested ? key + "/" : key) + std::to_string(i));
        break;
    }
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
        storeValue(*it, map, prefix.empty() ? memberKey(it.name()) : prefix + "/" + memberKey(it.name()));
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

bool platformReplySucceeded(const std::map<std::string, std::string>& map)
{
    const auto code = map.find("code");
    return code == map.end() || code->second == "0" || code->second == "200";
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
