// The hotkey text: alias lines ("alias<blank or tab>command # comment") that map short aliases to
// command keywords, and the built-in default text that every hotkey file starts with.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace zel {

class Command_Base;

using HotkeyMap = std::map<std::string, std::string>;
using CommandKeywordMap = std::map<std::string, Command_Base*>;

// The default text as UTF-8, as the file holds it.
const std::string& defaultHotkeyText();
// The same text in code page 936, as files written by earlier versions hold it.
const std::string& defaultHotkeyTextCp936();

// Reads the alias lines of text into target through addHotkeyAlias. Comment lines ('#'), lines
// with one word and aliases followed directly by '#' are skipped.
void parseHotkeyText(std::string_view text, HotkeyMap& target, const CommandKeywordMap& commands);
// Both lower-cased (ASCII letters only); nothing when the command is not a key of commands;
// else target[alias] = command and the command's shortcut becomes the alias.
void addHotkeyAlias(std::string_view command, std::string_view alias, HotkeyMap& target,
                    const CommandKeywordMap& commands);

// Makes every command's shortcut an alias that starts it in aliases: a shortcut that another
// command took over (a later line of a file) becomes the command's first remaining alias in
// alias order, or empty when none is left.
void settleShortcuts(const HotkeyMap& aliases, const CommandKeywordMap& commands);

// The text of a hotkey file's bytes: the bytes themselves when they are valid UTF-8, else read as
// code page 936 (bytes that convert neither way give the bytes unchanged).
std::string hotkeyFileText(const std::string& bytes);

}  // namespace zel
