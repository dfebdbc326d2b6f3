// Built-in vocabulary of the table search: each record names one or two words and the class bit
// a cell text earns when it contains all of them (bar-table title, count column, total row, ...).
// Compile-time constant, readable from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace zel {

struct CellKeywordRecord {
    uint64_t classBits;
    std::array<std::string_view, 2> words;  // UTF-8; an empty second word is absent

    // True when every word occurs in the text as a byte substring, in any order.
    constexpr bool matches(std::string_view text) const
    {
        for (std::string_view word : words)
            if (!word.empty() && text.find(word) == std::string_view::npos)
                return false;
        return true;
    }
};

inline constexpr int kCellKeywordCount = 68;
extern const std::array<CellKeywordRecord, kCellKeywordCount> cellKeywordTable;

// OR of the class bits of every record the text matches; 0 for a text that matches none (the
// empty text included). Example: "总件数" -> bits 10, 26 and 36.
uint64_t classifyCellText(std::string_view text, std::span<const CellKeywordRecord> table = cellKeywordTable);

}  // namespace zel
