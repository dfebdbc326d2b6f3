// Reading a message box of the running program back from outside: its texts as its toolkit holds
// them (through the accessibility bus, tests/support/accessible_texts.py, on a session bus of the
// test's own) and as a person sees them (Tesseract's chi_sim reading of a screenshot), and its
// buttons' places for the pointer.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../AppProcess.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "WindowSearch.h"

namespace apptest {

// A D-Bus session bus for the program and the reader (GTK joins the accessibility bus through
// it); ended with the object.
class SessionBus {
public:
    explicit SessionBus(const std::filesystem::path& folder)
    {
        const std::filesystem::path out = folder / "dbus.txt";
        daemon_ = startChild({"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address"}, folder, {}, out);
        waitUntil(
            [&] {
                const std::string text = testsupport::readFileBytes(out);
                const size_t end = text.find('\n');
                if (end == std::string::npos)
                    return false;
                address_ = text.substr(0, end);
                return true;
            },
            20000, 50);
    }
    ~SessionBus()
    {
        if (daemon_.pid > 0)
            ::kill(daemon_.pid, SIGTERM);
        waitChild(daemon_, 5000);
        killChild(daemon_);
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;
    // "DBUS_SESSION_BUS_ADDRESS=..." for a child's environment; empty address when none started.
    std::string environment() const { return "DBUS_SESSION_BUS_ADDRESS=" + address_; }
    const std::string& address() const { return address_; }

private:
    Child daemon_;
    std::string address_;
};

struct BoxButton {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
};

struct BoxTexts {
    std::vector<std::string> labels;  // line breaks as "\n"
    std::vector<BoxButton> buttons;
    std::string joinedLabels() const
    {
        std::string all;
        for (const std::string& label : labels)
            all += label;
        return all;
    }
    const BoxButton* button(const std::string& name) const
    {
        for (const BoxButton& b : buttons)
            if (b.name == name)
                return &b;
        return nullptr;
    }
};

// The texts of the window titled title as the accessibility bus has them, waiting until it shows
// a label with text and a button; empty when it never does.
inline BoxTexts readBox(const SessionBus& bus, const std::string& title, int timeoutMs = 60000)
{
    BoxTexts texts;
    const std::string reader = (std::filesystem::path(KVTA_SOURCE_DIR) / "tests/support/accessible_texts.py").string();
    waitUntil(
        [&] {
            texts = {};
            const std::string out =
                capture({"/usr/bin/env", bus.environment(), "/usr/bin/python3", reader, title});
            std::istringstream in(out);
            for (std::string line; std::getline(in, line);) {
                std::vector<std::string> fields;
                std::istringstream split(line);
                for (std::string field; std::getline(split, field, '\t');)
                    fields.push_back(field);
                if (fields.size() == 2 && fields[0] == "label") {
                    std::string text;
                    for (size_t i = 0; i < fields[1].size(); ++i)
                        if (fields[1][i] == '\\' && i + 1 < fields[1].size() && fields[1][i + 1] == 'n') {
                            text += '\n';
                            ++i;
                        } else {
                            text += fields[1][i];
                        }
                    if (!text.empty())
                        texts.labels.push_back(text);
                } else if (fields.size() == 6 && fields[0] == "button") {
                    texts.buttons.push_back({fields[1], std::atoi(fields[2].c_str()), std::atoi(fields[3].c_str()),
                                             std::atoi(fields[4].c_str()), std::atoi(fields[5].c_str())});
                }
            }
            return !texts.labels.empty() && !texts.buttons.empty() && texts.buttons.front().width > 0;
        },
        timeoutMs, 300);
    return texts;
}

// Tesseract's reading (chi_sim, blanks between characters dropped) of a screenshot of the window,
// enlarged three times; the screenshot is kept as shotName.
inline std::string readWindowPicture(const std::string& window, const std::string& shotName)
{
    const std::filesystem::path shot = std::filesystem::current_path() / shotName;
    const std::filesystem::path enlarged = std::filesystem::current_path() / ("enlarged_" + shotName);
    testsupport::runProgram({"/usr/bin/import", "-window", window, shot.string()});
    testsupport::runProgram(
        {"/usr/bin/convert", shot.string(), "-resize", "300%", "-colorspace", "Gray", enlarged.string()});
    std::string text;
    testsupport::runProgram({"/usr/bin/tesseract", enlarged.string(), "-", "-l", "chi_sim", "--psm", "6"}, &text);
    std::string joined;
    for (char c : text)
        if (c != ' ')
            joined += c;
    return joined;
}

// The share of the Chinese characters of expected (code points from U+4E00 to U+9FFF, each
// counted once) that the reading holds.
inline double shareOfChineseRead(const std::string& expected, const std::string& reading)
{
    std::vector<std::string> characters;
    for (size_t i = 0; i < expected.size();) {
        const unsigned char lead = static_cast<unsigned char>(expected[i]);
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
        const std::string character = expected.substr(i, length);
        i += length;
        if (length == 3 && character >= "\xE4\xB8\x80" && character <= "\xE9\xBF\xBF" &&
            std::find(characters.begin(), characters.end(), character) == characters.end())
            characters.push_back(character);
    }
    if (characters.empty())
        return 0.0;
    size_t found = 0;
    for (const std::string& character : characters)
        if (reading.find(character) != std::string::npos)
            ++found;
    return static_cast<double>(found) / static_cast<double>(characters.size());
}

// Clicks the middle of the button.
inline void clickBoxButton(const BoxButton& button)
{
    xdotool({"mousemove", "--sync", std::to_string(button.x + button.width / 2),
             std::to_string(button.y + button.height / 2)});
    xdotool({"click", "1"});
}

}  // namespace apptest
