// A name many records share (layer, line type, text style): a small handle to one immutable copy
// of the text in a process-wide table. Copying and comparing two names cost what an integer does;
// a record holds 4 bytes (the entry's number) instead of a string of its own. Names are made from
// any thread; the table only grows (drawings name few distinct layers and styles).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

class DRW_Name {
public:
    DRW_Name() noexcept = default;
    DRW_Name(std::string_view text) : text_(intern(text)) {}
    DRW_Name(const std::string& text) : text_(intern(text)) {}
    DRW_Name(const char* text) : text_(intern(text ? std::string_view(text) : std::string_view())) {}

    DRW_Name& operator=(std::string_view text) { text_ = intern(text); return *this; }
    DRW_Name& operator=(const std::string& text) { text_ = intern(text); return *this; }
    DRW_Name& operator=(const char* text) { return *this = DRW_Name(text); }
    DRW_Name& assign(std::string_view text) { return *this = text; }
    void clear() noexcept { text_ = 0; }

    // The names records start with, made once.
    static const DRW_Name& layerZero();  // "0"
    static const DRW_Name& byLayer();    // "BYLAYER"
    static const DRW_Name& standard();   // "STANDARD"

    const std::string& str() const noexcept { return text(); }
    operator const std::string&() const noexcept { return text(); }
    operator std::string_view() const noexcept { return text(); }

    bool empty() const noexcept { return text().empty(); }
    std::size_t size() const noexcept { return text().size(); }
    std::size_t length() const noexcept { return text().size(); }
    const char* c_str() const noexcept { return text().c_str(); }
    const char* data() const noexcept { return text().data(); }
    std::string::const_iterator begin() const noexcept { return text().begin(); }
    std::string::const_iterator end() const noexcept { return text().end(); }
    char operator[](std::size_t i) const noexcept { return (text())[i]; }
    std::size_t find(std::string_view s, std::size_t pos = 0) const noexcept { return text().find(s, pos); }
    std::size_t find(char c, std::size_t pos = 0) const noexcept { return text().find(c, pos); }
    std::string substr(std::size_t pos, std::size_t n = std::string::npos) const { return text().substr(pos, n); }
    int compare(std::string_view s) const noexcept { return std::string_view(text()).compare(s); }

    // Equal texts are the same table entry.
    friend bool operator==(const DRW_Name& a, const DRW_Name& b) noexcept { return a.text_ == b.text_; }
    friend bool operator==(const DRW_Name& a, std::string_view b) noexcept { return a.text() == b; }
    friend bool operator==(const DRW_Name& a, const std::string& b) noexcept { return a.text() == b; }
    friend bool operator==(const DRW_Name& a, const char* b) noexcept { return a.text() == std::string_view(b); }
    friend bool operator<(const DRW_Name& a, const DRW_Name& b) noexcept { return a.text() < b.text(); }
    friend std::string operator+(const DRW_Name& a, std::string_view b) { return std::string(a.text()).append(b); }
    friend std::string operator+(std::string_view a, const DRW_Name& b) { return std::string(a).append(b.text()); }
    friend std::ostream& operator<<(std::ostream& out, const DRW_Name& name);

    // The first form of the cache each thread keeps in front of the table: its keys view the
    // table's own texts, which every thread's lookups then read. Off: a thread keys its cache by
    // copies of its own, so that a name found there is compared in the thread's own memory.
    static std::atomic<bool> cacheViewsTableTexts;

    // The table holds at most this many distinct texts; interning one more throws std::length_error.
    static constexpr std::uint32_t kChunkBits = 12;
    static constexpr std::uint32_t kChunks = 1u << 14;
    static constexpr std::uint64_t kCapacity = std::uint64_t{kChunks} << kChunkBits;

private:
    // Entry 0 is the empty text (held apart, so that a name made before any table exists reads it);
    // entry i sits in chunk i >> kChunkBits, which is published before
    // any name holding i can be seen by another thread.
    static std::atomic<const std::string* const*> chunks_[kChunks];
    static std::uint32_t intern(std::string_view text);
    // Made on first use (a name may be read during another object's dynamic initialisation); inline,
    // so that reading it costs the check of its guard.
    static const std::string& emptyText() noexcept {
        static const std::string* const empty = new std::string;  // never destroyed
        return *empty;
    }

    const std::string& text() const noexcept {
        if (text_ == 0)
            return emptyText();
        return *chunks_[text_ >> kChunkBits].load(std::memory_order_acquire)[text_ & ((1u << kChunkBits) - 1)];
    }

    std::uint32_t text_ = 0;
};
