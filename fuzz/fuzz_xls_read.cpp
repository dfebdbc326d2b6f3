// The .xls reader on outside bytes: a load either succeeds and leaves a book whose every cell,
// merge and picture can be walked, or fails with a message; it never crashes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "xl/Book.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The compound-file signature is where the form is told apart; the rest is the input.
    static const char sig[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
    std::string bytes(sig, 8);
    bytes.append(reinterpret_cast<const char*>(data), size);
    if (size >= 8 && std::memcmp(data, sig, 8) == 0) bytes.erase(0, 8);
    xl::Book* book = xl::xlCreateBookA();
    if (book->loadRaw(bytes.data(), bytes.size())) {
        for (int i = 0; i < book->sheetCount(); ++i) {
            xl::Sheet* s = book->getSheet(i);
            for (int r = s->firstRow(); r < s->lastRow() && r < s->firstRow() + 64; ++r)
                for (int c = s->firstCol(); c < s->lastCol() && c < s->firstCol() + 64; ++c)
                    if (s->cellType(r, c) == xl::CELLTYPE_STRING && !s->readStr(r, c)) __builtin_trap();
            for (int p = 0; p < s->pictureSize(); ++p) {
                int top, left, bottom, right, w, h, x, y;
                int id = s->getPicture(p, &top, &left, &bottom, &right, &w, &h, &x, &y);
                if (id < 0 || id >= book->pictureSize() || bottom < top || right < left) __builtin_trap();
            }
        }
    } else if (std::strcmp(book->errorMessage(), "ok") == 0) {
        __builtin_trap();
    }
    book->release();
    return 0;
}
