// .xls (BIFF8) reading: the workbook stream from its compound file, then the globals (sheets,
// shared strings, picture store) and each sheet's cells, sizes, merges and pictures. Every count
// and length is checked against the bytes of its record; a broken record fails the load.
#include "xl/Book.h"
#include "xl/CompoundFile.h"
#include "xl/Io.h"
#include "xl/ReaderAccess.h"
#include "xl/Text.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

namespace xl::detail {

namespace {

struct XlsReadError {
    std::string message;
};

[[noreturn]] void fail(const std::string& why) { throw XlsReadError{why}; }

std::uint16_t le16(std::string_view s, std::size_t at) {
    if (at + 2 > s.size()) fail("record too short");
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8));
}
std::uint32_t le32(std::string_view s, std::size_t at) {
    if (at + 4 > s.size()) fail("record too short");
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}
double f64(std::string_view s, std::size_t at) {
    if (at + 8 > s.size()) fail("record too short");
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(s[at + i]);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

struct Record {
    unsigned type = 0;
    std::string_view body;
    std::size_t pos = 0;  // of the header in the stream
};

class Records {
public:
    explicit Records(std::string_view stream, std::size_t at = 0) : s_(stream), at_(at) {}
    bool next(Record* r) {
        if (at_ + 4 > s_.size()) return false;
        r->pos = at_;
        r->type = le16(s_, at_);
        std::size_t len = le16(s_, at_ + 2);
        if (at_ + 4 + len > s_.size()) fail("truncated record");
        r->body = s_.substr(at_ + 4, len);
        at_ += 4 + len;
        return true;
    }
    // The type of the next record without taking it (0xFFFF at the end).
    unsigned peek() const { return at_ + 4 <= s_.size() ? le16(s_, at_) : 0xFFFF; }

private:
    std::string_view s_;
    std::size_t at_;
};

// Reads strings that may run on from one record into its CONTINUE records.
class Segments {
public:
    void add(std::string_view body) { parts_.push_back(body); }
    bool atEnd() const { return part_ >= parts_.size(); }
    unsigned byte() {
        skipEmpty();
        if (part_ >= parts_.size()) fail("string runs past its record");
        return static_cast<unsigned char>(parts_[part_][at_++]);
    }
    unsigned u16() {
        unsigned lo = byte();
        return lo | (byte() << 8);
    }
    std::uint32_t u32() {
        std::uint32_t lo = u16();
        return lo | (static_cast<std::uint32_t>(u16()) << 16);
    }
    void skip(std::size_t n) {
        while (n > 0) {
            skipEmpty();
            if (part_ >= parts_.size()) fail("string runs past its record");
            std::size_t k = std::min(n, parts_[part_].size() - at_);
            at_ += k;
            n -= k;
        }
    }
    // cch characters; a record boundary inside them brings a new flags byte.
    std::u16string chars(std::size_t cch, bool wide) {
        std::u16string out;
        while (out.size() < cch) {
            if (part_ < parts_.size() && at_ == parts_[part_].size()) {
                ++part_;
                at_ = 0;
                if (part_ >= parts_.size()) fail("string runs past its record");
                wide = (byte() & 1) != 0;
                continue;
            }
            if (part_ >= parts_.size()) fail("string runs past its record");
            if (wide) {
                if (at_ + 2 > parts_[part_].size()) fail("damaged string");
                out += static_cast<char16_t>(static_cast<unsigned char>(parts_[part_][at_]) |
                                             (static_cast<unsigned char>(parts_[part_][at_ + 1]) << 8));
                at_ += 2;
            } else {
                out += static_cast<char16_t>(static_cast<unsigned char>(parts_[part_][at_++]));
            }
        }
        return out;
    }
    // XLUnicodeRichExtendedString.
    std::string richString() {
        std::size_t cch = u16();
        unsigned flags = byte();
        std::size_t runs = (flags & 0x08) ? u16() : 0;
        std::size_t ext = (flags & 0x04) ? u32() : 0;
        std::u16string text = chars(cch, flags & 1);
        skip(runs * 4);
        skip(ext);
        return toUtf8(text);
    }

private:
    void skipEmpty() {
        while (part_ < parts_.size() && at_ >= parts_[part_].size()) {
            ++part_;
            at_ = 0;
        }
    }
    std::vector<std::string_view> parts_;
    std::size_t part_ = 0, at_ = 0;
};

std::string readUnicodeString(std::string_view body, std::size_t at, bool shortLength, std::size_t* end = nullptr) {
    Segments s;
    s.add(body.substr(std::min(at, body.size())));
    std::size_t cch = shortLength ? s.byte() : s.u16();
    unsigned flags = s.byte();
    std::size_t runs = (flags & 0x08) ? s.u16() : 0;
    std::size_t ext = (flags & 0x04) ? s.u32() : 0;
    std::string text = toUtf8(s.chars(cch, flags & 1));
    s.skip(runs * 4);
    s.skip(ext);
    if (end) *end = at + (shortLength ? 2 : 3) + cch * ((flags & 1) ? 2 : 1);
    return text;
}

double rkValue(std::uint32_t rk) {
    double v;
    if (rk & 2) {
        v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return (rk & 1) ? v / 100 : v;
}

// ---------------------------------------------------------------- office drawing

struct Art {
    unsigned ver, inst, type;
    std::string_view body;
};

// The records of one office-drawing container body; a length past the data fails.
std::vector<Art> artRecords(std::string_view data) {
    std::vector<Art> out;
    std::size_t at = 0;
    while (at + 8 <= data.size()) {
        unsigned vi = le16(data, at);
        Art a{vi & 0xF, vi >> 4, le16(data, at + 2), {}};
        std::uint32_t len = le32(data, at + 4);
        if (len > data.size() - at - 8) {
            // Sheet drawings spread over several records; a container may claim more than one holds.
            if (a.ver == 0xF) len = static_cast<std::uint32_t>(data.size() - at - 8);
            else fail("damaged drawing record");
        }
        a.body = data.substr(at + 8, len);
        out.push_back(a);
        at += 8 + len;
    }
    return out;
}

// The picture store: BSE index (from 1) -> book picture id, -1 for pictures the book cannot hold.
std::vector<int> readPictureStore(Book& book, std::string_view group, int depth = 0) {
    std::vector<int> ids;
    if (depth > 4) return ids;
    for (const Art& a : artRecords(group)) {
        if (a.type == 0xF000) return readPictureStore(book, a.body, depth + 1);
        if (a.type != 0xF001) continue;
        for (const Art& bse : artRecords(a.body)) {
            if (bse.type != 0xF007) continue;
            int id = -1;
            if (bse.body.size() > 36) {
                auto blips = artRecords(bse.body.substr(36));
                if (!blips.empty()) {
                    const Art& blip = blips.front();
                    std::size_t skip = 0;
                    switch (blip.inst) {
                        case 0x6E0: case 0x46A: case 0x6E2: skip = 17; break;
                        case 0x6E1: case 0x46B: case 0x6E3: skip = 33; break;
                        default: skip = SIZE_MAX; break;
                    }
                    if (skip != SIZE_MAX && blip.body.size() > skip) {
                        std::string_view img = blip.body.substr(skip);
                        id = book.addPicture2(img.data(), static_cast<unsigned>(img.size()));
                    }
                }
            }
            ids.push_back(id);
        }
    }
    return ids;
}

struct Anchor {
    int pib = 0;
    unsigned flags = 2;
    int colL = 0, dxL = 0, rwT = 0, dyT = 0, colR = 0, dxR = 0, rwB = 0, dyB = 0;
    bool hasAnchor = false;
};

void collectShapes(std::string_view data, std::vector<Anchor>* out, int depth = 0) {
    if (depth > 8) return;
    for (const Art& a : artRecords(data)) {
        if (a.type == 0xF002 || a.type == 0xF003) {
            collectShapes(a.body, out, depth + 1);
        } else if (a.type == 0xF004) {
            Anchor an;
            for (const Art& r : artRecords(a.body)) {
                if (r.type == 0xF00B) {
                    for (std::size_t i = 0; i < r.inst && 6 * i + 6 <= r.body.size(); ++i) {
                        unsigned id = le16(r.body, 6 * i) & 0x3FFF;
                        if (id == 0x104) an.pib = static_cast<int>(le32(r.body, 6 * i + 2));
                    }
                } else if (r.type == 0xF010 && r.body.size() >= 18) {
                    an.flags = le16(r.body, 0);
                    an.colL = le16(r.body, 2);
                    an.dxL = le16(r.body, 4);
                    an.rwT = le16(r.body, 6);
                    an.dyT = le16(r.body, 8);
                    an.colR = le16(r.body, 10);
                    an.dxR = le16(r.body, 12);
                    an.rwB = le16(r.body, 14);
                    an.dyB = le16(r.body, 16);
                    an.hasAnchor = true;
                } else if (r.type == 0xF003) {
                    collectShapes(r.body, out, depth + 1);
                }
            }
            if (an.hasAnchor && an.pib > 0) out->push_back(an);
        }
    }
}

void placePictures(Sheet& sheet, std::string_view drawing, const std::vector<int>& store) {
    std::vector<Anchor> shapes;
    collectShapes(drawing, &shapes);
    for (const Anchor& a : shapes) {
        if (static_cast<std::size_t>(a.pib) > store.size() || store[static_cast<std::size_t>(a.pib - 1)] < 0) continue;
        if (a.colR < a.colL || a.rwB < a.rwT || a.colR >= 256 || a.rwB >= 65536) continue;
        auto dx = [&](int col, int v) { return static_cast<int>(std::lround(std::min(v, 1024) * sheet.colWidthPx(col) / 1024.0)); };
        auto dy = [&](int row, int v) { return static_cast<int>(std::lround(std::min(v, 256) * sheet.rowHeightPx(row) / 256.0)); };
        const int width = -dx(a.colL, a.dxL) + dx(a.colR, a.dxR) +
                          static_cast<int>(ReaderAccess::spanPx(sheet, false, a.colL, a.colR));
        const int height = -dy(a.rwT, a.dyT) + dy(a.rwB, a.dyB) +
                           static_cast<int>(ReaderAccess::spanPx(sheet, true, a.rwT, a.rwB));
        Position pos = a.flags == 0 ? POSITION_MOVE_AND_SIZE : a.flags == 3 ? POSITION_ABSOLUTE : POSITION_ONLY_MOVE;
        sheet.setPicture2(a.rwT, a.colL, store[static_cast<std::size_t>(a.pib - 1)], std::max(0, width),
                          std::max(0, height), dx(a.colL, a.dxL), dy(a.rwT, a.dyT), pos);
    }
}

// ---------------------------------------------------------------- workbook

void readXlsSheet(Book& book, Sheet& sheet, std::string_view stream, std::size_t at, const std::vector<std::string>& sst,
               const std::vector<int>& store, const std::vector<Format*>& xfs) {
    auto fmt = [&](std::string_view b, std::size_t offset) -> Format* {
        unsigned ixfe = le16(b, offset);
        return ixfe < xfs.size() ? xfs[ixfe] : nullptr;
    };
    Records recs(stream, at);
    Record r;
    if (!recs.next(&r) || r.type != 0x0809) fail("sheet does not start with BOF");
    std::string drawing;
    std::vector<MergeRange> merges;  // set at the end, against the cells read
    // The formula cell awaiting its STRING record, row and column (-1: none): plain integers, as
    // GCC at -O2 wrongly reports an optional pair here as maybe uninitialised.
    int pendingRow = -1, pendingCol = -1;
    while (recs.next(&r)) {
        std::string_view b = r.body;
        switch (r.type) {
            case 0x000A:  // EOF
                placePictures(sheet, drawing, store);
                ReaderAccess::setMergesWithinUsedRange(book, sheet, merges);
                return;
            case 0x0809: {  // an embedded substream (chart): skip to its EOF
                int depth = 1;
                while (depth > 0 && recs.next(&r)) {
                    if (r.type == 0x0809) ++depth;
                    if (r.type == 0x000A) --depth;
                }
                break;
            }
            case 0x0225:  // DEFAULTROWHEIGHT
                if (b.size() >= 4 && le16(b, 2) > 0) ReaderAccess::setDefaultRowHeight(sheet, le16(b, 2) / 20.0);
                break;
            case 0x007D: {  // COLINFO
                unsigned first = le16(b, 0), last = le16(b, 2), width = le16(b, 4), flags = le16(b, 8);
                if (first > last || first > 255) break;
                double px = width * 7.0 / 256.0;
                double chars = px >= 12 ? (px - 5) / 7 : px / 12;
                sheet.setCol(static_cast<int>(first), static_cast<int>(std::min(last, 255u)), chars, nullptr, flags & 1);
                break;
            }
            case 0x0208: {  // ROW
                unsigned row = le16(b, 0), height = le16(b, 6);
                std::uint32_t flags = le32(b, 12);
                if ((flags & 0x40) && !(height & 0x8000)) sheet.setRow(static_cast<int>(row), (height & 0x7FFF) / 20.0, nullptr, flags & 0x20);
                break;
            }
            case 0x00FD: {  // LABELSST
                std::uint32_t i = le32(b, 6);
                if (i >= sst.size()) fail("bad shared string index");
                sheet.writeStr(le16(b, 0), le16(b, 2), std::string_view(sst[i]), fmt(b, 4));
                break;
            }
            case 0x0204:  // LABEL
                sheet.writeStr(le16(b, 0), le16(b, 2), std::string_view(readUnicodeString(b, 6, false)), fmt(b, 4));
                break;
            case 0x00D6:  // RSTRING
                sheet.writeStr(le16(b, 0), le16(b, 2), std::string_view(readUnicodeString(b, 6, false)), fmt(b, 4));
                break;
            case 0x0203:  // NUMBER
                sheet.writeNum(le16(b, 0), le16(b, 2), f64(b, 6), fmt(b, 4));
                break;
            case 0x027E:  // RK
                sheet.writeNum(le16(b, 0), le16(b, 2), rkValue(le32(b, 6)), fmt(b, 4));
                break;
            case 0x00BD: {  // MULRK
                if (b.size() < 6) fail("record too short");
                unsigned row = le16(b, 0), col = le16(b, 2);
                std::size_t n = (b.size() - 6) / 6;
                for (std::size_t i = 0; i < n; ++i)
                    sheet.writeNum(row, static_cast<int>(col + i), rkValue(le32(b, 4 + 6 * i + 2)), fmt(b, 4 + 6 * i));
                break;
            }
            case 0x0205: {  // BOOLERR
                if (b.size() < 8) fail("record too short");
                bool error = b[7] != 0;
                ReaderAccess::setFlagCell(sheet, le16(b, 0), le16(b, 2), error ? CELLTYPE_ERROR : CELLTYPE_BOOLEAN,
                                         error ? 0 : static_cast<unsigned char>(b[6]) != 0, fmt(b, 4));
                break;
            }
            case 0x0006: {  // FORMULA: its cached result
                int row = le16(b, 0), col = le16(b, 2);
                if (b.size() < 14) fail("record too short");
                if (le16(b, 12) == 0xFFFF) {
                    unsigned kind = static_cast<unsigned char>(b[6]);
                    if (kind == 0) pendingRow = row, pendingCol = col;
                    else if (kind == 1) ReaderAccess::setFlagCell(sheet, row, col, CELLTYPE_BOOLEAN, b[8] != 0, nullptr);
                    else if (kind == 2) ReaderAccess::setFlagCell(sheet, row, col, CELLTYPE_ERROR, 0, nullptr);
                } else {
                    sheet.writeNum(row, col, f64(b, 6), fmt(b, 4));
                }
                break;
            }
            case 0x0207:  // STRING, after a formula
                if (pendingRow >= 0) {
                    sheet.writeStr(pendingRow, pendingCol, std::string_view(readUnicodeString(b, 0, false)));
                    pendingRow = pendingCol = -1;
                }
                break;
            case 0x00E5: {  // MERGEDCELLS
                std::size_t n = le16(b, 0);
                if (2 + n * 8 > b.size()) fail("damaged merged cells");
                for (std::size_t i = 0; i < n; ++i) {
                    std::size_t o = 2 + 8 * i;
                    merges.push_back({static_cast<int>(le16(b, o)), static_cast<int>(le16(b, o + 2)), static_cast<int>(le16(b, o + 4)),
                                      static_cast<int>(le16(b, o + 6))});
                }
                break;
            }
            case 0x00EC:  // MSODRAWING
                drawing.append(b.data(), b.size());
                break;
            default:
                break;
        }
    }
    fail("sheet without EOF");
}

void readWorkbook(Book& book, std::string_view stream) {
    Records recs(stream);
    Record r;
    if (!recs.next(&r) || r.type != 0x0809 || r.body.size() < 4) fail("not a BIFF8 workbook");
    if (le16(r.body, 0) != 0x0600) fail("only BIFF8 workbooks (Excel 97 and later) can be read");
    struct SheetEntry {
        std::uint32_t pos;
        unsigned kind;
        std::string name;
    };
    std::vector<SheetEntry> sheets;
    std::vector<std::string> sst;
    std::vector<Font*> fonts;
    std::vector<std::string_view> xfRecords;
    std::string group;
    bool ended = false;
    while (!ended && recs.next(&r)) {
        std::string_view b = r.body;
        switch (r.type) {
            case 0x000A:
                ended = true;
                break;
            case 0x002F:  // FILEPASS
                fail("encrypted workbooks cannot be read");
            case 0x0031: {  // FONT: records 0-3 are fonts 0-3, BIFF has no font 4
                if (b.size() < 15) fail("record too short");
                Font* f = fonts.empty() ? book.defaultFont() : book.addFont();
                f->setSize(le16(b, 0) / 20.0);
                f->setItalic(le16(b, 2) & 0x0002);
                unsigned color = le16(b, 4);
                f->setColor(color >= 8 && color <= 63 ? static_cast<int>(color) : COLOR_DEFAULT);
                f->setBold(le16(b, 6) >= 700);
                f->setName(std::string_view(readUnicodeString(b, 14, true)));
                if (fonts.size() == 4) fonts.push_back(nullptr);
                fonts.push_back(f);
                break;
            }
            case 0x00E0:  // XF
                if (b.size() < 20) fail("record too short");
                xfRecords.push_back(b);
                break;
            case 0x0085:  // BOUNDSHEET
                sheets.push_back(SheetEntry{le32(b, 0), static_cast<unsigned>(le16(b, 4) >> 8), readUnicodeString(b, 6, true)});
                break;
            case 0x00FC: {  // SST and its CONTINUE records
                Segments seg;
                seg.add(b.substr(std::min<std::size_t>(8, b.size())));
                std::uint32_t unique = le32(b, 4);
                while (recs.peek() == 0x003C) {
                    recs.next(&r);
                    seg.add(r.body);
                }
                // The count is only a claim: stop when the records end.
                for (std::uint32_t i = 0; i < unique && !seg.atEnd(); ++i) sst.push_back(seg.richString());
                break;
            }
            case 0x00EB:  // MSODRAWINGGROUP and its CONTINUE records
                group.append(b.data(), b.size());
                while (recs.peek() == 0x003C) {
                    recs.next(&r);
                    group.append(r.body.data(), r.body.size());
                }
                break;
            default:
                break;
        }
    }
    if (!ended) fail("workbook globals without EOF");
    std::vector<int> store = group.empty() ? std::vector<int>{} : readPictureStore(book, group);
    // Cell formats: every cell XF becomes a format of the book; style XFs give none.
    std::vector<Format*> xfs;
    for (std::string_view x : xfRecords) {
        if (le16(x, 4) & 0x0004) {
            xfs.push_back(nullptr);
            continue;
        }
        Format* f = book.addFormat();
        unsigned font = le16(x, 0);
        if (font < fonts.size() && fonts[font]) f->setFont(fonts[font]);
        unsigned align = static_cast<unsigned char>(x[6]);
        f->setAlignH((align & 7) <= 3 ? static_cast<AlignH>(align & 7) : ALIGNH_GENERAL);
        f->setAlignV(((align >> 4) & 7) <= 2 ? static_cast<AlignV>((align >> 4) & 7) : ALIGNV_BOTTOM);
        f->setWrap(align & 0x08);
        std::uint32_t border = le32(x, 10);
        auto style = [](std::uint32_t v) { return (v & 0xF) ? BORDERSTYLE_THIN : BORDERSTYLE_NONE; };
        f->setBorderLeft(style(border));
        f->setBorderRight(style(border >> 4));
        f->setBorderTop(style(border >> 8));
        f->setBorderBottom(style(border >> 12));
        std::uint32_t fill = le32(x, 14);
        if ((fill >> 26) == 1) {
            f->setFillPattern(FILLPATTERN_SOLID);
            unsigned fore = le16(x, 18) & 0x7F;
            f->setPatternForegroundColor(fore >= 8 && fore <= 63 ? static_cast<int>(fore) : COLOR_DEFAULT);
        }
        xfs.push_back(f);
    }
    for (const SheetEntry& e : sheets) {
        if (e.kind != 0) continue;  // chart and macro sheets
        if (e.pos >= stream.size()) fail("sheet position beyond the workbook");
        Sheet* sheet = book.addSheet(std::string_view(e.name));
        readXlsSheet(book, *sheet, stream, e.pos, sst, store, xfs);
    }
}

}  // namespace

bool readXls(Book& book, std::string_view bytes) {
    std::string stream, error;
    if (!readCompoundStream(bytes, u"Workbook", &stream, &error)) {
        std::string second;
        if (!readCompoundStream(bytes, u"Book", &stream, &second)) {
            book.setError(error);
            return false;
        }
    }
    try {
        readWorkbook(book, stream);
        return true;
    } catch (const XlsReadError& e) {
        book.setError(e.message);
    } catch (const std::bad_alloc&) {
        book.setError("out of memory reading file");
    }
    return false;
}

}  // namespace xl::detail
