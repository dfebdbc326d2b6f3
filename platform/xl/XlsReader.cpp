#include "xl/Book.h"
#include "xl/Io.h"

namespace xl::detail {
bool readXls(Book& book, std::string_view) {
    book.setError(".xls reading not available");
    return false;
}
}  // namespace xl::detail
