/*
 * Holds text as UTF-16 units and converts from and to UTF-8. Input in UTF-8 is decoded strictly on
 * construction, while UTF-16 input is stored as it comes and unpaired surrogates are replaced only
 * when read through getChar. The UTF-8 form is built on the first asUTF8 call and cached behind
 * the atomic mUtf8Valid flag. A method that changes mData must clear that flag, or asUTF8 would
 * return the old text.
 */
#include "vorn/core/UTFString.h"

#include <mutex>

namespace VORN {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Appends one code point as one or two units. Above 0xFFFF it is split into a pair: 0x1F600 less
// 0x10000 is 0xF600, whose upper bits 0x3D give 0xD83D and whose low ten bits 0x200 give 0xDE00.
// Surrogate values and values past 0x10FFFF become the replacement character.
void appendUnit(std::u16string& out, char32_t c)
{
    if (c >= 0xD800 && c <= 0xDFFF)
        c = kReplacement;
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else if (c <= 0x10FFFF) {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(kReplacement));
    }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. Each bad sequence
// gives one replacement character and decoding goes on with the next byte.
std::u16string fromUtf8(std::string_view in)
{
    std::u16string out;
    // Enough for any input: no sequence yields more units than it has bytes, the four-byte form
    // giving two.
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        const auto b0 = static_cast<unsigned char>(in[i]);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        int extra;
        char32_t c;
        // The smallest code point that needs this length; a decoded value below it is an overlong
        // form.
        char32_t min;
        // 0xC0 and 0xC1 could only begin overlong forms, so they fall to the last branch together
        // with stray continuation bytes and anything above 0xF4.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            extra = 1, c = b0 & 0x1F, min = 0x80;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            extra = 2, c = b0 & 0x0F, min = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            extra = 3, c = b0 & 0x07, min = 0x10000;
        } else {
            out.push_back(static_cast<char16_t>(kReplacement));
            ++i;
            continue;
        }
        // Take continuation bytes while they come; a sequence cut short, overlong, a surrogate or
        // beyond U+10FFFF gives one replacement for the bytes taken.
        size_t taken = 1;
        // Each continuation byte adds six bits: E2 82 AC starts with 0x2, becomes 0x82 and ends as
        // 0x20AC.
        while (taken <= static_cast<size_t>(extra) && i + taken < in.size() &&
               (static_cast<unsigned char>(in[i + taken]) & 0xC0) == 0x80) {
            c = (c << 6) | (static_cast<unsigned char>(in[i + taken]) & 0x3F);
            ++taken;
        }
        if (taken != static_cast<size_t>(extra) + 1 || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(static_cast<char16_t>(kReplacement));
            // The byte that broke the sequence is not among those taken, so it is decoded afresh:
            // E2 41 gives a replacement and then the letter A.
            i += taken;
            continue;
        }
        appendUnit(out, c);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// Does no checking of its own; it relies on getChar never returning a surrogate or a value above
// 0x10FFFF.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

UTFString::UTFString(const char* utf8) : mData(fromUtf8(utf8 ? std::string_view(utf8) : std::string_view()))
{
}

UTFString::UTFString(const std::string& utf8) : mData(fromUtf8(utf8))
{
}

UTFString::UTFString(std::string_view utf8) : mData(fromUtf8(utf8))
{
}

// A null pointer gives an empty string, as in the UTF-8 constructor.
UTFString::UTFString(const char16_t* wide) : mData(wide ? wide : u"")
{
}

// Takes exactly length units, embedded zeros included, and has no null check.
UTFString::UTFString(const char16_t* wide, size_type length) : mData(wide, length)
{
}

UTFString::UTFString(std::u16string wide) : mData(std::move(wide))
{
}

UTFString::UTFString(size_type count, code_point unit) : mData(count, unit)
{
}

UTFString::UTFString(const UTFString& other) : mData(other.mData)
{
    // The acquire load pairs with the release store in asUTF8, so a set flag means the cached text
    // is complete. When it is not set, the copy builds its own on demand.
    if (other.mUtf8Valid.load(std::memory_order_acquire)) {
        mUtf8 = other.mUtf8;
        mUtf8Valid.store(true, std::memory_order_relaxed);
    }
}

UTFString::UTFString(UTFString&& other) noexcept : mData(std::move(other.mData))
{
    if (other.mUtf8Valid.load(std::memory_order_acquire)) {
        mUtf8 = std::move(other.mUtf8);
        mUtf8Valid.store(true, std::memory_order_relaxed);
    }
    // The source's text has been moved away, so its cache must not be taken for valid any more.
    other.mUtf8Valid.store(false, std::memory_order_relaxed);
}

UTFString& UTFString::operator=(const UTFString& other)
{
    if (this != &other) {
        // Copying into a temporary first means that a failed allocation leaves this string
        // unchanged.
        UTFString copy(other);
        *this = std::move(copy);
    }
    return *this;
}

UTFString& UTFString::operator=(UTFString&& other) noexcept
{
    if (this != &other) {
        mData = std::move(other.mData);
        const bool valid = other.mUtf8Valid.load(std::memory_order_acquire);
        if (valid)
            mUtf8 = std::move(other.mUtf8);
        // When the source had no cache, the old mUtf8 stays in place but is marked stale.
        mUtf8Valid.store(valid, std::memory_order_release);
        other.mUtf8Valid.store(false, std::memory_order_relaxed);
    }
    return *this;
}

// Const calls may run at once on several threads, but not alongside a change to the string, since
// the modifying methods take no lock. The returned reference shows the text only until the next
// change.
const std::string& UTFString::asUTF8() const
{
    if (mUtf8Valid.load(std::memory_order_acquire))
        return mUtf8;
    // Rare (once per string), so one lock for all strings is enough.
    static std::mutex buildMutex;
    std::lock_guard<std::mutex> lock(buildMutex);
    // Checked again under the lock, because another thread may have built the text while this one
    // waited.
    if (!mUtf8Valid.load(std::memory_order_relaxed)) {
        std::string utf8;
        for (size_type i = 0; i < mData.size();) {
            const unicode_char c = getChar(i);
            // getChar returns 0x10000 or more only for a full pair, so the value tells how many
            // units were read.
            i += (c >= 0x10000) ? 2 : 1;
            appendUtf8(utf8, c);
        }
        mUtf8 = std::move(utf8);
        // Set last, so that a reader who skips the lock never sees a half-built text.
        mUtf8Valid.store(true, std::memory_order_release);
    }
    return mUtf8;
}

// Counts code points, not units: a surrogate pair counts once, and so does an unpaired half.
UTFString::size_type UTFString::length_Characters() const
{
    size_type count = 0;
    for (size_type i = 0; i < mData.size(); ++count)
        i += (getChar(i) >= 0x10000) ? 2 : 1;
    return count;
}

void UTFString::clear()
{
    mData.clear();
    mUtf8Valid.store(false, std::memory_order_relaxed);
}

// Reads the code point that starts at unit i; an index past the end throws std::out_of_range. D83D
// DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An index on the second half of a pair
// yields the replacement character.
UTFString::unicode_char UTFString::getChar(size_type i) const
{
    const char16_t u = mData.at(i);
    if (isHighSurrogate(u)) {
        if (i + 1 < mData.size() && isLowSurrogate(mData[i + 1]))
            return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (mData[i + 1] - 0xDC00);
        return kReplacement;
    }
    if (isLowSurrogate(u))
        return kReplacement;
    return u;
}

UTFString& UTFString::append(const UTFString& other)
{
    mData += other.mData;
    mUtf8Valid.store(false, std::memory_order_relaxed);
    return *this;
}

// Adds a raw unit without checking it, so a pair may be added in two calls; push_back takes a
// whole code point instead.
UTFString& UTFString::operator+=(code_point unit)
{
    mData.push_back(unit);
    mUtf8Valid.store(false, std::memory_order_relaxed);
    return *this;
}

void UTFString::push_back(unicode_char c)
{
    appendUnit(mData, c);
    mUtf8Valid.store(false, std::memory_order_relaxed);
}

// Index counts units, so an insertion can split a pair, whose halves then read as replacements. An
// index past the end throws std::out_of_range before the cache is touched.
UTFString& UTFString::insert(size_type index, const UTFString& text)
{
    mData.insert(index, text.mData);
    mUtf8Valid.store(false, std::memory_order_relaxed);
    return *this;
}

UTFString& UTFString::erase(size_type index, size_type count)
{
    mData.erase(index, count);
    mUtf8Valid.store(false, std::memory_order_relaxed);
    return *this;
}

UTFString UTFString::substr(size_type index, size_type count) const
{
    // The part starts without a cached UTF-8 form, even if this string has one.
    return UTFString(mData.substr(index, count));
}

UTFString::size_type UTFString::find(const UTFString& text, size_type index) const
{
    return mData.find(text.mData, index);
}

UTFString::size_type UTFString::find(code_point unit, size_type index) const
{
    return mData.find(unit, index);
}

UTFString operator+(const UTFString& a, const UTFString& b)
{
    UTFString sum(a);
    sum.append(b);
    return sum;
}

}  // namespace VORN
