// A name many records share (layer, line type, text style): a small handle to one immutable copy
// of the text in a process-wide table. Copying and comparing two names cost what a pointer does;
// a record holds 8 bytes instead of a string of its own. Names are made from any thread; the
// table only grows (drawings name few distinct layers and styles).
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

class DRW_Name {
public:
    DRW_Name() noexcept : text_(&emptyText()) {}
    DRW_Name(std::string_view text) : text_(intern(text)) {}
    DRW_Name(const std::string& text) : text_(intern(text)) {}
    DRW_Name(const char* text) : text_(intern(text ? std::string_view(text) : std::string_view())) {}

    DRW_Name& operator=(std::string_view text) { text_ = intern(text); return *this; }
    DRW_Name& operator=(const std::string& text) { text_ = intern(text); return *this; }
    DRW_Name& operator=(const char* text) { return *this = DRW_Name(text); }
    DRW_Name& assign(std::string_view text) { return *this = text; }
    void clear() noexcept { text_ = &emptyText(); }

    // The names records start with, made once.
    static const DRW_Name& layerZero();  // "0"
    static const DRW_Name& byLayer();    // "BYLAYER"
    static const DRW_Name& standard();   // "STANDARD"

    const std::string& str() const noexcept { return *text_; }
    operator const std::string&() const noexcept { return *text_; }
    operator std::string_view() const noexcept { return *text_; }

    bool empty() const noexcept { return text_->empty(); }
    std::size_t size() const noexcept { return text_->size(); }
    std::size_t length() const noexcept { return text_->size(); }
    const char* c_str() const noexcept { return text_->c_str(); }
    const char* data() const noexcept { return text_->data(); }
    std::string::const_iterator begin() const noexcept { return text_->begin(); }
    std::string::const_iterator end() const noexcept { return text_->end(); }
    char operator[](std::size_t i) const noexcept { return (*text_)[i]; }
    std::size_t find(std::string_view s, std::size_t pos = 0) const noexcept { return text_->find(s, pos); }
    std::size_t find(char c, std::size_t pos = 0) const noexcept { return text_->find(c, pos); }
    std::string substr(std::size_t pos, std::size_t n = std::string::npos) const { return text_->substr(pos, n); }
    int compare(std::string_view s) const noexcept { return std::string_view(*text_).compare(s); }

    // Equal texts are the same table entry.
    friend bool operator==(const DRW_Name& a, const DRW_Name& b) noexcept { return a.text_ == b.text_; }
    friend bool operator==(const DRW_Name& a, std::string_view b) noexcept { return *a.text_ == b; }
    friend bool operator==(const DRW_Name& a, const std::string& b) noexcept { return *a.text_ == b; }
    friend bool operator==(const DRW_Name& a, const char* b) noexcept { return *a.text_ == std::string_view(b); }
    friend bool operator<(const DRW_Name& a, const DRW_Name& b) noexcept { return *a.text_ < *b.text_; }
    friend std::string operator+(const DRW_Name& a, std::string_view b) { return std::string(*a.text_).append(b); }
    friend std::string operator+(std::string_view a, const DRW_Name& b) { return std::string(a).append(*b.text_); }
    friend std::ostream& operator<<(std::ostream& out, const DRW_Name& name);

private:
    static const std::string& emptyText() noexcept;
    static const std::string* intern(std::string_view text);

    const std::string* text_;
};
