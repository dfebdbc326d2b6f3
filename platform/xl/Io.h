// The entry points of the file writers and readers, and the file helpers they share (private to xl).
#pragma once

#include <string>
#include <string_view>

namespace xl {
class Book;
}

namespace xl::detail {

// .xlsx through libxlsxwriter into a file of the given name.
bool writeXlsx(Book& book, const std::string& path);
// .xls (BIFF8 in a compound file) into bytes.
bool writeXls(Book& book, std::string* out);
// Readers: fill an empty book from file bytes; false with the book's error set.
bool readXlsx(Book& book, std::string_view bytes);
bool readXls(Book& book, std::string_view bytes);

// Writes bytes into an existing file (truncated), synced; false with errno set.
bool writeWholeFile(const std::string& path, std::string_view bytes);
bool readWholeFile(const std::string& path, std::string* out, std::string* error);

}  // namespace xl::detail
