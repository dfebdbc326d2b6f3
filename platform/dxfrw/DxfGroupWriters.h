// The group writers behind dxfRW: text, binary, and a counting one for the numbering pass.
// Private to the library.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "dxfWriter.h"

namespace dxfrw {

// How string values are turned into the file's bytes.
class DxfStringEncoder {
public:
    // utf8: AC1021 and later. Otherwise iconvName names the code page (e.g. "CP936"); characters
    // it cannot hold go out as \U+XXXX escapes.
    void setUtf8(bool utf8) { utf8_ = utf8; }
    void setCodePage(const char* iconvName) { codePage_ = iconvName; }

    // One-line value: invalid UTF-8 bytes become "?", line breaks spaces, NUL bytes are dropped.
    std::string encode(std::string_view text) const;

    // Makes text valid one-line UTF-8 (the first step of encode).
    static std::string sanitize(std::string_view text);

    // True when encode gives the text back as it is (valid UTF-8 without line breaks or NUL
    // bytes, and ASCII only for a code page): the writers then write it without a copy.
    bool isPlain(std::string_view text) const;
    // True when sanitize gives the text back as it is (valid UTF-8 without line breaks or NUL
    // bytes).
    static bool isClean(std::string_view text);

private:
    bool utf8_ = true;
    const char* codePage_ = "CP936";
};

// Collects the bytes of a file and writes them to an open file in large pieces.
class DxfOutput {
public:
    explicit DxfOutput(std::FILE* file);
    // Bytes kept in memory: each flush appends to *sink (set with setSink before any put).
    DxfOutput();
    void setSink(std::string* sink) { sink_ = sink; }
    DxfOutput(const DxfOutput&) = delete;
    DxfOutput& operator=(const DxfOutput&) = delete;
    // Waits for the bytes handed to the writing thread (written or not: nothing is flushed here).
    ~DxfOutput();

    // For a file: full buffers are handed to a thread of the output's own, which writes them in
    // order (and has the system start writing them to the disk as they come) while the caller
    // fills the next, instead of the caller waiting for each write. flush waits for every byte
    // handed over; the caller reaches the file itself only after a flush. Call before any put.
    // No effect on an output to memory, or when the thread cannot start.
    void writeBehind();

    void put(std::string_view bytes) {
        if (used_ + bytes.size() > kChunk)
            spill(bytes);
        else {
            std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
            used_ += bytes.size();
        }
    }
    void put(char c) {
        if (used_ == kChunk)
            emit();
        buffer_[used_++] = c;
    }
    // head, value and a line feed.
    void putLine(std::string_view head, std::string_view value) {
        if (used_ + head.size() + value.size() + 1 > kChunk) {
            put(head);
            put(value);
            put('\n');
            return;
        }
        char* p = buffer_.get() + used_;
        std::memcpy(p, head.data(), head.size());
        std::memcpy(p + head.size(), value.data(), value.size());
        p[head.size() + value.size()] = '\n';
        used_ += head.size() + value.size() + 1;
    }
    // The same, with head readable for 8 bytes whatever its size (one fixed-size copy).
    void putLine8(const char* head, size_t headSize, std::string_view value) {
        if (used_ + 8 + value.size() + 1 > kChunk) {
            putLine(std::string_view(head, headSize), value);
            return;
        }
        char* p = buffer_.get() + used_;
        std::memcpy(p, head, 8);
        std::memcpy(p + headSize, value.data(), value.size());
        p[headSize + value.size()] = '\n';
        used_ += headSize + value.size() + 1;
    }
    // Room for n bytes (at most the buffer's size) behind what the buffer holds, written out
    // first when they do not fit: the caller writes a line there in place and hands its length
    // to commit (numbers formatted straight into the buffer, without a copy).
    char* claim(size_t n) {
        if (used_ + n > kChunk)
            emit();
        return buffer_.get() + used_;
    }
    void commit(size_t n) { used_ += n; }
    // Puts bytes as put does, but hands them to the writing thread as they are instead of copying
    // them into buffers (what the buffer holds going first): done gets them back once written (on
    // that thread, or here when they were copied after all: no writing thread, or a piece too
    // small to be worth a write of its own). At most kMostHandedBytes wait at once (beyond, this
    // waits for the thread). done must not throw.
    void putHanded(std::string&& bytes, std::function<void(std::string&&)> done);
    // False once any write has failed.
    bool flush();
    bool ok() const { return ok_; }

    // Where the next byte goes, for copying out what was put after it: the bytes from a mark to
    // now, while the buffer still holds them all (false when it was handed on in between).
    struct Mark {
        size_t at;
        std::uint64_t turn;
    };
    Mark mark() const { return {used_, turns_}; }
    bool since(const Mark& m, std::string& into) const {
        if (m.turn != turns_ || m.at > used_)
            return false;
        into.assign(buffer_.get() + m.at, used_ - m.at);
        return true;
    }

private:
    static constexpr size_t kChunk = 1 << 20;
    // bytes do not fit behind what the buffer holds: writes the buffer, then keeps bytes or,
    // when they alone fill it, writes them too.
    void spill(std::string_view bytes);
    // Hands the full buffer on: to the writing thread (taking a free buffer back) when there is
    // one, else as flush does.
    void emit();

    class Behind;
    std::FILE* file_;
    std::string* sink_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
    // Counts the times the buffer was written out or handed on (what a mark was taken in).
    std::uint64_t turns_ = 0;
    bool ok_ = true;
    std::unique_ptr<Behind> behind_;
};

// Formats a double in the shortest form that reads back to the same value ("0.5", "12.0",
// "1.0E+20"); NaN and infinity give "0.0" and false.
bool formatDouble(double value, std::string& out);
// The same into buf (at least kDoubleChars long); returns the length, and in finite whether the
// value was finite.
constexpr size_t kDoubleChars = 40;
size_t formatDouble(double value, char* buf, bool& finite);
// formatDouble as it was before its digits went through vector lanes (two runs of eight one after
// the other): the same characters, kept to compare with.
size_t formatDoubleInScalarRuns(double value, char* buf, bool& finite);

class DxfNullWriter : public dxfWriter {
public:
    void writeString(int, std::string_view) override {}
    void writePlain(int, std::string_view) override {}
    void writeInt16(int, int) override {}
    void writeInt32(int, dint32) override {}
    void writeInt64(int, dint64) override {}
    void writeDouble(int, double) override {}
    void writeDoubles(int, const double*, int) override {}
    void writeBool(int, bool) override {}
    void writeHandle(int, duint32) override {}
    void writeBinary(int, std::string_view) override {}
    void writeEntityOpening(std::string_view, duint32, duint32) override {}
};

class DxfTextWriter : public dxfWriter {
public:
    DxfTextWriter(DxfOutput& out, const DxfStringEncoder& enc) : out_(out), enc_(enc) {}

    void writeString(int code, std::string_view text) override;
    // Without the encoder's look at the text (which would find it plain).
    void writePlain(int code, std::string_view ascii) override { writeRaw(code, ascii); }
    void writeInt16(int code, int value) override;
    void writeInt32(int code, dint32 value) override;
    void writeInt64(int code, dint64 value) override;
    void writeDouble(int code, double value) override;
    void writeDoubles(int code, const double* values, int n) override;
    void writeBool(int code, bool value) override;
    void writeHandle(int code, duint32 handle) override;
    void writeBinary(int code, std::string_view bytes) override;
    // The three lines in one room of the buffer.
    void writeEntityOpening(std::string_view kind, duint32 handle, duint32 owner) override;
    bool startRecording() override {
        mark_ = out_.mark();
        return true;
    }
    bool stopRecording(std::string& into) override { return out_.since(mark_, into); }
    void writeRecorded(std::string_view bytes) override { out_.put(bytes); }

private:
    void writeRaw(int code, std::string_view value);

    DxfOutput& out_;
    const DxfStringEncoder& enc_;
    std::string scratch_;
    DxfOutput::Mark mark_{0, 0};
};

class DxfBinaryWriter : public dxfWriter {
public:
    DxfBinaryWriter(DxfOutput& out, const DxfStringEncoder& enc);

    void writeString(int code, std::string_view text) override;
    void writeInt16(int code, int value) override;
    void writeInt32(int code, dint32 value) override;
    void writeInt64(int code, dint64 value) override;
    void writeDouble(int code, double value) override;
    void writeBool(int code, bool value) override;
    void writeHandle(int code, duint32 handle) override;
    void writeBinary(int code, std::string_view bytes) override;

    static const char kSentinel[22];

private:
    void writeCode(int code);
    void writeInteger(int code, dint64 value);
    void putLE(std::uint64_t v, int bytes);

    DxfOutput& out_;
    const DxfStringEncoder& enc_;
};

// The text writer's line of a group code from 0 to 1071 (the code right-aligned in three places
// and a line feed): from the table made at compile time the writers use, or from the one made at
// run time it replaced (madeAtRunTime). Empty for any other code.
std::string_view groupCodeLine(int code, bool madeAtRunTime = false);

// Uppercase hexadecimal without prefix.
std::string hexHandle(duint32 handle);
// The same into buf (at least 8 characters); returns the length.
size_t hexHandle(duint32 handle, char* buf);

}  // namespace dxfrw
