// Text and binary group readers. Neither trusts the file: every value is bounded by the bytes
// that are left, and a group cut short is an error rather than a guess.
#include "DxfGroupReader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace dxfrw {

namespace {

// Turns DXF bytes held in memory into group code and value pairs, one group per call. The create
// function looks for the binary sentinel and builds the binary or the text reader; next in the
// base class then calls that reader's readGroup, which advances pos_ through the data. Both forms
// read the code first, because groupTypeOf derives from it how the value is stored. String and
// binary values stay views into the data, while numbers are converted into real or integer. asInt
// and asDouble convert a finished group on request, with 0 for text that is not a number.
constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

bool inRange(int code, int lo, int hi) { return code >= lo && code <= hi; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool parseDouble(std::string_view s, double& out) {
    s = trim(s);
    // std::from_chars accepts a minus sign but no leading plus, so the plus is removed first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The number must fill the whole text: "1.5x" stops at the x and fails.
    return ec == std::errc() && end == s.data() + s.size();
}

bool parseInteger(std::string_view s, int64_t& out) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec == std::errc() && end == s.data() + s.size()) return true;
    // Some writers put integers in decimal notation ("1.0"); take the whole part.
    double d = 0.0;
    // The bound lies below 2^63 (about 9.22e18), so the cast cannot overflow. "-1.9" becomes -1,
    // as the cast drops the fraction.
    if (!parseDouble(s, d) || !std::isfinite(d) || std::fabs(d) > 9.0e18) return false;
    out = static_cast<int64_t>(d);
    return true;
}

class TextGroupReader final : public DxfGroupReader {
public:
    explicit TextGroupReader(std::string_view data) : DxfGroupReader(data, 0) {
        if (data_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    }

    bool isBinary() const override { return false; }
    std::string position() const override { return "line " + std::to_string(line_); }

    bool readGroup(DxfGroup& g) override {
        if (pos_ >= data_.size()) return false;
        const size_t start = pos_;
        std::string_view codeLine = readLine();
        if (trim(codeLine).empty()) {
            // Blank lines after the last group end the data; anywhere else they are damage.
            if (data_.substr(start).find_first_not_of(" \t\r\n") == std::string_view::npos) {
                // Moving to the end makes a further call return false at once.
                pos_ = data_.size();
                return false;
            }
            throw DxfReadError(position() + ": empty group code");
        }
        int64_t code = 0;
        {
            std::string_view c = trim(codeLine);
            auto [end, ec] = std::from_chars(c.data(), c.data() + c.size(), code);
            // Codes are held to the signed 16-bit range, the same range the binary form can
            // express.
            if (ec != std::errc() || end != c.data() + c.size() || code < -32768 || code > 32767)
                throw DxfReadError(position() + ": group code expected");
        }
        // Only a value line that is absent is an error. An empty line is still a value, and gives
        // a string group empty text.
        if (pos_ >= data_.size()) throw DxfReadError(position() + ": value of group " + std::to_string(code) + " missing");
        std::string_view value = readLine();
        // Only the carriage return goes; spaces belong to a string value and are kept.
        if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
        g.code = static_cast<int>(code);
        g.type = groupTypeOf(g.code);
        g.rawBinary = false;
        // The caller passes the same group object each time, so values of the previous group are
        // cleared before one field is filled.
        g.text = {};
        g.real = 0.0;
        g.integer = 0;
        switch (g.type) {
        case GroupType::String:
        case GroupType::Binary:
            g.text = value;
            break;
        case GroupType::Double:
            if (!parseDouble(value, g.real)) throw DxfReadError(position() + ": number expected in group " + std::to_string(code));
            break;
        default:
            // The width of the type is not checked here: 70000 in group 70 is kept as 70000.
            if (!parseInteger(value, g.integer)) throw DxfReadError(position() + ": integer expected in group " + std::to_string(code));
            if (g.type == GroupType::Bool) g.integer = g.integer != 0;
            break;
        }
        return true;
    }

private:
    std::string_view readLine() {
        size_t end = data_.find('\n', pos_);
        std::string_view line;
        if (end == std::string_view::npos) {
            line = data_.substr(pos_);
            pos_ = data_.size();
        } else {
            line = data_.substr(pos_, end - pos_);
            pos_ = end + 1;
        }
        // Counted after the line is taken, so position() in an error names the line just read,
        // starting from 1.
        ++line_;
        return line;
    }

    size_t line_ = 0;
};

class BinaryGroupReader final : public DxfGroupReader {
public:
    explicit BinaryGroupReader(std::string_view data) : DxfGroupReader(data, kBinarySentinel.size()) {
        // R12 writes one-byte group codes (255 escapes a 16-bit code), later versions 16-bit codes.
        // The first group is 0 "SECTION": its second byte tells the two apart.
        if (data_.size() >= pos_ + 2 && data_[pos_] == 0 && data_[pos_ + 1] != 0) wideCodes_ = false;
    }

    bool isBinary() const override { return true; }
    std::string position() const override { return "byte " + std::to_string(pos_); }

    bool readGroup(DxfGroup& g) override {
        if (pos_ >= data_.size()) return false;
        int code = 0;
        if (wideCodes_) {
            code = static_cast<int16_t>(readFixed<uint16_t>());
        } else {
            code = byte();
            // Example: the bytes FF 2F 04 are the escape followed by 0x042F, which is code 1071.
            if (code == 255) code = static_cast<int16_t>(readFixed<uint16_t>());
        }
        g.code = code;
        g.type = groupTypeOf(code);
        g.rawBinary = false;
        g.text = {};
        g.real = 0.0;
        g.integer = 0;
        switch (g.type) {
        case GroupType::String: {
            size_t end = data_.find('\0', pos_);
            if (end == std::string_view::npos) throw DxfReadError(position() + ": string of group " + std::to_string(code) + " not terminated");
            g.text = data_.substr(pos_, end - pos_);
            pos_ = end + 1;
            break;
        }
        case GroupType::Binary: {
            size_t n = byte();
            // Checked before substr, which would otherwise quietly return a shorter chunk at the
            // end of the data.
            need(n);
            g.text = data_.substr(pos_, n);
            g.rawBinary = true;
            pos_ += n;
            break;
        }
        case GroupType::Double: {
            uint64_t bits = readFixed<uint64_t>();
            std::memcpy(&g.real, &bits, sizeof bits);
            break;
        }
        // The cast to the signed type of the same width restores the sign: FF FF is read as 65535
        // and becomes -1.
        case GroupType::Int16: g.integer = static_cast<int16_t>(readFixed<uint16_t>()); break;
        case GroupType::Int32: g.integer = static_cast<int32_t>(readFixed<uint32_t>()); break;
        case GroupType::Int64: g.integer = static_cast<int64_t>(readFixed<uint64_t>()); break;
        case GroupType::Bool: g.integer = byte() != 0; break;
        }
        return true;
    }

private:
    void need(size_t n) const {
        // Compares with the bytes left rather than adding n to pos_, which could wrap. This relies
        // on pos_ never passing the end of the data.
        if (data_.size() - pos_ < n) throw DxfReadError(position() + ": file ends inside a group");
    }
    int byte() {
        need(1);
        // Through unsigned char the result is 0 to 255; a plain char could give -1 for FF and the
        // escape test in readGroup would miss it.
        return static_cast<unsigned char>(data_[pos_++]);
    }
    // Little-endian regardless of the host.
    template <typename T>
    T readFixed() {
        need(sizeof(T));
        T v = 0;
        // The byte at offset i lands at bit 8 * i: 34 12 gives 0x1234.
        for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(static_cast<unsigned char>(data_[pos_ + i])) << (8 * i);
        pos_ += sizeof(T);
        return v;
    }

    bool wideCodes_ = true;
};

}  // namespace

// In binary files the type also decides how many bytes a value takes, so a wrong range here would
// misplace every group after it. DxfBinaryWriter::writeInteger has its own list of integer ranges,
// which must agree with this one. Codes in no range, such as the handles in 5 and 330, are
// strings.
GroupType groupTypeOf(int code) {
    if (inRange(code, 10, 59) || inRange(code, 110, 149) || inRange(code, 210, 239) || inRange(code, 460, 469) ||
        inRange(code, 1010, 1059))
        return GroupType::Double;
    if (inRange(code, 60, 79) || inRange(code, 170, 179) || inRange(code, 270, 289) || inRange(code, 370, 389) ||
        inRange(code, 400, 409) || inRange(code, 1060, 1070))
        return GroupType::Int16;
    if (inRange(code, 90, 99) || inRange(code, 420, 429) || inRange(code, 440, 459) || code == 1071)
        return GroupType::Int32;
    if (inRange(code, 160, 169)) return GroupType::Int64;
    if (inRange(code, 290, 299)) return GroupType::Bool;
    if (inRange(code, 310, 319) || code == 1004) return GroupType::Binary;
    return GroupType::String;
}

int DxfGroup::asInt() const {
    switch (type) {
    case GroupType::Double:
        // The limit is a little below the largest int, so 2.1e9 gives 0 although it would fit.
        // Within it, 2.9 becomes 2.
        if (!std::isfinite(real) || std::fabs(real) > 2.0e9) return 0;
        return static_cast<int>(real);
    case GroupType::String:
    case GroupType::Binary: {
        int64_t v = 0;
        // Text is read as decimal, so a handle such as "1F" gives 0 here.
        return parseInteger(text, v) && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()
                   ? static_cast<int>(v)
                   : 0;
    }
    default:
        if (integer < std::numeric_limits<int>::min() || integer > std::numeric_limits<int>::max()) return 0;
        return static_cast<int>(integer);
    }
}

double DxfGroup::asDouble() const {
    switch (type) {
    case GroupType::Double: return real;
    case GroupType::String:
    case GroupType::Binary: {
        double d = 0.0;
        return parseDouble(text, d) ? d : 0.0;
    }
    default: return static_cast<double>(integer);
    }
}

// substr stops at the end of the data, so input shorter than the sentinel compares unequal.
bool isBinaryDxf(std::string_view data) { return data.substr(0, kBinarySentinel.size()) == kBinarySentinel; }

std::unique_ptr<DxfGroupReader> DxfGroupReader::create(std::string_view data) {
    // BinaryGroupReader starts behind the sentinel without checking for it, so it may only be
    // built after this test. Everything else, empty data included, is read as text.
    if (isBinaryDxf(data)) return std::make_unique<BinaryGroupReader>(data);
    return std::make_unique<TextGroupReader>(data);
}

}  // namespace dxfrw
