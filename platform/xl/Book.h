// A spreadsheet workbook held in memory: sheets, formats, fonts and pictures. It is saved as .xlsx
// (through libxlsxwriter) or as .xls (BIFF8, our own writer) according to how it was created, and
// loads either form. Every failure returns false with a message in errorMessage(); nothing in a
// file read can crash the program.
#pragma once

#include "xl/Enums.h"
#include "xl/Font.h"
#include "xl/Format.h"
#include "xl/Sheet.h"

#include <map>
#include <memory>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace xl {

// A picture added to the book: its bytes and what they hold.
struct Picture {
    std::string bytes;
    PictureType type = PICTURETYPE_PNG;
    int width = 0, height = 0;    // pixels
    double dpiX = 96, dpiY = 96;  // as stored in the file (96 when it says nothing)
};

class Book {
public:
    enum class Kind { Xls, Xlsx };

    explicit Book(Kind kind);
    ~Book();
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    Kind kind() const { return kind_; }
    bool isXlsx() const { return kind_ == Kind::Xlsx; }

    // ---- sheets ----
    Sheet* addSheet(std::string_view utf8Name);
    Sheet* addSheet(std::u16string_view name);
    Sheet* addSheet(const char* utf8Name) { return addSheet(std::string_view(utf8Name)); }
    Sheet* addSheet(const char16_t* name) { return addSheet(std::u16string_view(name)); }
    // nullptr when absent.
    Sheet* getSheet(int index) const;
    int sheetCount() const { return static_cast<int>(sheets_.size()); }
    // Sheet::printOnePageWideUnlessSet for every sheet.
    void printSheetsOnePageWide();

    // ---- formats and fonts ----
    // A new format (a copy of init when given) using the default font.
    Format* addFormat(const Format* init = nullptr);
    Font* addFont(const Font* init = nullptr);
    // The format that looks like base (the default look when null) with the number format, made
    // once per base and number format and shared after that.
    Format* numberFormat(const Format* base, std::string_view numFormat);
    int formatSize() const { return static_cast<int>(formats_.size()); }
    Format* format(int index) const;
    int fontSize() const { return static_cast<int>(fonts_.size()); }
    Font* font(int index) const;
    // The font of cells without a format: Calibri 11 in .xlsx books, Arial 10 in .xls books.
    Font* defaultFont() const { return fonts_.front().get(); }
    bool ownsFont(const Font* font) const;
    bool ownsFormat(const Format* format) const;

    // ---- pictures ----
    // Adds PNG or JPEG bytes; returns the picture id, or -1 when the bytes are no such picture.
    // The same bytes added twice give the same id (one stored image).
    int addPicture2(const char* data, unsigned size);
    int pictureSize() const { return static_cast<int>(pictures_.size()); }
    PictureType getPicture(int index, const char** data, unsigned* size) const;
    const Picture* picture(int index) const;

    // ---- files ----
    // Writes a temporary file in the target's folder, then renames it over the target.
    bool save(std::string_view utf8Path);
    bool save(std::u16string_view path);
    bool save(const char* utf8Path) { return save(std::string_view(utf8Path)); }
    bool save(const char16_t* path) { return save(std::u16string_view(path)); }
    // Replaces the book's content by a file's; the form (.xls or .xlsx) comes from the bytes.
    bool load(std::string_view utf8Path);
    bool load(std::u16string_view path);
    bool load(const char* utf8Path) { return load(std::string_view(utf8Path)); }
    bool load(const char16_t* path) { return load(std::u16string_view(path)); }
    bool loadRaw(const char* data, std::size_t size);
    // The book as file bytes (what save writes); false with a message on failure.
    bool saveRaw(std::string* out);

    // "ok" after success, otherwise what went wrong last.
    const char* errorMessage() const { return error_.c_str(); }
    // Texts are UTF-8 in every case; "UTF-8" is accepted, anything else refused.
    bool setLocale(const char* locale);
    // Frees the book with everything it holds.
    void release() { delete this; }

    // What the last load changed in the file's content to keep the book sound (a merge clipped
    // to the used range, ...); empty when the file was taken as it is.
    const std::vector<std::string>& warnings() const { return warnings_; }

    // For the writers and readers.
    void setError(std::string message) { error_ = std::move(message); }
    void addWarning(std::string message) { warnings_.push_back(std::move(message)); }
    const std::vector<std::unique_ptr<Sheet>>& sheets() const { return sheets_; }

private:
    void reset();

    Kind kind_;
    std::vector<std::unique_ptr<Sheet>> sheets_;
    std::vector<std::unique_ptr<Format>> formats_;
    std::map<std::pair<int, std::string>, Format*> numberFormats_;
    std::vector<std::unique_ptr<Font>> fonts_;
    std::vector<Picture> pictures_;
    std::string error_ = "ok";
    std::vector<std::string> warnings_;
};

// The creation functions callers use: .xls (BIFF8) or .xlsx books. Texts are UTF-8 (narrow) or
// UTF-16 (wide) through the overloads of every text operation, so the A and W forms are the same.
Book* xlCreateBookW();
Book* xlCreateBookA();
Book* xlCreateXMLBookW();
Book* xlCreateXMLBookA();

}  // namespace xl
