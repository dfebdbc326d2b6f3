// A font of a workbook: face name, size in points, bold, italic and a palette colour. Fonts belong to
// their book, which makes them with Book::addFont and frees them with the book.
#pragma once

#include <string>
#include <string_view>

namespace xl {

class Font {
public:
    const char* name() const { return name_.c_str(); }
    void setName(std::string_view utf8) { name_ = utf8; }
    void setName(std::u16string_view text);
    double size() const { return size_; }
    void setSize(double points) { size_ = points; }
    bool bold() const { return bold_; }
    void setBold(bool on = true) { bold_ = on; }
    bool italic() const { return italic_; }
    void setItalic(bool on = true) { italic_ = on; }
    // Palette index (Color); COLOR_DEFAULT for the automatic colour.
    int color() const { return color_; }
    void setColor(int paletteIndex) { color_ = paletteIndex; }

    bool sameAs(const Font& other) const;

private:
    friend class Book;
    Font(std::string_view name, double size) : name_(name), size_(size) {}

    std::string name_;
    double size_;
    bool bold_ = false;
    bool italic_ = false;
    int color_ = 0x7FFF;
};

}  // namespace xl
