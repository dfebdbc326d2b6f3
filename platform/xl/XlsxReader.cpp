// .xlsx reading: the zip container through libzip, the parts through pugixml. Reads sheets with
// their cells (shared, inline and formula strings, numbers, booleans), column widths, row heights,
// merges and the pictures of their drawings. Sizes and indexes from the file are checked against
// what is there; a broken part fails the load with a message.
#include "xl/Book.h"
#include "xl/Io.h"
#include "xl/Palette.h"
#include "xl/ReaderAccess.h"

#include <pugixml.hpp>
#include <zip.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace xl::detail {

namespace {

// A whole part may not inflate beyond this: a few hundred bytes of zip can claim gigabytes. A
// sheet of this size holds some million cells, more than any book this program reads.
constexpr std::size_t kMaxPartSize = 64u << 20;
// The parsed tree takes some 64 bytes per element and per attribute whatever their length, so a
// part of empty elements costs sixteen times its size: each part may hold at most this many of
// them (counted as its '<' and '=', an overestimate), some 130 MB of tree.
constexpr std::size_t kMaxPartMarkup = 2u << 20;
// What the cells of the whole book may hold: each takes some hundred bytes however short its
// part's text, and one long shared string given to many cells is copied into each.
constexpr std::size_t kMaxCells = 1u << 20;
constexpr std::size_t kMaxCellText = 64u << 20;
// And the pictures of the whole book, each kept whole: a picture of zeros packs to nothing.
constexpr std::size_t kMaxPictureBytes = 128u << 20;

// What the book read so far holds, against kMaxCells, kMaxCellText and kMaxPictureBytes.
struct ReadBudget {
    // Counts written cells whatever their kind; numbers, booleans and errors add to this and leave
    // text alone.
    std::size_t cells = 0;
    // Bytes of text handed to cells, counted again for each cell that repeats the same shared
    // string.
    std::size_t text = 0;
    // Bytes of picture parts, added once per part however many anchors show it.
    std::size_t pictures = 0;
};

// Thrown from the helpers below for content that must stop the load. It is not derived from
// std::exception, so it needs the catch clause of its own in readXlsx, which turns it into the
// book's error text.
struct XlsxReadError {
    std::string message;
};

// Owns the open libzip archive for the length of one load. The buffer source is created without
// handing over the bytes, so the memory behind the constructor's view must outlive the Package.
class Package {
public:
    explicit Package(std::string_view bytes) {
        zip_error_t err;
        zip_error_init(&err);
        zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
        if (!src) throw XlsxReadError{"can't read zip container"};
        zip_ = zip_open_from_source(src, ZIP_RDONLY, &err);
        if (!zip_) {
            // libzip takes over the source only when the open succeeds. On failure it is still the
            // caller's and has to be freed here; after success, discarding the archive releases
            // it.
            zip_source_free(src);
            zip_error_fini(&err);
            throw XlsxReadError{"damaged zip container"};
        }
        zip_error_fini(&err);
    }
    ~Package() {
        // Discard rather than close: the archive is read only, so there is nothing to write back.
        if (zip_) zip_discard(zip_);
    }
    // A copy would hold the same archive pointer and discard it a second time.
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    bool has(const std::string& name) const { return zip_name_locate(zip_, name.c_str(), 0) >= 0; }

    // The part's bytes; nothing when absent; a damaged part throws.
    std::optional<std::string> read(const std::string& name) const {
        // Absence is reported apart from damage, so the callers can choose: styles, relationships,
        // shared strings and drawings may be missing, a workbook or sheet part may not.
        zip_int64_t index = zip_name_locate(zip_, name.c_str(), 0);
        if (index < 0) return std::nullopt;
        zip_file_t* f = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
        if (!f) throw XlsxReadError{"can't open part " + name};
        std::string out;
        char buf[65536];
        for (;;) {
            zip_int64_t n = zip_fread(f, buf, sizeof buf);
            if (n < 0) {
                zip_fclose(f);
                throw XlsxReadError{"damaged part " + name};
            }
            if (n == 0) break;
            // Counts the bytes really inflated, not the size the zip directory states, and does so
            // before the append, so the string never grows past the limit. The handle is a plain C
            // one and must be closed by hand before each throw.
            if (out.size() + static_cast<std::size_t>(n) > kMaxPartSize) {
                zip_fclose(f);
                throw XlsxReadError{"part too large: " + name};
            }
            out.append(buf, static_cast<std::size_t>(n));
        }
        // libzip checks the CRC when the entry is read to its end.
        if (zip_fclose(f) != 0) throw XlsxReadError{"damaged part " + name};
        return out;
    }

private:
    zip_t* zip_ = nullptr;
};

std::string_view localName(const char* name) {
    // "x:row" gives "row" and "row" stays as it is. Writers are free to choose their namespace
    // prefixes, so the lookups below compare only what follows the colon.
    std::string_view n(name);
    auto colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

pugi::xml_node child(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element && localName(c.name()) == name) return c;
    // The empty node can be searched in turn: pugixml gives it no children and empty attribute
    // values. Chains such as child(child(pic, "blipFill"), "blip") therefore need no check at each
    // step.
    return {};
}

template <class F>
void forChildren(pugi::xml_node node, std::string_view name, F&& f) {
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element && localName(c.name()) == name) f(c);
}

// An attribute by local name (r:id, r:embed, ...).
const char* attr(pugi::xml_node node, std::string_view name) {
    // Null means the attribute is absent, while a present but empty one gives "". The pointer
    // leads into the parsed tree and is good only as long as the document and its bytes are.
    for (pugi::xml_attribute a : node.attributes())
        if (localName(a.name()) == name) return a.value();
    return nullptr;
}

// Parses the part in place (its bytes become the tree's texts), once its markup is known to fit.
pugi::xml_document parseXml(std::string& bytes, const std::string& name) {
    // The count runs before pugixml allocates anything. An element c with one attribute and a
    // separate end tag counts three: two '<' and one '='.
    std::size_t markup = 0;
    for (char ch : bytes) markup += ch == '<' || ch == '=';
    if (markup > kMaxPartMarkup) throw XlsxReadError{"part too large: " + name};
    pugi::xml_document doc;
    // The tree points into this buffer, so the caller must keep the string alive and unchanged
    // while it uses the document; callers declare the bytes before the document for that reason.
    // The extra flag keeps text made only of blanks when it is the sole content of its element,
    // without which a cell text of one space would come out empty.
    pugi::xml_parse_result r = doc.load_buffer_inplace(bytes.data(), bytes.size(),
                                                       pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!r) throw XlsxReadError{"damaged XML in " + name + ": " + r.description()};
    return doc;
}

// "_x000D_" escapes of control characters in texts.
std::string unescapeText(std::string_view s) {
    if (s.find("_x") == std::string_view::npos) return std::string(s);
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        // An escape is exactly seven characters: '_', 'x', four hex digits, '_'. The length test
        // comes before s[i + 1] and s[i + 6] are read.
        if (s[i] == '_' && i + 7 <= s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
            unsigned v = 0;
            auto [p, ec] = std::from_chars(s.data() + i + 2, s.data() + i + 6, v, 16);
            // All four characters have to be hex digits; otherwise the '_' is copied as plain text
            // and the scan goes on from the next character.
            if (ec == std::errc() && p == s.data() + i + 6) {
                // The value is written as UTF-8 in one to three bytes: 000D becomes the single
                // byte 0D, 00E9 becomes C3 A9.
                if (v < 0x80) {
                    out += static_cast<char>(v);
                } else if (v < 0x800) {
                    out += static_cast<char>(0xC0 | (v >> 6));
                    out += static_cast<char>(0x80 | (v & 0x3F));
                } else {
                    out += static_cast<char>(0xE0 | (v >> 12));
                    out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
                    out += static_cast<char>(0x80 | (v & 0x3F));
                }
                // Skips the whole escape and never looks at its result again. That is how a
                // literal "_x000D_" survives: stored as "_x005F_x000D_", its first seven
                // characters give '_', and the remaining "x000D_" no longer starts an escape.
                i += 7;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

// Text of a shared-string item or inline string: its <t>, or the <t> of each run.
std::string itemText(pugi::xml_node si) {
    std::string text;
    for (pugi::xml_node c : si.children()) {
        if (c.type() != pugi::node_element) continue;
        std::string_view n = localName(c.name());
        // Only direct texts and runs are taken; other children, such as phonetic hints, add
        // nothing to the cell's text.
        if (n == "t") text += c.text().get();
        else if (n == "r") text += child(c, "t").text().get();
    }
    return unescapeText(text);
}

// "../media/image1.png" relative to "xl/drawings/drawing1.xml" -> "xl/media/image1.png".
std::string resolvePath(const std::string& from, const std::string& target) {
    std::vector<std::string> parts;
    std::string path;
    // A leading slash means the target counts from the package root, so the folder of the
    // referring part is left out.
    if (!target.empty() && target[0] == '/') {
        path = target.substr(1);
    } else {
        auto slash = from.rfind('/');
        path = (slash == std::string::npos ? std::string() : from.substr(0, slash + 1)) + target;
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string seg = path.substr(start, end - start);
        // A ".." at the root has nothing to remove and is ignored, so the result cannot climb
        // above the package. Empty and "." segments vanish, which gives each part one spelling, as
        // zip lookups and the picture map need.
        if (seg == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". An empty part name gives "_rels/.rels",
// the relationships of the package itself, which readBook uses to find the workbook.
std::string relsPathOf(const std::string& part) {
    auto slash = part.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    return dir + "_rels/" + file + ".rels";
}

// One relationship of a part. The target is already resolved to a full path inside the package, so
// it can go straight to Package::read.
struct Rel {
    std::string target;
    std::string type;
};

std::map<std::string, Rel> readRels(const Package& pkg, const std::string& part) {
    std::map<std::string, Rel> rels;
    std::string name = relsPathOf(part);
    auto bytes = pkg.read(name);
    // Parts without relationships simply have no such file, so the empty map is a normal result.
    if (!bytes) return rels;
    pugi::xml_document doc = parseXml(*bytes, name);
    forChildren(child(doc, "Relationships"), "Relationship", [&](pugi::xml_node r) {
        const char* mode = r.attribute("TargetMode").value();
        // An external target, such as a hyperlink, names nothing inside the zip and must not be
        // resolved as a part path.
        if (std::strcmp(mode, "External") == 0) return;
        // Should an Id occur twice, the later entry replaces the earlier one.
        rels[r.attribute("Id").value()] = Rel{resolvePath(part, r.attribute("Target").value()), r.attribute("Type").value()};
    });
    return rels;
}

// Used on relationship types, whose leading part differs between the transitional and strict forms
// of the format while the last segment is the same. Callers include the slash in the tail so that
// the whole last segment has to match.
bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// "AB12" -> row 11, column 27; false for anything else.
bool parseRef(std::string_view ref, int* row, int* col) {
    std::size_t i = 0;
    // Letters are digits in base 26 running from 1 to 26: "AB" is 1 * 26 + 2 = 28, stored as
    // column 27. At most four are taken, so the sum stays small; a fifth letter is left over and
    // makes the row number fail to parse.
    long c = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && i < 4) c = c * 26 + (ref[i++] - 'A' + 1);
    if (i == 0 || c > kMaxCols) return false;
    long r = 0;
    auto [p, ec] = std::from_chars(ref.data() + i, ref.data() + ref.size(), r);
    // The digits must reach the end of the text, so "A1:B2" and "A1x" are refused. The outputs are
    // written only after all checks, so a false result leaves the caller's values untouched.
    if (ec != std::errc() || p != ref.data() + ref.size() || r < 1 || r > kMaxRows) return false;
    *row = static_cast<int>(r - 1);
    *col = static_cast<int>(c - 1);
    return true;
}

// Takes the whole string or nothing: blanks, a leading '+' or trailing characters give false. When
// no number can be read, or it does not fit a long, *out keeps its value, and callers rely on that
// for their defaults.
bool parseInt(const char* s, long* out) {
    if (!s) return false;
    std::string_view v(s);
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), *out);
    return ec == std::errc() && p == v.data() + v.size();
}

bool parseDouble(std::string_view v, double* out) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\n' || v.front() == '\t' || v.front() == '\r')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\n' || v.back() == '\t' || v.back() == '\r')) v.remove_suffix(1);
    // from_chars ignores the locale, so the decimal point is '.' everywhere. It also accepts "inf"
    // and "nan", which the isfinite test turns away.
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), *out);
    return ec == std::errc() && p == v.data() + v.size() && std::isfinite(*out);
}

// An inch has 914400 EMU, which at 96 pixels per inch makes 9525 to a pixel. The callers keep the
// input within 0x7FFFFFFF, at most some 225,458 pixels, so the cast to int holds.
int emuToPx(long emu) { return static_cast<int>(std::lround(static_cast<double>(emu) / 9525.0)); }

// Places the pictures of one drawing part on the sheet. An anchor that lacks something or has
// values out of range is passed over and the rest still load; a damaged part or an exhausted
// picture budget ends the load. mediaIds belongs to the whole book, so a picture shared by several
// anchors or sheets is stored once.
void readDrawing(const Package& pkg, Book& book, Sheet& sheet, const std::string& part,
                 std::map<std::string, int>& mediaIds, ReadBudget& budget) {
    auto bytes = pkg.read(part);
    if (!bytes) return;
    auto rels = readRels(pkg, part);
    pugi::xml_document doc = parseXml(*bytes, part);
    pugi::xml_node root = child(doc, "wsDr");
    for (pugi::xml_node anchor : root.children()) {
        if (anchor.type() != pugi::node_element) continue;
        std::string_view kind = localName(anchor.name());
        // Absolute anchors name no cell, and setPicture2 needs a row and a column.
        if (kind != "twoCellAnchor" && kind != "oneCellAnchor") continue;
        pugi::xml_node pic = child(anchor, "pic");
        if (!pic) continue;
        const char* embed = attr(child(child(pic, "blipFill"), "blip"), "embed");
        if (!embed) continue;
        auto rel = rels.find(embed);
        if (rel == rels.end()) continue;
        int id;
        auto known = mediaIds.find(rel->second.target);
        if (known != mediaIds.end()) {
            id = known->second;
        } else {
            auto media = pkg.read(rel->second.target);
            // The size limit keeps the cast to unsigned below exact.
            if (!media || media->empty() || media->size() > 0xFFFFFFFFu) continue;
            budget.pictures += media->size();
            if (budget.pictures > kMaxPictureBytes) throw XlsxReadError{"part too large: " + rel->second.target};
            id = book.addPicture2(media->data(), static_cast<unsigned>(media->size()));
            // A negative id is remembered as well, so a kind the book refuses is read and charged
            // once, not again for each anchor.
            mediaIds[rel->second.target] = id;
        }
        if (id < 0) continue;  // a kind of picture the book does not hold (EMF, ...)
        pugi::xml_node from = child(anchor, "from");
        // Cell and row are required, while a missing offset leaves its 0 in place. Anchors count
        // both from zero, unlike cell references, so nothing is subtracted.
        long col = 0, row = 0, colOff = 0, rowOff = 0;
        if (!parseInt(child(from, "col").text().get(), &col) || !parseInt(child(from, "row").text().get(), &row)) continue;
        parseInt(child(from, "colOff").text().get(), &colOff);
        parseInt(child(from, "rowOff").text().get(), &rowOff);
        if (col < 0 || col >= kMaxCols || row < 0 || row >= kMaxRows || colOff < 0 || rowOff < 0 ||
            colOff > 0x7FFFFFFFL || rowOff > 0x7FFFFFFFL)
            continue;
        // Size: the picture's own extent, else the anchor's.
        long cx = -1, cy = -1;
        pugi::xml_node ext = child(child(child(pic, "spPr"), "xfrm"), "ext");
        if (!ext) ext = child(anchor, "ext");
        if (ext) {
            parseInt(ext.attribute("cx").value(), &cx);
            parseInt(ext.attribute("cy").value(), &cy);
        }
        // If either side is unusable both are replaced, which keeps the picture's proportions.
        // Pixels times 9525 turn back into the same pixels in emuToPx: 100 becomes 952500 and then
        // 100 again.
        if (cx < 0 || cy < 0 || cx > 0x7FFFFFFFL || cy > 0x7FFFFFFFL) {
            const Picture* p = book.picture(id);
            cx = p->width * 9525L;
            cy = p->height * 9525L;
        }
        Position pos = POSITION_ONLY_MOVE;
        if (kind == "twoCellAnchor") {
            std::string_view editAs = anchor.attribute("editAs").value();
            // A two-cell anchor without editAs moves and resizes with its cells, the default of
            // the format. One-cell anchors keep the value set above, as they carry a size of their
            // own.
            pos = editAs == "absolute" ? POSITION_ABSOLUTE : editAs == "oneCell" ? POSITION_ONLY_MOVE
                                                                                 : POSITION_MOVE_AND_SIZE;
        }
        sheet.setPicture2(static_cast<int>(row), static_cast<int>(col), id, emuToPx(cx), emuToPx(cy), emuToPx(colOff),
                          emuToPx(rowOff), pos);
    }
}

// Maps a colour element to an index of the book's palette. An indexed value wins over rgb, and
// only 8 to 63 are passed on. Colours given another way, such as by theme, have neither attribute
// and end as COLOR_DEFAULT.
int colorOf(pugi::xml_node color) {
    if (!color) return COLOR_DEFAULT;
    long indexed = -1;
    if (parseInt(color.attribute("indexed").value(), &indexed)) return indexed >= 8 && indexed <= 63 ? static_cast<int>(indexed) : COLOR_DEFAULT;
    std::string_view rgb = color.attribute("rgb").value();
    unsigned v = 0;
    // Eight digits are alpha followed by the colour: "FFFF0000" loses its first two and is looked
    // up as FF0000.
    if (rgb.size() == 8) rgb.remove_prefix(2);
    auto [p, ec] = std::from_chars(rgb.data(), rgb.data() + rgb.size(), v, 16);
    if (rgb.size() != 6 || ec != std::errc() || p != rgb.data() + rgb.size()) return COLOR_DEFAULT;
    int index = paletteIndexOf(v);
    return index < 0 ? COLOR_DEFAULT : index;
}

// The cell formats of the book (cellXfs), each a format of the book with its font, fill and borders.
std::vector<Format*> readStyles(const Package& pkg, Book& book, const std::string& part) {
    std::vector<Format*> xfs;
    auto bytes = pkg.read(part);
    if (!bytes) return xfs;
    pugi::xml_document doc = parseXml(*bytes, part);
    pugi::xml_node root = child(doc, "styleSheet");
    std::vector<Font*> fonts;
    forChildren(child(root, "fonts"), "font", [&](pugi::xml_node n) {
        // The file's first font is its default, so it is written into the book's default font
        // instead of a new one.
        Font* f = fonts.empty() ? book.defaultFont() : book.addFont();
        if (const char* name = child(n, "name").attribute("val").value(); *name) f->setName(std::string_view(name));
        double size = 0;
        if (parseDouble(child(n, "sz").attribute("val").value(), &size) && size > 0 && size < 410) f->setSize(size);
        auto flag = [&](const char* tag) {
            pugi::xml_node t = child(n, tag);
            // The bare element switches the property on; with a val attribute, that value decides.
            return t && (!t.attribute("val") || t.attribute("val").as_bool());
        };
        f->setBold(flag("b"));
        f->setItalic(flag("i"));
        f->setColor(colorOf(child(n, "color")));
        fonts.push_back(f);
    });
    struct Fill {
        bool solid = false;
        int color = COLOR_DEFAULT;
    };
    // Entries are found by position, so a fill without a patternFill still adds one, not solid, to
    // keep the later numbers right.
    std::vector<Fill> fills;
    forChildren(child(root, "fills"), "fill", [&](pugi::xml_node n) {
        pugi::xml_node pf = child(n, "patternFill");
        fills.push_back(Fill{std::strcmp(pf.attribute("patternType").value(), "solid") == 0, colorOf(child(pf, "fgColor"))});
    });
    struct Borders {
        BorderStyle left = BORDERSTYLE_NONE, right = BORDERSTYLE_NONE, top = BORDERSTYLE_NONE, bottom = BORDERSTYLE_NONE;
    };
    std::vector<Borders> borders;
    forChildren(child(root, "borders"), "border", [&](pugi::xml_node n) {
        auto side = [&](const char* tag) { return *child(n, tag).attribute("style").value() ? BORDERSTYLE_THIN : BORDERSTYLE_NONE; };
        borders.push_back(Borders{side("left"), side("right"), side("top"), side("bottom")});
    });
    forChildren(child(root, "cellXfs"), "xf", [&](pugi::xml_node n) {
        Format* f = book.addFormat();
        // An absent, unreadable or out-of-range id leaves that property of the new format as
        // addFormat made it.
        long font = -1, fill = -1, border = -1;
        if (parseInt(n.attribute("fontId").value(), &font) && font >= 0 && static_cast<std::size_t>(font) < fonts.size())
            f->setFont(fonts[static_cast<std::size_t>(font)]);
        if (parseInt(n.attribute("fillId").value(), &fill) && fill >= 0 && static_cast<std::size_t>(fill) < fills.size() &&
            fills[static_cast<std::size_t>(fill)].solid) {
            f->setFillPattern(FILLPATTERN_SOLID);
            f->setPatternForegroundColor(fills[static_cast<std::size_t>(fill)].color);
        }
        if (parseInt(n.attribute("borderId").value(), &border) && border >= 0 &&
            static_cast<std::size_t>(border) < borders.size()) {
            const Borders& b = borders[static_cast<std::size_t>(border)];
            f->setBorderLeft(b.left);
            f->setBorderRight(b.right);
            f->setBorderTop(b.top);
            f->setBorderBottom(b.bottom);
        }
        pugi::xml_node a = child(n, "alignment");
        std::string_view h = a.attribute("horizontal").value(), v = a.attribute("vertical").value();
        // Values not listed here, such as "justify", become general alignment; an absent vertical
        // value means bottom.
        f->setAlignH(h == "left" ? ALIGNH_LEFT : h == "center" ? ALIGNH_CENTER : h == "right" ? ALIGNH_RIGHT : ALIGNH_GENERAL);
        f->setAlignV(v == "top" ? ALIGNV_TOP : v == "center" ? ALIGNV_CENTER : ALIGNV_BOTTOM);
        f->setWrap(a.attribute("wrapText").as_bool());
        xfs.push_back(f);
    });
    return xfs;
}

void readXlsxSheet(const Package& pkg, Book& book, Sheet& sheet, const std::string& part,
               const std::vector<std::string>& strings, const std::vector<Format*>& xfs,
               std::map<std::string, int>& mediaIds, ReadBudget& budget) {
    auto bytes = pkg.read(part);
    // The workbook lists this sheet, so a missing part is an error here, unlike a missing drawing
    // or styles part.
    if (!bytes) throw XlsxReadError{"missing sheet " + part};
    pugi::xml_document doc = parseXml(*bytes, part);
    pugi::xml_node ws = child(doc, "worksheet");
    if (!ws) throw XlsxReadError{"no worksheet in " + part};

    forChildren(child(ws, "cols"), "col", [&](pugi::xml_node c) {
        long first = 0, last = 0;
        double w = 0;
        if (!parseInt(c.attribute("min").value(), &first) || !parseInt(c.attribute("max").value(), &last)) return;
        // Columns are counted from 1 with both ends included. A bad range drops only this entry,
        // not the sheet.
        if (first < 1 || last > kMaxCols || first > last) return;
        bool hasWidth = parseDouble(c.attribute("width").value(), &w) && w >= 0 && w <= 255;
        // The file stores the width with Excel's cell padding; the book counts characters.
        double chars = !hasWidth ? kDefaultColWidth : (w * 7 >= 12 ? (w * 7 - 5) / 7 : w * 7 / 12);
        sheet.setCol(static_cast<int>(first - 1), static_cast<int>(last - 1), chars, nullptr,
                     c.attribute("hidden").as_bool());
    });

    // Starts before the first row, so a row without a number takes the one after its predecessor:
    // after r="5" (index 4) it becomes index 5.
    int rowIndex = -1;
    forChildren(child(ws, "sheetData"), "row", [&](pugi::xml_node r) {
        long rn = 0;
        if (parseInt(r.attribute("r").value(), &rn)) rowIndex = static_cast<int>(rn - 1);
        else ++rowIndex;
        if (rowIndex < 0 || rowIndex >= kMaxRows) throw XlsxReadError{"row out of range in " + part};
        double ht = 0;
        if (parseDouble(r.attribute("ht").value(), &ht) && r.attribute("customHeight").as_bool())
            sheet.setRow(rowIndex, ht, nullptr, r.attribute("hidden").as_bool());
        int colIndex = -1;
        forChildren(r, "c", [&](pugi::xml_node c) {
            // A cell without a reference follows the one before it. With a reference, both row and
            // column come from it.
            int row = rowIndex, col = colIndex + 1;
            const char* ref = c.attribute("r").value();
            if (*ref && !parseRef(ref, &row, &col)) throw XlsxReadError{"bad cell reference in " + part};
            colIndex = col;
            // parseRef has already bounded a given reference; this catches columns reached by
            // counting on.
            if (col < 0 || col >= kMaxCols) throw XlsxReadError{"column out of range in " + part};
            std::string_view t = c.attribute("t").value();
            pugi::xml_node v = child(c, "v");
            long style = -1;
            Format* f = nullptr;
            if (parseInt(c.attribute("s").value(), &style) && style >= 0 && static_cast<std::size_t>(style) < xfs.size())
                f = xfs[static_cast<std::size_t>(style)];
            // Must run before each write, so that the limit stops the load before the cell is
            // made. A shared string of 32768 bytes reaches the 64 MB of text after 2048 cells,
            // though its part holds it once.
            auto charge = [&](std::size_t text) {
                budget.text += text;
                if (++budget.cells > kMaxCells || budget.text > kMaxCellText)
                    throw XlsxReadError{"part too large: " + part};
            };
            auto writeText = [&](std::string_view text) {
                charge(text.size());
                sheet.writeStr(row, col, text, f);
            };
            if (t == "inlineStr") {
                writeText(itemText(child(c, "is")));
            } else if (t == "s") {
                long index = -1;
                // The index is a position in the shared string list and is checked before use, as
                // strings may also be empty when the book has no such part.
                if (!parseInt(v.text().get(), &index) || index < 0 || static_cast<std::size_t>(index) >= strings.size())
                    throw XlsxReadError{"bad shared string index in " + part};
                writeText(strings[static_cast<std::size_t>(index)]);
            } else if (t == "str") {
                writeText(unescapeText(v.text().get()));
            } else if (t == "b") {
                charge(0);
                ReaderAccess::setFlagCell(sheet, row, col, CELLTYPE_BOOLEAN, std::strcmp(v.text().get(), "1") == 0, f);
            } else if (t == "e") {
                charge(0);
                ReaderAccess::setFlagCell(sheet, row, col, CELLTYPE_ERROR, 0, f);
            } else if (v) {
                double d = 0;
                // Leaves only this cell's callback: a value that is no finite number is skipped
                // and the row goes on.
                if (!parseDouble(v.text().get(), &d)) return;
                charge(0);
                sheet.writeNum(row, col, d, f);
            }
        });
    });

    std::vector<MergeRange> merges;
    forChildren(child(ws, "mergeCells"), "mergeCell", [&](pugi::xml_node m) {
        std::string_view ref = m.attribute("ref").value();
        auto colon = ref.find(':');
        int r1, c1, r2, c2;
        if (colon == std::string_view::npos || !parseRef(ref.substr(0, colon), &r1, &c1) ||
            !parseRef(ref.substr(colon + 1), &r2, &c2))
            return;
        // "A1:B3" becomes rows 0 to 2 and columns 0 to 1; MergeRange takes both rows first. The
        // ranges are collected here and applied at the end, because the used range is known only
        // once the sheet's content is in.
        merges.push_back({r1, r2, c1, c2});
    });

    pugi::xml_node drawing = child(ws, "drawing");
    if (const char* id = drawing ? attr(drawing, "id") : nullptr) {
        auto rels = readRels(pkg, part);
        auto it = rels.find(id);
        if (it != rels.end()) readDrawing(pkg, book, sheet, it->second.target, mediaIds, budget);
    }
    // A damaged overlapping range is dropped; ranges past the used range are clipped.
    ReaderAccess::setMergesWithinUsedRange(book, sheet, merges);
}

// Order matters: shared strings and styles must be complete before the first sheet, since cells
// look up both by number while they are read.
void readBook(Book& book, std::string_view bytes) {
    Package pkg(bytes);
    // The usual place, kept when the package relationships name no other.
    std::string workbookPart = "xl/workbook.xml";
    for (const auto& [id, rel] : readRels(pkg, "")) {
        if (endsWith(rel.type, "/officeDocument")) workbookPart = rel.target;
    }
    auto wbBytes = pkg.read(workbookPart);
    if (!wbBytes) throw XlsxReadError{"no workbook part"};
    pugi::xml_document wb = parseXml(*wbBytes, workbookPart);
    auto rels = readRels(pkg, workbookPart);

    std::vector<std::string> strings;
    std::string sstPart = resolvePath(workbookPart, "sharedStrings.xml");
    for (const auto& [id, rel] : rels)
        if (endsWith(rel.type, "/sharedStrings")) sstPart = rel.target;
    if (auto sst = pkg.read(sstPart)) {
        pugi::xml_document doc = parseXml(*sst, sstPart);
        // Each item is added, even an empty one, because cells refer to them by position.
        forChildren(child(doc, "sst"), "si", [&](pugi::xml_node si) { strings.push_back(itemText(si)); });
    }

    std::string stylesPart = resolvePath(workbookPart, "styles.xml");
    for (const auto& [id, rel] : rels)
        if (endsWith(rel.type, "/styles")) stylesPart = rel.target;
    const std::vector<Format*> xfs = readStyles(pkg, book, stylesPart);

    std::map<std::string, int> mediaIds;
    // One budget for all sheets, so many sheets of moderate size are limited together.
    ReadBudget budget;
    forChildren(child(child(wb, "workbook"), "sheets"), "sheet", [&](pugi::xml_node s) {
        const char* id = attr(s, "id");
        auto it = id ? rels.find(id) : rels.end();
        // A missing relationship means a damaged workbook and ends the load, whereas a sheet of
        // another type is left out below without an error.
        if (it == rels.end()) throw XlsxReadError{"sheet without part"};
        if (!endsWith(it->second.type, "/worksheet")) return;  // chart sheets and the like
        Sheet* sheet = book.addSheet(std::string_view(s.attribute("name").value()));
        readXlsxSheet(pkg, book, *sheet, it->second.target, strings, xfs, mediaIds, budget);
    });
}

}  // namespace

// The boundary for exceptions of the reader: its own errors and exhausted memory become false plus
// a message in the book. Sheets and formats added before a failure are not taken back here.
bool readXlsx(Book& book, std::string_view bytes) {
    try {
        readBook(book, bytes);
        return true;
    } catch (const XlsxReadError& e) {
        book.setError(e.message);
    } catch (const std::bad_alloc&) {
        book.setError("out of memory reading file");
    }
    return false;
}

}  // namespace xl::detail
