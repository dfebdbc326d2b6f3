#include "xl/Book.h"
#include "xl/Io.h"

namespace xl::detail {
bool writeXls(Book& book, std::string*) {
    book.setError(".xls writing not available");
    return false;
}
}  // namespace xl::detail
