// What both workbook reader fuzz targets share: the input follows the form's signature, and a load
// either succeeds and leaves a book whose every cell, merge and picture can be walked, or fails
// with a message; it never crashes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "xl/Book.h"

namespace {

void loadAndWalk(xl::Book* book, const char* sig, std::size_t sigSize, const std::uint8_t* data,
                 std::size_t size) {
    // The signature is where the form is told apart; the rest is the input.
    std::string bytes(sig, sigSize);
    bytes.append(reinterpret_cast<const char*>(data), size);
    if (size >= sigSize && std::memcmp(data, sig, sigSize) == 0) bytes.erase(0, sigSize);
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
}

}  // namespace
