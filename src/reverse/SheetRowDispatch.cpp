// The rows of a sheet's sub-tables into its recognition result: the header row of each
// sub-table, the kinds the data cells take over from it, the table kind of each row, and the
// embedded-part rows. Component and bar rows are read in SheetComponentRows.cpp and
// SheetBarRows.cpp.
#include <array>
#include <charconv>
#include <string_view>

#include "reverse/SheetTableRows.h"

namespace zel {

namespace {

bool hasTextCell(const tabItem* cell) { return !cell->texts.empty(); }

// The first cell of the header row whose column range holds the index.
const tabItem* headerCellAt(const CellRow& headerRow, int32_t column)
{
    for (const tabItem* h : headerRow)
        if (h->firstColumn <= column && column <= h->lastColumn)
            return h;
    return nullptr;
}

bool isSingleNarrowCell(const CellRow& row)
{
    return row.size() == 1 && row.front()->firstColumn == row.front()->lastColumn;
}

std::string joinedTexts(const tabItem* cell, std::string_view separator)
{
    std::string out;
    for (size_t i = 0; i < cell->texts.size(); ++i) {
        if (i)
            out += separator;
        out += cell->texts[i]->text;
    }
    return out;
}

// Header row and inheritance of one sub-table.
void settleHeaderRow(CellRows& rows)
{
    uint64_t title = 0;
    CellRow* header = nullptr;
    for (CellRow& row : rows) {
        if (row.empty())
            continue;
        if ((row.front()->kinds & CK_TITLE) != 0) {
            title = row.front()->kinds;
            continue;
        }
        if ((row.front()->kinds & CK_HEADER) != 0 || headerRowScore(row) > 0) {
            header = &row;
            break;
        }
    }
    if (header)
        for (tabItem* c : *header)
            c->kinds |= CK_HEADER;
    // The column of bar descriptions: only the first such cell counts.
    if (header) {
        const tabItem* spec = nullptr;
        for (const CellRow& row : rows) {
            for (const tabItem* c : row)
                if ((c->kinds & CK_BAR_SPEC_TEXT) != 0) {
                    spec = c;
                    break;
                }
            if (spec)
                break;
        }
        if (spec)
            for (int32_t i = spec->firstColumn; i <= spec->lastColumn; ++i)
                for (tabItem* h : *header)
                    if (h->firstColumn <= i && i <= h->lastColumn) {
                        h->kinds |= CK_BAR_SPEC_TEXT;
                        break;
                    }
    }
    for (CellRow& row : rows) {
        if (&row == header || row.empty() || isSingleNarrowCell(row))
            continue;
        bool headerLike = false;
        for (const tabItem* c : row)
            headerLike = headerLike || (hasTextCell(c) && (c->kinds & (CK_TITLE | CK_HEADER)) != 0);
        if (headerLike)
            continue;
        for (tabItem* c : row)
            for (int32_t i = c->firstColumn; i <= c->lastColumn; ++i) {
                uint64_t inherited = title;
                if (header)
                    if (const tabItem* h = headerCellAt(*header, i))
                        inherited |= h->kinds;
                c->kinds |= inherited & ~(CK_TITLE | CK_HEADER);
            }
    }
}

void dispatchRows(DwgDraw_SingleSubPlate& sheet, const CellRows& rows)
{
    const CellRow* header = nullptr;
    for (const CellRow& row : rows)
        if (!row.empty() && (row.front()->kinds & CK_HEADER) != 0) {
            header = &row;
            break;
        }
    if (!header)
        return;
    for (const CellRow& row : rows) {
        if (&row == header)
            continue;
        bool totals = false;
        for (const tabItem* c : row)
            totals = totals || (c->kinds & CK_TOTAL_ROW) != 0;
        if (!totals)
            parseTableRow(sheet, row, *header);
    }
}

std::shared_ptr<embedInfo> embedFromRow(const CellRow& row, const CellRow& headerRow)
{
    auto embed = std::make_shared<embedInfo>();
    for (const tabItem* c : row)
        applyEmbedCell(*embed, c, headerRow);
    return isTotalsRecord(*embed) ? nullptr : embed;
}

}  // namespace

const std::string& firstCellText(const tabItem* cell)
{
    static const std::string none;
    return cell->texts.empty() ? none : cell->texts.front()->text;
}

std::optional<int32_t> readCellInteger(std::string_view text)
{
    const size_t at = text.find_first_of("0123456789");
    if (at == std::string_view::npos)
        return std::nullopt;
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    (void)end;
    if (ec != std::errc())
        return std::nullopt;
    return value;
}

std::optional<double> readCellNumber(std::string_view text)
{
    const size_t at = text.find_first_of("0123456789.");
    if (at == std::string_view::npos)
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    (void)end;
    // Values beyond the range of the stored floats count as unreadable as well.
    if (ec != std::errc() || !(value <= 3.0e38))
        return std::nullopt;
    return value;
}

void linkCellHeader(std::vector<RowKeyword>& links, const tabItem* cell, const CellRow& headerRow, uint64_t mask)
{
    const auto add = [&links](const std::string& text, uint64_t bits) {
        for (RowKeyword& k : links)
            if (k.text == text) {
                k.kindFlags |= bits;
                return;
            }
        links.push_back({text, bits});
    };
    for (int32_t i = cell->firstColumn; i <= cell->lastColumn; ++i)
        if (const tabItem* h = headerCellAt(headerRow, i); h && !h->texts.empty())
            add(h->texts.front()->text, mask);
}

void stripNumberSeparators(std::string& text)
{
    static constexpr std::string_view kFullWidthComma = "，";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, kFullWidthComma.size(), kFullWidthComma) == 0) {
            i += kFullWidthComma.size();
            continue;
        }
        if (text[i] != '\n')
            out += text[i];
        ++i;
    }
    text.swap(out);
}

bool isTotalsRecord(const embedInfo& record)
{
    static constexpr std::array<std::string_view, 4> kWords = {"合计", "总计", "统计", "总数"};
    for (std::string_view w : kWords)
        if (record.name == w || record.spec == w)
            return true;
    return false;
}

void applyEmbedCell(embedInfo& embed, const tabItem* cell, const CellRow& headerRow)
{
    if (embed.rowBottom == 0 && cell->firstRow == cell->lastRow) {
        embed.rowBottom = cell->rect[3];
        embed.rowHeight = cell->rect[1] - cell->rect[3];
    }
    const uint64_t k = cell->kinds;
    if ((k & CK_NUMBER) != 0) {
        embed.name = joinedTexts(cell, ",");
        stripNumberSeparators(embed.name);
        linkCellHeader(embed.keywords, cell, headerRow, 0x100);
    } else if ((k & CK_COUNT) != 0 && !cell->texts.empty()) {
        const int32_t n = readCellInteger(firstCellText(cell)).value_or(0);
        if (n != 0 && embed.count == 0)
            embed.count = n;
        linkCellHeader(embed.keywords, cell, headerRow, 0x400);
    } else if ((k & CK_REMARK) != 0) {
        if (!cell->texts.empty()) {
            if (!embed.remark.empty())
                embed.remark += "，";
            embed.remark += joinedTexts(cell, "，");
        }
        linkCellHeader(embed.keywords, cell, headerRow, 0x8000);
    } else if ((k & (CK_SPEC | CK_TYPE)) != 0 && !cell->texts.empty()) {
        if (!embed.spec.empty())
            embed.spec += "，";
        embed.spec += firstCellText(cell);
        linkCellHeader(embed.keywords, cell, headerRow, 0x10200);
    }
}

void parseTableRow(DwgDraw_SingleSubPlate& sheet, const CellRow& row, const CellRow& headerRow)
{
    if (row.empty() || (row.front()->kinds & CK_TITLE) != 0 || isSingleNarrowCell(row)) {
        sheet.flags = 0;
        if (row.empty() || isSingleNarrowCell(row))
            return;
    }
    static constexpr std::array<uint64_t, 5> kKinds = {CK_REBAR_TABLE, CK_TRUSS_TABLE, CK_COMPONENT_TABLE,
                                                       CK_EMBED_TABLE, CK_MULTI_TABLE};
    uint64_t kind = 0;
    size_t best = 0;
    for (uint64_t flag : kKinds) {
        size_t n = 0;
        for (const tabItem* c : row)
            n += (c->kinds & flag) != 0 ? 1 : 0;
        if (n > best)
            best = n, kind = flag;
    }
    if (best == 0)
        return;
    sheet.flags = kind;
    sheet.flags2 = 0;
    for (const tabItem* c : row) {
        const uint64_t k = c->kinds;
        if ((k & CK_EMBED_TABLE) != 0 && (k & CK_DEFINED_HEADER) != 0)
            sheet.flags2 = (k & CK_CABLE_BOX) != 0 ? 0x400000 : (k & CK_WATER_STOP) != 0 ? 0x800000 : 0x20;
        else if ((k & CK_TRUSS) != 0)
            sheet.flags2 = 0x1000000;
        else if ((k & CK_CABLE_BOX) != 0)
            sheet.flags2 = 0x400000;
        else if ((k & CK_WATER_STOP) != 0)
            sheet.flags2 = 0x800000;
        else if ((k & CK_EMBED_TABLE) != 0)
            sheet.flags2 = 0x20;
    }
    TabPhaseResoult& result = *sheet.result;
    const bool barTable = kind == CK_REBAR_TABLE || kind == CK_TRUSS_TABLE;
    if (sheet.flags2 == 0x1000000 || barTable) {
        std::shared_ptr<rebarInfo> q = parseRebarRow(sheet, row, headerRow);
        if (q && q->grade != 4 && q->count != 0 && (q->radius != 0 || q->radius2 != 0)) {
            result.rebars.push_back(std::move(q));
            return;
        }
        if (std::shared_ptr<rebarInfo> t = parseTrussBarRow(sheet, row, headerRow)) {
            result.trusses.push_back(std::move(t));
            return;
        }
        if (q) {
            result.rebars.push_back(std::move(q));
            return;
        }
    }
    if (barTable || sheet.flags2 == 0x1000000)
        return;
    if (sheet.flags2 == 0x400000 || sheet.flags2 == 0x800000) {
        if (auto e = embedFromRow(row, headerRow))
            (sheet.flags2 == 0x400000 ? result.embeds1 : result.embeds2).push_back(std::move(e));
    } else if (kind == CK_COMPONENT_TABLE) {
        if (!result.plate)
            result.plate = makePlateInfo();
        parseComponentRow(sheet, *result.plate, row, headerRow, false);
    } else if (kind == CK_MULTI_TABLE) {
        auto p = makePlateInfo();
        if (parseComponentRow(sheet, *p, row, headerRow, true))
            result.morePlates.push_back(std::move(p));
    } else if (kind == CK_EMBED_TABLE) {
        if (auto e = embedFromRow(row, headerRow))
            result.embeds3.push_back(std::move(e));
    }
}

void DwgDraw_SingleSubPlate::parseSheetTables()
{
    if (!result)
        result = makeAttachedDataRecord();
    if (!result->plate)
        result->plate = makePlateInfo();
    for (SheetTable& table : tables) {
        for (CellRows& rows : table.rowBlocks)
            settleHeaderRow(rows);
        for (const CellRows& rows : table.rowBlocks)
            dispatchRows(*this, rows);
    }
    completeComponentRecords(*result);
    completeBarTotals(*result);
    sortComponentRecords(*result);
}

}  // namespace zel
