// The export dialog's stored option states: the list of its stored keys with the windows they
// stand for, and the reader and writer of the per-user value "ExportPara" (one compact JSON
// object). The reader checks every value by type and range and keeps only those that fit their
// key, so no stored text can make the dialog fail.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zel {

enum class ExportOptionKind {
    Toggle,  // a check box or radio button: a JSON boolean
    Choice,  // the selected one of a group of toggles: a JSON integer 0..n-1
    Combo,   // the selected item of a combobox: a JSON integer 0..n-1
    Digits,  // an edit box that takes digits only: a JSON string of at most 9 digits
};

struct ExportOptionKey {
    const char* key;
    ExportOptionKind kind;
    // Window paths below the dialog's root: one for a toggle, combo or edit box; the members of
    // the group in index order for a choice.
    std::vector<const char*> windows;
    int count = 0;  // items of a combo
};

// Every stored key, in the order the dialog writes and reads them.
const std::vector<ExportOptionKey>& exportOptionKeys();
const ExportOptionKey* findExportOptionKey(std::string_view key);

using ExportOptionValue = std::variant<bool, int, std::string>;
using ExportOptionValues = std::map<std::string, ExportOptionValue>;

// The values of the stored text that fit their keys: unknown keys, null values, values of another
// JSON type, indices outside their group and edit texts that are not digits are left out. Empty,
// unparsable or non-object text gives nothing.
ExportOptionValues parseExportOptions(std::string_view text);
// One compact JSON object on one line (keys of the list only, each by its kind).
std::string writeExportOptions(const ExportOptionValues& values);
// True when the value fits the key's kind and range.
bool exportOptionValueFits(const ExportOptionKey& key, const ExportOptionValue& value);

// A decimal number typed into a digits box: the leading digits, 0 when there are none, false when
// they do not fit a 32-bit int.
bool readLeadingInt(std::string_view text, int& out);

}  // namespace zel
