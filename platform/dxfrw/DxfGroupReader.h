// Group-code/value pairs of a DXF file held in memory, text or binary. Private to the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dxfrw {

// A broken file: the reader stops and reports the message.
class DxfReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class GroupType { String, Double, Int16, Int32, Int64, Bool, Binary };

// The value type a group code carries (the same in text and binary files).
GroupType groupTypeOf(int code);

struct DxfGroup {
    int code = 0;
    GroupType type = GroupType::String;
    // String values: the undecoded bytes. Binary chunks: hex digits in text files, raw bytes in
    // binary files (see rawBinary). Points into the reader's buffer; valid until the next group.
    std::string_view text;
    double real = 0.0;
    int64_t integer = 0;
    bool rawBinary = false;

    int asInt() const;
    double asDouble() const;
};

class DxfGroupReader {
public:
    // Picks the text or binary form by the binary sentinel; data must outlive the reader.
    static std::unique_ptr<DxfGroupReader> create(std::string_view data);

    virtual ~DxfGroupReader() = default;

    // Reads the next group. False only at the very end of the data, between two groups; a group
    // cut short or holding a malformed value throws DxfReadError.
    bool next(DxfGroup& group) {
        if (pushedBack_) {
            pushedBack_ = false;
            group = last_;
            return true;
        }
        if (!readGroup(last_)) return false;
        group = last_;
        return true;
    }
    // The next call of next() delivers the last group again (a reader that met the 0 group of the
    // following record hands it back).
    void pushBack() { pushedBack_ = true; }
    virtual bool isBinary() const = 0;
    // Where the reader stands, for messages ("line 12" or "byte 345").
    virtual std::string position() const = 0;

    size_t bytesLeft() const { return data_.size() - pos_; }

protected:
    explicit DxfGroupReader(std::string_view data, size_t start) : data_(data), pos_(start) {}

    virtual bool readGroup(DxfGroup& group) = 0;

    std::string_view data_;
    size_t pos_;

private:
    DxfGroup last_;
    bool pushedBack_ = false;
};

// True when the data begins with the binary DXF sentinel.
bool isBinaryDxf(std::string_view data);

}  // namespace dxfrw
