// The entry points of the file writers and readers, and the file helpers they share (private to xl).
#pragma once

#include <string>
#include <string_view>

namespace xl {
class Book;
}

namespace xl::detail {

// How the .xlsx writer hands placed pictures to libxlsxwriter. The library copies every placement
// it is given through a temporary file of its own to read the picture's size and digest; a picture
// placed again can instead repeat the first placement's record with its own cell, size and
// offsets (same file, byte for byte). OneByOne is the plain library path, kept beside the other.
enum class XlsxPictures { RepeatFirstPlacement, OneByOne };

// .xlsx through libxlsxwriter into a file of the given name.
bool writeXlsx(Book& book, const std::string& path, XlsxPictures pictures = XlsxPictures::RepeatFirstPlacement);
// .xls (BIFF8 in a compound file) into bytes.
bool writeXls(Book& book, std::string* out);
// Readers: fill an empty book from file bytes; false with the book's error set.
bool readXlsx(Book& book, std::string_view bytes);
bool readXls(Book& book, std::string_view bytes);

// Writes bytes into an existing file (truncated), synced; false with errno set.
bool writeWholeFile(const std::string& path, std::string_view bytes);
bool readWholeFile(const std::string& path, std::string* out, std::string* error);

}  // namespace xl::detail
