// .xls (BIFF8) writing: the workbook globals (fonts, cell formats, palette, sheets, shared
// strings, picture store) and one substream per sheet (sizes, cells, pictures, merges), wrapped in
// a compound file. Records longer than BIFF's 8224-byte limit go on in CONTINUE records.
#include "xl/Book.h"
#include "xl/CompoundFile.h"
#include "xl/Io.h"
#include "xl/Palette.h"
#include "xl/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>

namespace xl::detail {

namespace {

// Limit on the body of one record, without its 4-byte header. Stream::record and sstBody both cut
// at this size.
constexpr std::size_t kMaxRecord = 8224;

// Append-only buffer for record bodies. The integers are built by shifting, so the output is
// little-endian whatever the host's byte order. Arguments wider than the field lose their high
// bits silently, so callers check or clip ranges first.
class Bytes {
public:
    std::string data;
    void u8(unsigned v) { data.push_back(static_cast<char>(v & 0xFF)); }
    void u16(unsigned v) {
        const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
        data.append(b, 2);
    }
    void u32(std::uint32_t v) {
        const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
        data.append(b, 4);
    }
    // Copies the bit pattern with memcpy, which avoids an aliasing violation, and writes the low
    // 32 bits first to get a little-endian IEEE double.
    void f64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        u32(static_cast<std::uint32_t>(bits));
        u32(static_cast<std::uint32_t>(bits >> 32));
    }
    void raw(std::string_view s) { data.append(s.data(), s.size()); }
};

// Collects finished records, each a 16-bit type, a 16-bit body length and the body. The write
// method uses one Stream for the globals and a fresh one per sheet, then joins them, so offsets
// taken from a sheet's Stream are not positions in the workbook stream.
class Stream {
public:
    std::string out;
    // One record; longer bodies continue in CONTINUE records.
    void record(unsigned type, std::string_view body) {
        // An empty body still gives a header with length 0, which is how the end-of-substream
        // records are written. A 10000-byte body becomes a record of 8224 bytes and a CONTINUE of
        // 1776. The cut ignores the content, so the shared strings, which must not be cut at
        // arbitrary bytes, are built by sstBody instead.
        std::size_t first = std::min(body.size(), kMaxRecord);
        header(type, first);
        out.append(body.data(), first);
        for (std::size_t at = first; at < body.size(); at += kMaxRecord) {
            std::size_t n = std::min(kMaxRecord, body.size() - at);
            header(0x003C, n);
            out.append(body.data() + at, n);
        }
    }
    // Writes just the header. The caller has to append exactly len bytes afterwards, or readers
    // lose their place in the stream.
    void header(unsigned type, std::size_t len) {
        Bytes b;
        b.u16(type);
        b.u16(static_cast<unsigned>(len));
        out += b.data;
    }
};

// Decides between one and two bytes per character. An empty string counts as Latin-1 and so takes
// the compressed form.
bool isLatin1(std::u16string_view s) {
    for (char16_t c : s)
        if (c > 0xFF) return false;
    return true;
}

// In compressed form the high byte of a character is dropped, so compressed may be true only when
// isLatin1 holds for the whole string, not just for the piece being appended.
void appendChars(Bytes& b, std::u16string_view s, bool compressed) {
    for (char16_t c : s) {
        if (compressed) b.u8(c);
        else b.u16(c);
    }
}

// XLUnicodeString (16-bit length) or ShortXLUnicodeString (8-bit length).
void putUnicodeString(Bytes& b, std::u16string_view s, bool shortLength) {
    bool compressed = isLatin1(s);
    // The count is in UTF-16 units, not bytes. With shortLength it is a single byte, so callers
    // clip to 255 or less: font names to 255, sheet names to 31.
    if (shortLength) b.u8(static_cast<unsigned>(s.size()));
    else b.u16(static_cast<unsigned>(s.size()));
    b.u8(compressed ? 0 : 1);
    appendChars(b, s, compressed);
}

// The limit counts UTF-16 units, the same unit as the length fields that the result is written
// behind.
std::u16string clipped(std::u16string s, std::size_t max) {
    if (s.size() > max) s.resize(max);
    return s;
}

// ---------------------------------------------------------------- office drawing records

void artHeader(Bytes& b, unsigned ver, unsigned inst, unsigned type, std::size_t len) {
    // The version fills the low 4 bits and the instance the 12 above: version 2 with instance 75
    // gives 0x04B2. The length excludes this 8-byte header, so a container's length is the sum of
    // its children with their headers.
    b.u16((inst << 4) | ver);
    b.u16(type);
    b.u32(static_cast<std::uint32_t>(len));
}

// The result is exactly 16 bytes, which the fixed lengths 17 and 36 in drawingGroup count on. It
// depends on the bytes alone, so identical images get the same id.
std::string uidOf(const std::string& bytes) {
    // Any 16 bytes that tell pictures apart will do; two FNV-1a hashes.
    std::uint64_t h1 = 1469598103934665603ULL, h2 = 1099511628211ULL * 31;
    for (unsigned char c : bytes) {
        h1 = (h1 ^ c) * 1099511628211ULL;
        h2 = (h2 ^ c) * 0x100000001B3ULL + 7;
    }
    Bytes b;
    b.u32(static_cast<std::uint32_t>(h1));
    b.u32(static_cast<std::uint32_t>(h1 >> 32));
    b.u32(static_cast<std::uint32_t>(h2));
    b.u32(static_cast<std::uint32_t>(h2 >> 32));
    return b.data;
}

// A sheet's drawing: its id, its pictures and the shape-id clusters it takes. Shape ids come in
// clusters of 1024; the patriarch takes the first id of the drawing's first cluster and the
// pictures the ids after it, running on into the drawing's further clusters.
struct SheetDrawing {
    int dgId = 0;
    int shapes = 0;  // pictures
    int firstCluster = 1;
    // One id for the patriarch plus one per picture, rounded up to whole clusters. 1023 pictures
    // need 1024 ids and fit in 1 cluster; 1024 pictures need 1025 ids and take 2.
    int clusters() const { return (shapes + 1 + 1023) / 1024; }
    // Shape id of the patriarch. Cluster numbers start at 1, so the first drawing's base is 1024
    // and its pictures are 1025, 1026 and so on.
    int baseId() const { return firstCluster * 1024; }
};

// Builds the body of the one drawing group record in the globals. The parts are built inside out
// because an art header states the length of what follows it: blip, then its store entry, the
// store container and the outer container. refCounts needs an entry for every picture of the book,
// indexed by picture id.
std::string drawingGroup(const Book& book, const std::vector<SheetDrawing>& drawings,
                         const std::vector<int>& refCounts) {
    // Blip store: one BSE per picture of the book, the image embedded in it.
    Bytes store;
    for (int i = 0; i < book.pictureSize(); ++i) {
        const Picture& p = *book.picture(i);
        const bool png = p.type == PICTURETYPE_PNG;
        const std::string uid = uidOf(p.bytes);
        Bytes blip;
        // The 17 bytes ahead of the image are the 16-byte uid and one tag byte.
        artHeader(blip, 0, png ? 0x6E0 : 0x46A, png ? 0xF01E : 0xF01D, 17 + p.bytes.size());
        blip.raw(uid);
        blip.u8(0xFF);
        blip.raw(p.bytes);
        Bytes bse;
        // 36 is the fixed part of the entry: two type bytes, the 16-byte uid, a 2-byte tag, three
        // 32-bit fields and four single bytes. Adding or removing a field below means changing
        // this number too.
        artHeader(bse, 2, png ? 6 : 5, 0xF007, 36 + blip.data.size());
        bse.u8(png ? 6 : 5);
        bse.u8(png ? 6 : 5);
        bse.raw(uid);
        bse.u16(0x00FF);
        bse.u32(static_cast<std::uint32_t>(blip.data.size()));
        // Number of placements of this picture over the sheets, so an image used on three spots is
        // stored once with a count of 3. It is 0 for a picture that was added to the book but
        // never placed.
        bse.u32(static_cast<std::uint32_t>(refCounts[static_cast<std::size_t>(i)]));
        bse.u32(0);
        bse.u8(0);
        bse.u8(0);
        bse.u8(0);
        bse.u8(0);
        bse.raw(blip.data);
        store.raw(bse.data);
    }
    Bytes dgg;
    int spidMax = 0, shapes = 0, clusters = 0;
    for (const SheetDrawing& d : drawings) {
        // One above the highest shape id in use, since a drawing's last picture has the id
        // baseId() + shapes.
        spidMax = std::max(spidMax, d.baseId() + d.shapes + 1);
        shapes += d.shapes + 1;
        clusters += d.clusters();
    }
    // 16 bytes for the four totals below, plus 8 per cluster entry. The entry loop runs
    // d.clusters() times for each drawing, which is the same sum.
    artHeader(dgg, 0, 0, 0xF006, 16 + 8 * static_cast<std::size_t>(clusters));
    dgg.u32(static_cast<std::uint32_t>(spidMax));
    dgg.u32(static_cast<std::uint32_t>(clusters + 1));
    dgg.u32(static_cast<std::uint32_t>(shapes));
    dgg.u32(static_cast<std::uint32_t>(drawings.size()));
    // One entry per cluster: its drawing and the next free id in it (1024 for a full cluster).
    for (const SheetDrawing& d : drawings) {
        int left = d.shapes + 1;
        for (int c = 0; c < d.clusters(); ++c, left -= 1024) {
            dgg.u32(static_cast<std::uint32_t>(d.dgId));
            dgg.u32(static_cast<std::uint32_t>(left >= 1024 ? 1024 : left + 1));
        }
    }
    Bytes opt;
    // 18 bytes are three properties of 6 bytes each, a 16-bit id and a 32-bit value; the instance
    // 3 states their number.
    artHeader(opt, 3, 3, 0xF00B, 18);
    opt.u16(0x00BF);
    opt.u32(0x00080008);
    opt.u16(0x0181);
    opt.u32(0x08000041);
    opt.u16(0x01C0);
    opt.u32(0x08000040);
    Bytes storeC;
    // The instance field holds the number of store entries. Entries stay in the order of the
    // book's pictures, because pictureShape refers to them by position.
    artHeader(storeC, 0xF, static_cast<unsigned>(book.pictureSize()), 0xF001, store.data.size());
    storeC.raw(store.data);
    Bytes all;
    artHeader(all, 0xF, 0, 0xF000, dgg.data.size() + storeC.data.size() + opt.data.size());
    all.raw(dgg.data);
    all.raw(storeC.data);
    all.raw(opt.data);
    return all.data;
}

// The shape container of one picture, through its (empty) client data.
std::string pictureShape(const Sheet& sheet, const PlacedPicture& p, int spid) {
    int rowEnd, colEnd, xEnd, yEnd;
    sheet.pictureAnchor(p, &rowEnd, &colEnd, &xEnd, &yEnd);
    // Offsets are stored in 1/1024 of the column width and 1/256 of the row height.
    int col = p.col, row = p.row, x = p.offsetX, y = p.offsetY;
    while (col < kMaxCols - 1 && sheet.colWidthPx(col) > 0 && x >= sheet.colWidthPx(col)) x -= sheet.colWidthPx(col++);
    while (row < kMaxRows - 1 && sheet.rowHeightPx(row) > 0 && y >= sheet.rowHeightPx(row)) y -= sheet.rowHeightPx(row++);
    // Scales a pixel offset to the cell's units, rounded. In a 64-pixel column, 32 pixels give 512
    // of 1024. A value that rounds up to the full unit is held at unit - 1, so the corner stays in
    // its own cell, and a hidden cell of size 0 gives 0 instead of a division by zero.
    auto frac = [](int px, int size, int unit) {
        return size <= 0 ? 0 : std::min(unit - 1, static_cast<int>(static_cast<double>(px) * unit / size + 0.5));
    };
    Bytes sp;
    // Instance 75 is the picture-frame shape type, and the flags written after the id say that the
    // shape has an anchor and a shape type.
    artHeader(sp, 2, 75, 0xF00A, 8);
    sp.u32(static_cast<std::uint32_t>(spid));
    sp.u32(0x00000A00);
    Bytes opt;
    artHeader(opt, 3, 2, 0xF00B, 12);
    opt.u16(0x007F);
    opt.u32(0x00800080);
    opt.u16(0x4104);
    // References into the blip store count from 1, with 0 meaning no picture, hence the + 1 on the
    // zero-based picture id. The 0x4000 bit in the property id marks the value as such a
    // reference.
    opt.u32(static_cast<std::uint32_t>(p.pictureId + 1));
    Bytes anchor;
    // 18 bytes: the move/size flag, then column, x, row and y for the top left corner and the same
    // four for the bottom right one.
    artHeader(anchor, 0, 0, 0xF010, 18);
    anchor.u16(p.position == POSITION_MOVE_AND_SIZE ? 0 : p.position == POSITION_ONLY_MOVE ? 2 : 3);
    anchor.u16(static_cast<unsigned>(col));
    anchor.u16(static_cast<unsigned>(frac(x, sheet.colWidthPx(col), 1024)));
    anchor.u16(static_cast<unsigned>(row));
    anchor.u16(static_cast<unsigned>(frac(y, sheet.rowHeightPx(row), 256)));
    anchor.u16(static_cast<unsigned>(colEnd));
    anchor.u16(static_cast<unsigned>(frac(xEnd, sheet.colWidthPx(colEnd), 1024)));
    anchor.u16(static_cast<unsigned>(rowEnd));
    anchor.u16(static_cast<unsigned>(frac(yEnd, sheet.rowHeightPx(rowEnd), 256)));
    Bytes client;
    artHeader(client, 0, 0, 0xF011, 0);
    Bytes c;
    artHeader(c, 0xF, 0, 0xF004, sp.data.size() + opt.data.size() + anchor.data.size() + client.data.size());
    c.raw(sp.data);
    c.raw(opt.data);
    c.raw(anchor.data);
    c.raw(client.data);
    return c.data;
}

// Body of the OBJ record that follows a picture's drawing record. It is a run of subrecords, each
// with a 16-bit type, a 16-bit length and that many bytes, closed by a zero type and length. The
// common part's 0x12 covers three 16-bit fields and the 12 zero bytes.
std::string pictureObj(int objectId) {
    Bytes b;
    b.u16(0x15);  // common object data
    b.u16(0x12);
    b.u16(8);     // picture
    b.u16(static_cast<unsigned>(objectId));
    b.u16(0x6011);
    for (int i = 0; i < 12; ++i) b.u8(0);
    b.u16(0x07);  // clipboard format
    b.u16(2);
    b.u16(0xFFFF);
    b.u16(0x08);  // picture flags
    b.u16(2);
    b.u16(0x0001);
    b.u32(0);     // end
    return b.data;
}

// ---------------------------------------------------------------- workbook

struct Writer {
    Book& book;
    std::vector<const Font*> fonts;                       // record order, from record 4 on
    std::unordered_map<const Font*, unsigned> fontIndex;  // as cell formats refer to them
    std::unordered_map<const Format*, unsigned> xfIndex;
    std::vector<std::u16string> strings;
    std::unordered_map<std::string, std::uint32_t> stringIndex;
    std::uint32_t stringUses = 0;

    unsigned fontOf(const Font* f) const {
        auto it = fontIndex.find(f);
        // An unknown or null font falls back to the default font, index 0.
        return it == fontIndex.end() ? 0 : it->second;
    }
    unsigned xfOf(const Format* f) const {
        auto it = xfIndex.find(f);
        // Record 15 is the plain cell format, written right after the 15 style records. Cells,
        // rows and columns without a format of their own, whose pointer is null, end up there.
        return it == xfIndex.end() ? 15 : it->second;
    }
    // Returns the zero-based number of a text in the shared string table, adding it on first
    // sight. Call it exactly once per string cell, since it also counts uses: three cells with the
    // same text leave stringUses at 3 and add one string.
    std::uint32_t stringId(const std::string& utf8) {
        ++stringUses;
        auto [it, added] = stringIndex.emplace(utf8, static_cast<std::uint32_t>(strings.size()));
        if (added) {
            strings.push_back(toUtf16(utf8));
            if (strings.back().size() > 32767) tooLong = true;
        }
        return it->second;
    }
    bool tooLong = false;

    static std::string fontRecord(const Font& f) {
        Bytes b;
        // Font height is stored in twentieths of a point, so 11 points become 220.
        b.u16(static_cast<unsigned>(std::lround(f.size() * 20)));
        b.u16((f.italic() ? 0x0002 : 0) | (f.bold() ? 0x0001 : 0));  // old readers take bold from here
        // A color that is not in the palette becomes 0x7FFF, the automatic font color.
        b.u16(paletteRgb(f.color()) >= 0 ? static_cast<unsigned>(f.color()) : 0x7FFF);
        b.u16(f.bold() ? 700 : 400);
        b.u16(0);
        b.u8(0);
        b.u8(0);
        b.u8(1);  // default character set
        b.u8(0);
        putUnicodeString(b, clipped(toUtf16(f.name()), 255), true);
        return b.data;
    }

    // Body of one cell format record. With style set it describes a style, otherwise a cell format
    // whose parent is style 0. A null f keeps the defaults: general alignment, bottom, no borders
    // and no fill.
    static std::string xfRecord(unsigned font, bool style, const Format* f, unsigned numberFormat = 0) {
        Bytes b;
        b.u16(font);
        b.u16(numberFormat);
        b.u16(style ? 0xFFF5 : 0x0001);
        // Starting values for a record without a format: vertical 2 is bottom, and 64 and 65 are
        // the automatic foreground and background colors.
        unsigned alc = 0, alcV = 2, wrap = 0;
        std::uint32_t border1 = 0, border2 = 0;
        unsigned fls = 0, fore = 64, back = 65;
        if (f) {
            alc = static_cast<unsigned>(f->alignH()) & 7;
            alcV = static_cast<unsigned>(f->alignV()) & 7;
            wrap = f->wrap() ? 1 : 0;
            auto dg = [](BorderStyle s) -> std::uint32_t { return s == BORDERSTYLE_THIN ? 1 : 0; };
            // Line styles take four bits per side, in the order left, right, top, bottom. Thin
            // left and top borders alone give 0x0101. The 7-bit border colors follow, left and
            // right in this word at bits 16 and 23, top and bottom in the next one; 8 is the
            // palette's first entry.
            border1 = dg(f->borderLeft()) | (dg(f->borderRight()) << 4) | (dg(f->borderTop()) << 8) |
                      (dg(f->borderBottom()) << 12);
            if (f->borderLeft()) border1 |= 8u << 16;
            if (f->borderRight()) border1 |= 8u << 23;
            if (f->borderTop()) border2 |= 8u;
            if (f->borderBottom()) border2 |= 8u << 7;
            if (f->fillPattern() == FILLPATTERN_SOLID) {
                fls = 1;
                fore = paletteRgb(f->patternForegroundColor()) >= 0 ? static_cast<unsigned>(f->patternForegroundColor()) : 64;
                back = 64;
            }
        }
        // Horizontal alignment in bits 0 to 2, wrap in bit 3, vertical from bit 4. Horizontal 2
        // with wrap and vertical 1 gives 0x1A.
        b.u8(alc | (wrap << 3) | (alcV << 4));
        b.u8(0);
        b.u8(0);
        b.u8(style ? 0 : 0xF8);
        b.u32(border1);
        b.u32(border2 | (fls << 26));
        b.u16(fore | (back << 7));
        return b.data;
    }

    std::string sstBody(std::vector<std::size_t>* bucketOffsets, std::vector<std::size_t>* bucketRecordOffsets,
                        std::size_t dsst, std::vector<std::size_t>* recordBreaks) {
        // Built record by record so that CONTINUE boundaries fall where BIFF wants them: never
        // inside a string header, and a string cut in its characters goes on with a flags byte.
        Stream s;
        // The body under construction. Its size is also the position within the record, which the
        // room and offset calculations below rely on, so bytes for the table must go through it
        // and not straight to s.out.
        Bytes rec;
        rec.u32(stringUses);
        rec.u32(static_cast<std::uint32_t>(strings.size()));
        bool first = true;
        std::size_t recStart = 0;  // offset of the current record's header in s.out
        // Closes the current record and opens the next. The first one goes out as the shared
        // string record and later ones as CONTINUE. Because recStart moves along, offsets taken
        // afterwards belong to the new record.
        auto flush = [&]() {
            s.header(first ? 0x00FC : 0x003C, rec.data.size());
            s.out += rec.data;
            recordBreaks->push_back(s.out.size());
            rec.data.clear();
            first = false;
            recStart = s.out.size();
        };
        for (std::size_t i = 0; i < strings.size(); ++i) {
            const std::u16string& str = strings[i];
            const bool compressed = isLatin1(str);
            const std::size_t charSize = compressed ? 1 : 2;
            // Starts a new record unless the 3-byte header and at least one character still fit.
            // That keeps the header whole and in the same record as the start of its text.
            if (rec.data.size() + 3 + charSize > kMaxRecord) flush();
            // Must come after the flush above. Taken earlier, the offset would point at the end of
            // the old record rather than at the string's header.
            if (i % dsst == 0) {
                bucketOffsets->push_back(recStart + 4 + rec.data.size());
                bucketRecordOffsets->push_back(4 + rec.data.size());
            }
            rec.u16(static_cast<unsigned>(str.size()));
            rec.u8(compressed ? 0 : 1);
            std::size_t at = 0;
            while (at < str.size()) {
                // Whole characters only: with 1 byte left and two-byte characters room is 0, and
                // the byte stays unused. As first string, 10000 Latin-1 characters start after 8 +
                // 3 bytes, so 8213 go here; the CONTINUE takes its flags byte and the other 1787.
                std::size_t room = (kMaxRecord - rec.data.size()) / charSize;
                if (room == 0) {
                    flush();
                    rec.u8(compressed ? 0 : 1);
                    continue;
                }
                std::size_t n = std::min(room, str.size() - at);
                appendChars(rec, std::u16string_view(str).substr(at, n), compressed);
                at += n;
            }
        }
        // Writes the last record. With no strings at all this still produces the table's header
        // with two zero counts.
        flush();
        return s.out;
    }

    bool write(std::string* result);
};

// Checks limits and numbers strings and drawings, then writes the globals, then the sheets. On
// failure it sets the book's error and returns false before result is touched. The globals hold
// the sheets' stream positions, which are unknown until the sheets are appended, so those fields
// are patched later.
bool Writer::write(std::string* result) {
    for (const auto& sheetPtr : book.sheets()) {
        const Sheet& s = *sheetPtr;
        // lastRow and lastCol are one past the end, hence 65536 and 256 here, while the checks
        // below compare zero-based indexes with 65535 and 255.
        if (s.lastRow() > 65536 || s.lastCol() > 256) {
            book.setError("too many rows or columns for an .xls sheet: " + std::string(s.name()));
            return false;
        }
        for (const auto& [first, r] : s.colRanges())
            if (first > 255) {
                book.setError("column width beyond the last .xls column");
                return false;
            }
        // The row map is ordered by row, so its last key is the largest and checking that one is
        // enough.
        if (!s.rowInfos().empty() && s.rowInfos().rbegin()->first > 65535) {
            book.setError("row height beyond the last .xls row");
            return false;
        }
        for (int i = 0; i < s.mergeSize(); ++i) {
            int r2, c2;
            s.merge(i, nullptr, &r2, nullptr, &c2);
            if (r2 > 65535 || c2 > 255) {
                book.setError("merged range beyond the last .xls row or column");
                return false;
            }
        }
        for (const PlacedPicture& p : s.placedPictures()) {
            int rowEnd, colEnd;
            s.pictureAnchor(p, &rowEnd, &colEnd, nullptr, nullptr);
            if (rowEnd > 65535 || colEnd > 255) {
                book.setError("picture beyond the last .xls row or column");
                return false;
            }
        }
    }
    // Fonts: records 0-3 are the default font; BIFF has no font 4, so record k >= 4 is font k + 1.
    fontIndex[book.defaultFont()] = 0;
    for (int i = 1; i < book.fontSize(); ++i) {
        const Font* f = book.font(i);
        fonts.push_back(f);
        // The size is taken after the push: the first extra font goes out as record 4 and gets
        // index 5, the next one index 6.
        fontIndex[f] = static_cast<unsigned>(fonts.size() + 4);
    }
    // Formats follow the 15 styles and the default cell format, so format i is record 16 + i. The
    // XF loops below must keep that order and count.
    for (int i = 0; i < book.formatSize(); ++i) xfIndex[book.format(i)] = 16 + static_cast<unsigned>(i);

    // Shared strings first: the sheets refer to them by number, in cell order.
    std::vector<std::uint32_t> cellStrings;
    for (const auto& sheetPtr : book.sheets())
        for (const auto& [r, row] : sheetPtr->rowsOfCells())
            for (const Cell& c : row.cells)
                if (c.type == CELLTYPE_STRING) cellStrings.push_back(stringId(c.str));
    std::size_t nextString = 0;
    if (tooLong) {
        // A cell holds at most 32767 characters; a longer text would not fit its length field.
        book.setError("text longer than 32767 characters");
        return false;
    }

    // Drawings: sheets with pictures get drawing ids 1, 2, ...
    std::vector<SheetDrawing> drawings;
    std::vector<int> drawingOfSheet;
    std::vector<int> refCounts(static_cast<std::size_t>(book.pictureSize()), 0);
    for (const auto& sheetPtr : book.sheets()) {
        int n = sheetPtr->pictureSize();
        // Object ids of a sheet are 16-bit; shape ids run on through as many clusters as needed.
        if (n > 65534) {
            book.setError("too many pictures on one .xls sheet");
            return false;
        }
        // Index into drawings, or -1 for a sheet without pictures. One entry per sheet is pushed,
        // so the sheet loop can index it directly.
        drawingOfSheet.push_back(n ? static_cast<int>(drawings.size()) : -1);
        if (n) {
            // Clusters are handed out without overlap. A first sheet with 1500 pictures takes
            // clusters 1 and 2 (ids 1024 to 2524), and the next drawing starts at cluster 3, id
            // 3072.
            const int first = drawings.empty() ? 1 : drawings.back().firstCluster + drawings.back().clusters();
            drawings.push_back(SheetDrawing{static_cast<int>(drawings.size()) + 1, n, first});
        }
        for (const PlacedPicture& p : sheetPtr->placedPictures()) ++refCounts[static_cast<std::size_t>(p.pictureId)];
    }

    // ---- globals ----
    Stream g;
    // Start record of a substream: 0x0600 is the BIFF8 version and kind tells the globals (0x0005)
    // from a worksheet (0x0010).
    auto bof = [](unsigned kind) {
        Bytes b;
        b.u16(0x0600);
        b.u16(kind);
        b.u16(0x0DBB);
        b.u16(0x07CC);
        b.u32(0x00000041);
        b.u32(0x00000006);
        return b.data;
    };
    g.record(0x0809, bof(0x0005));
    {
        Bytes b;
        b.u16(1200);  // texts are UTF-16
        g.record(0x0042, b.data);
    }
    {
        Bytes b;
        b.u16(0x0168);
        b.u16(0x001E);
        b.u16(0x3A5C);
        b.u16(0x2328);
        b.u16(0x0038);
        b.u16(0);
        b.u16(0);
        b.u16(1);
        b.u16(0x0258);
        g.record(0x003D, b.data);
    }
    const std::string defaultFont = fontRecord(*book.defaultFont());
    // Four copies, to fill the font records 0 to 3 that stand before the skipped index.
    for (int i = 0; i < 4; ++i) g.record(0x0031, defaultFont);
    for (const Font* f : fonts) g.record(0x0031, fontRecord(*f));
    // Number formats: the built-in ones by their index, any other as a FORMAT record of its own.
    std::map<std::string, unsigned> numberFormats = {{"0", 1}, {"0.00", 2}, {"#,##0", 3}, {"#,##0.00", 4}};
    for (int i = 0; i < book.formatSize(); ++i) {
        const std::string& text = book.format(i)->numFormat();
        // Texts skipped here as empty or longer than 255 never enter the map, so their formats get
        // number format 0, General, below. A text already present is skipped because its number is
        // shared.
        if (text.empty() || numberFormats.count(text) || text.size() > 255) continue;
        // The map starts with the four built-in entries, so subtracting 4 counts the custom ones
        // so far: the first gets 164, the next 165. Adding a built-in entry above means changing
        // the 4.
        const unsigned index = 164 + static_cast<unsigned>(numberFormats.size() - 4);
        numberFormats.emplace(text, index);
        Bytes b;
        b.u16(index);
        b.u16(static_cast<unsigned>(text.size()));
        b.u8(0);
        for (char c : text) b.u8(static_cast<unsigned char>(c));
        g.record(0x041E, b.data);
    }
    for (int i = 0; i < 15; ++i) g.record(0x00E0, xfRecord(0, true, nullptr));
    g.record(0x00E0, xfRecord(0, false, nullptr));
    for (int i = 0; i < book.formatSize(); ++i) {
        const Format* f = book.format(i);
        const auto number = numberFormats.find(f->numFormat());
        g.record(0x00E0, xfRecord(fontOf(f->font()), false, f, number == numberFormats.end() ? 0 : number->second));
    }
    {
        Bytes b;
        b.u16(0x8000);
        b.u8(0);
        b.u8(0xFF);
        g.record(0x0293, b.data);
    }
    {
        Bytes b;
        b.u16(56);
        // The palette record replaces entries 8 to 63, the 56 that can be changed. Font and fill
        // colors are written as indexes, so they need this table to show the intended shades.
        for (int i = 8; i < 64; ++i) {
            auto rgb = static_cast<std::uint32_t>(paletteRgb(i));
            b.u8(rgb >> 16);
            b.u8(rgb >> 8);
            b.u8(rgb);
            b.u8(0);
        }
        g.record(0x0092, b.data);
    }
    std::vector<std::size_t> sheetPosFields;
    for (const auto& sheetPtr : book.sheets()) {
        Bytes b;
        b.u32(0);  // stream position, patched below
        b.u8(0);
        b.u8(0);
        std::u16string name = clipped(toUtf16(sheetPtr->name()), 31);
        // A sheet needs a name, so an empty one is numbered by position. sheetPosFields has no
        // entry for this sheet yet, hence the + 1: the third sheet becomes Sheet3.
        if (name.empty()) name = u"Sheet" + toUtf16(std::to_string(sheetPosFields.size() + 1));
        putUnicodeString(b, name, true);
        // Offset of the position field: 4 skips the record header and the field comes first in the
        // body. It has to be taken before the record is appended.
        sheetPosFields.push_back(g.out.size() + 4);
        g.record(0x0085, b.data);
    }
    // The link table and the built-in names of the sheets' print areas and repeated rows: one
    // SUPBOOK for this book, one EXTERNSHEET entry per sheet, then the NAME records.
    {
        struct BuiltInName {
            unsigned code;  // 0x06 Print_Area, 0x07 Print_Titles
            std::size_t sheet;
            unsigned rowFirst, rowLast, colFirst, colLast;
        };
        std::vector<BuiltInName> names;
        for (std::size_t i = 0; i < book.sheets().size(); ++i) {
            // Unset print areas and repeated rows are recognized by negative starts, and ranges
            // that end before they start are ignored. Ends past the .xls limits are clipped, and
            // repeated rows span columns 0 to 255.
            const PageSetup& page = book.sheets()[i]->pageSetup();
            if (page.printRowFirst >= 0 && page.printColFirst >= 0 && page.printRowLast >= page.printRowFirst &&
                page.printColLast >= page.printColFirst)
                names.push_back({0x06, i, static_cast<unsigned>(page.printRowFirst),
                                 static_cast<unsigned>(std::min(page.printRowLast, 0xFFFF)),
                                 static_cast<unsigned>(page.printColFirst),
                                 static_cast<unsigned>(std::min(page.printColLast, 0xFF))});
            if (page.repeatRowFirst >= 0 && page.repeatRowLast >= page.repeatRowFirst)
                names.push_back({0x07, i, static_cast<unsigned>(page.repeatRowFirst),
                                 static_cast<unsigned>(std::min(page.repeatRowLast, 0xFFFF)), 0, 0xFF});
        }
        if (!names.empty()) {
            Bytes supbook;
            supbook.u16(static_cast<unsigned>(book.sheets().size()));
            // Marks the entry as a reference to this workbook itself instead of an external file.
            supbook.u16(0x0401);
            g.record(0x01AE, supbook.data);
            Bytes externs;
            externs.u16(static_cast<unsigned>(book.sheets().size()));
            for (std::size_t i = 0; i < book.sheets().size(); ++i) {
                // Supporting book 0, then first and last sheet. One entry per sheet in sheet order
                // makes the entry number equal to the sheet number, which the formulas below use.
                externs.u16(0);
                externs.u16(static_cast<unsigned>(i));
                externs.u16(static_cast<unsigned>(i));
            }
            g.record(0x0017, externs.data);
            // Excel keeps built-in names in the order of their codes, then of their sheets.
            std::stable_sort(names.begin(), names.end(),
                             [](const BuiltInName& a, const BuiltInName& b) { return a.code < b.code; });
            for (const BuiltInName& n : names) {
                Bytes b;
                b.u16(0x0020);  // a built-in name
                b.u8(0);
                b.u8(1);        // one character: the name's code
                b.u16(11);      // the formula: one tArea3d
                b.u16(0);
                // The owning sheet counts from 1 here, since 0 would make the name global, while
                // the reference in the formula below counts from 0.
                b.u16(static_cast<unsigned>(n.sheet + 1));
                b.u8(0);
                b.u8(0);
                b.u8(0);
                b.u8(0);
                b.u8(0);  // 8-bit characters
                b.u8(n.code);
                // The token byte, the sheet reference and four 16-bit bounds make up the 11 bytes
                // announced above.
                b.u8(0x3B);  // tArea3d, absolute rows and columns
                b.u16(static_cast<unsigned>(n.sheet));
                b.u16(n.rowFirst);
                b.u16(n.rowLast);
                b.u16(n.colFirst);
                b.u16(n.colLast);
                g.record(0x0018, b.data);
            }
        }
    }
    if (!drawings.empty()) g.record(0x00EB, drawingGroup(book, drawings, refCounts));
    {
        // Strings per bucket of the lookup table: at least 8, and more for big tables so that
        // there are at most 128 buckets. 1000 strings give 8 per bucket and 125 buckets; 100000
        // give 782 and 128.
        const std::size_t dsst = std::max<std::size_t>(8, strings.size() / 128 + 1);
        std::vector<std::size_t> offsets, recordOffsets, breaks;
        const std::size_t sstStart = g.out.size();
        g.out += sstBody(&offsets, &recordOffsets, dsst, &breaks);
        Bytes ext;
        ext.u16(static_cast<unsigned>(dsst));
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            // sstBody counts from the start of its own output. Adding sstStart turns that into a
            // position in the workbook stream, which holds because the globals come first in it.
            ext.u32(static_cast<std::uint32_t>(sstStart + offsets[i]));
            ext.u16(static_cast<unsigned>(recordOffsets[i]));
            ext.u16(0);
        }
        g.record(0x00FF, ext.data);
    }
    g.record(0x000A, {});

    // ---- sheets ----
    std::string all = g.out;
    for (std::size_t si = 0; si < book.sheets().size(); ++si) {
        const Sheet& s = *book.sheets()[si];
        const std::uint32_t pos = static_cast<std::uint32_t>(all.size());
        // Writes the sheet's start, little-endian, into the field reserved in the globals. The
        // globals sit at the front of all, so offsets recorded in g.out are still valid here.
        for (int k = 0; k < 4; ++k) all[sheetPosFields[si] + k] = static_cast<char>((pos >> (8 * k)) & 0xFF);
        Stream w;
        w.record(0x0809, bof(0x0010));
        // Twentieths of a point, kept to 15 bits because the top bit of a row's height field is a
        // flag.
        const unsigned defaultHeight = static_cast<unsigned>(std::lround(s.defaultRowHeight() * 20)) & 0x7FFF;
        {
            Bytes b;
            b.u16(0);
            b.u16(defaultHeight);
            w.record(0x0225, b.data);
        }
        const PageSetup& page = s.pageSetup();
        if (page.landscape || page.fitPagesWide > 0) {
            Bytes ws;  // WSBOOL: Excel's defaults, and fit to pages when asked
            ws.u16(page.fitPagesWide > 0 ? 0x05C1 : 0x04C1);
            w.record(0x0081, ws.data);
        }
        {
            // SETUP on every sheet: without it readers print on their own default paper.
            Bytes b;
            b.u16(static_cast<unsigned>(s.paperSize()));
            b.u16(100);
            b.u16(1);
            b.u16(static_cast<unsigned>(std::max(page.fitPagesWide, 0)));
            b.u16(0);  // as many pages high as it takes
            b.u16(page.landscape ? 0x0000 : 0x0002);
            b.u16(600);
            b.u16(600);
            b.f64(0.5);
            b.f64(0.5);
            b.u16(1);
            w.record(0x00A1, b.data);
        }
        {
            Bytes b;
            b.u16(8);
            w.record(0x0055, b.data);
        }
        for (const auto& [first, r] : s.colRanges()) {
            Bytes b;
            b.u16(static_cast<unsigned>(first));
            b.u16(static_cast<unsigned>(std::min(r.last, 255)));
            // Width in 1/256 of a digit, padding included: the pixels Excel shows, over 7.
            int px = s.colWidthPx(first);
            // For a hidden column the pixels come from the stored width, so it has its old size
            // when shown again. 8.43 digits give 59 + 5 = 64 pixels; below one digit the scale is
            // 12 pixels per digit, so 0.5 gives 6.
            if (r.hidden) px = r.width >= 1 ? static_cast<int>(r.width * 7 + 0.5) + 5 : static_cast<int>(r.width * 12 + 0.5);
            // 64 pixels become 64 * 256 / 7, rounded to 2341. The cap keeps the result within the
            // 16-bit field.
            b.u16(static_cast<unsigned>(std::min(65535L, std::lround(px * 256.0 / 7.0))));
            b.u16(xfOf(r.format));
            b.u16(r.hidden ? 1 : 0);
            b.u16(0);
            w.record(0x007D, b.data);
        }
        {
            Bytes b;
            b.u32(static_cast<std::uint32_t>(s.firstRow()));
            b.u32(static_cast<std::uint32_t>(s.lastRow()));
            b.u16(static_cast<unsigned>(s.firstCol()));
            b.u16(static_cast<unsigned>(s.lastCol()));
            b.u16(0);
            w.record(0x0200, b.data);
        }
        // Rows: those with cells and those with a height.
        const auto& cellRows = s.rowsOfCells();
        const auto& infos = s.rowInfos();
        auto rowRecord = [&](int row) {
            Bytes b;
            auto cr = cellRows.find(row);
            b.u16(static_cast<unsigned>(row));
            // Takes the row's cells as non-empty and ordered by column. The second bound is one
            // past the last cell, and a row with just a height has 0 for both.
            b.u16(cr == cellRows.end() ? 0 : static_cast<unsigned>(cr->second.cells.front().col));
            b.u16(cr == cellRows.end() ? 0 : static_cast<unsigned>(cr->second.cells.back().col + 1));
            auto info = infos.find(row);
            std::uint32_t flags = 0x0100;
            if (info != infos.end()) {
                // A row with its own entry stores that height and sets 0x40 to keep readers from
                // fitting it anew. 0x20 hides the row, and 0x80 says that the format number in the
                // upper 16 bits applies.
                b.u16(static_cast<unsigned>(std::lround(info->second.height * 20)) & 0x7FFF);
                flags |= 0x40;
                if (info->second.hidden) flags |= 0x20;
                if (info->second.format) flags |= 0x80 | (xfOf(info->second.format) << 16);
                else flags |= 15u << 16;
            } else {
                b.u16(0x8000 | defaultHeight);
                flags |= 15u << 16;
            }
            b.u16(0);
            b.u16(0);
            b.u32(flags);
            w.record(0x0208, b.data);
        };
        {
            auto a = cellRows.begin();
            auto h = infos.begin();
            // Merges two maps ordered by row, so rows come out ascending and a row found in both
            // is written once. An exhausted map counts as INT32_MAX and can't win while the other
            // still has rows.
            while (a != cellRows.end() || h != infos.end()) {
                int ra = a == cellRows.end() ? INT32_MAX : a->first;
                int rh = h == infos.end() ? INT32_MAX : h->first;
                int r = std::min(ra, rh);
                rowRecord(r);
                if (ra == r) ++a;
                if (rh == r) ++h;
            }
        }
        // Cells: the most frequent records, appended in place.
        Bytes cellOut;
        // Borrows the sheet's buffer so cells are written straight into it, without a temporary
        // per record. Until the swap back below, w is empty and must not be written to.
        cellOut.data.swap(w.out);
        for (const auto& [row, cells] : cellRows) {
            for (const Cell& c : cells.cells) {
                const unsigned type = c.type == CELLTYPE_STRING ? 0x00FD
                                      : c.type == CELLTYPE_NUMBER ? 0x0203
                                      : (c.type == CELLTYPE_BOOLEAN || c.type == CELLTYPE_ERROR) ? 0x0205
                                                                                                   : 0x0201;
                // Body lengths: row, column and format take 6 bytes, then 4 for a string number, 8
                // for a double, 2 for a boolean or error, nothing for a blank. They must match
                // what is appended below, as these headers don't go through Stream::record.
                const unsigned len = type == 0x00FD ? 10 : type == 0x0203 ? 14 : type == 0x0205 ? 8 : 6;
                cellOut.u16(type);
                cellOut.u16(len);
                cellOut.u16(static_cast<unsigned>(row));
                cellOut.u16(static_cast<unsigned>(c.col));
                cellOut.u16(xfOf(c.format));
                if (type == 0x00FD) {
                    // Moves on for string cells only and runs across sheets, in step with the
                    // collecting loop.
                    cellOut.u32(cellStrings[nextString++]);
                } else if (type == 0x0203) {
                    cellOut.f64(c.num);
                } else if (type == 0x0205) {
                    cellOut.u8(c.type == CELLTYPE_BOOLEAN ? (c.num != 0) : 0x2A);
                    cellOut.u8(c.type == CELLTYPE_ERROR);
                }
            }
        }
        w.out.swap(cellOut.data);
        if (drawingOfSheet[si] >= 0) {
            const SheetDrawing& d = drawings[static_cast<std::size_t>(drawingOfSheet[si])];
            const int base = d.baseId();
            std::vector<std::string> shapes;
            std::size_t shapesSize = 0;
            for (std::size_t i = 0; i < s.placedPictures().size(); ++i) {
                // Shape ids follow the patriarch's, so the first picture gets base + 1. The sizes
                // are added up first because the head states the total length of shapes that are
                // written after it.
                shapes.push_back(pictureShape(s, s.placedPictures()[i], base + 1 + static_cast<int>(i)));
                shapesSize += shapes.back().size();
            }
            Bytes group;  // the patriarch shape
            // 40 bytes: an 8-byte header with 16 bytes of group bounds, and an 8-byte header with
            // the id and flags.
            artHeader(group, 0xF, 0, 0xF004, 40);
            artHeader(group, 1, 0, 0xF009, 16);
            for (int i = 0; i < 4; ++i) group.u32(0);
            artHeader(group, 2, 0, 0xF00A, 8);
            group.u32(static_cast<std::uint32_t>(base));
            group.u32(0x00000005);
            Bytes head;
            const std::size_t spgr = group.data.size() + shapesSize;
            // 16 is the drawing record with its header and 8 the header of the group container.
            // Both lengths cover the later pictures too, although those follow in separate
            // records.
            artHeader(head, 0xF, 0, 0xF002, 16 + 8 + spgr);
            artHeader(head, 0, static_cast<unsigned>(d.dgId), 0xF008, 8);
            head.u32(static_cast<std::uint32_t>(d.shapes + 1));
            head.u32(static_cast<std::uint32_t>(base + d.shapes));
            artHeader(head, 0xF, 0, 0xF003, spgr);
            head.raw(group.data);
            for (std::size_t i = 0; i < shapes.size(); ++i) {
                // The containers opened in the first drawing record run on through the later ones,
                // with an object record after each shape. Readers pair shape and object by this
                // alternation, so the two writes must stay together.
                w.record(0x00EC, i == 0 ? head.data + shapes[i] : shapes[i]);
                w.record(0x005D, pictureObj(static_cast<int>(i) + 1));
            }
        }
        {
            Bytes b;
            b.u16(si == 0 ? 0x06B6 : 0x02B6);
            b.u16(0);
            b.u16(0);
            b.u16(64);
            b.u16(0);
            b.u16(0);
            b.u16(0);
            b.u32(0);
            w.record(0x023E, b.data);
        }
        // A merge record holds at most 1026 ranges, so 2000 ranges make one record of 1026 and one
        // of 974. A full one is 2 + 1026 * 8 = 8210 bytes and needs no CONTINUE. Sheets without
        // merges get none.
        for (int m = 0; m < s.mergeSize(); m += 1026) {
            Bytes b;
            int n = std::min(1026, s.mergeSize() - m);
            b.u16(static_cast<unsigned>(n));
            for (int i = m; i < m + n; ++i) {
                int r1 = 0, r2 = 0, c1 = 0, c2 = 0;
                s.merge(i, &r1, &r2, &c1, &c2);
                b.u16(static_cast<unsigned>(r1));
                b.u16(static_cast<unsigned>(r2));
                b.u16(static_cast<unsigned>(c1));
                b.u16(static_cast<unsigned>(c2));
            }
            w.record(0x00E5, b.data);
        }
        w.record(0x000A, {});
        all += w.out;
    }
    *result = writeCompoundFile(u"Workbook", all);
    return true;
}

}  // namespace

// Makes a new Writer per call, so no string or font numbers carry over between books. The
// initializers go by position, so a field added before stringUses needs a value here. On false the
// reason is in the book's error and out is unchanged.
bool writeXls(Book& book, std::string* out) {
    Writer w{book, {}, {}, {}, {}, {}, 0};
    return w.write(out);
}

}  // namespace xl::detail
