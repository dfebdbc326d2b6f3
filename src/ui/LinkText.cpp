/*
 * Turns link tags in markup into coloured addresses, breaks the text into lines and lays a push
 * button over each line segment of a link. formatLinkText first rewrites the tags and notes where
 * each link begins, then measures the text glyph by glyph, which yields both the line feeds and
 * the end points of the segments. The buttons are made last, from those points. A click goes to
 * openLink, and entering or leaving a button swaps the mouse picture through setLinkCursor.
 */
#include "ui/LinkText.h"

#include <CEGUI/CEGUI.h>

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_mouse.h>

#include <algorithm>
#include <vector>

#include "foundation/TextMarkup.h"
#include "os/OpenUrl.h"

namespace zel {

namespace {

constexpr const char* kLinkColour = "[colour='FF0000FF']";
constexpr const char* kTextColour = "[colour='FF000000']";

// One code point of UTF-8 at i (advancing i); a broken sequence yields its first byte.
char32_t nextCodePoint(const std::string& s, size_t& i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    // The lead byte tells how many bytes follow. E2 82 AC has extra 2 and starts with cp 0x02; the
    // loop makes it 0x82 and then 0x20AC.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
    // The sequence's last byte would lie past the end, so only the lead byte is consumed; i still
    // moves on, which keeps the caller's loop finite.
    if (extra && i + extra >= s.size()) {
        ++i;
        return c;
    }
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += 1 + extra;
    return cp;
}

// End of a tag run starting at i ("[" or "\["): just after the next "]", or npos when a line
// feed or the end of the text comes first.
size_t tagRunEnd(const std::string& s, size_t i)
{
    for (size_t k = i + 1; k < s.size(); ++k) {
        if (s[k] == '\n')
            return std::string::npos;
        if (s[k] == ']')
            return k + 1;
    }
    return std::string::npos;
}

struct Point {
    float x;
    float y;
};

}  // namespace

void formatLinkText(CEGUI::Window* window, CEGUI::String& text)
{
    if (!window)
        return;
    const CEGUI::Font* font = window->getFont();
    if (!font)
        return;
    const float lineHeight = font->getFontHeight();

    // Tags become coloured addresses, each led by an empty "[]" marker that is then removed;
    // where the markers were is where the links' colour tags begin.
    std::string s(text.c_str());
    const std::vector<LinkTagMatch> matches = findLinkTags(s);
    std::vector<int> linkFlags(matches.size());
    // Back to front, because a replacement changes the length of the text and would shift the
    // positions of the matches after it.
    for (size_t m = matches.size(); m-- > 0;) {
        const std::string tag = s.substr(matches[m].position, matches[m].length);
        linkFlags[m] = linkTagFlag(tag);
        std::string coloured = "[]";
        coloured.append(kLinkColour).append(linkTagAddress(tag)).append(kTextColour);
        s.replace(matches[m].position, matches[m].length, coloured);
    }
    std::vector<size_t> linkStarts;
    // The markers are removed front to back, so each recorded offset is already valid in the
    // finished s: erasing a later marker does not move an earlier link.
    for (size_t at = s.find("[]"); at != std::string::npos; at = s.find("[]")) {
        s.erase(at, 2);
        linkStarts.push_back(at);
    }

    // Line breaking by glyph advances; links are cut into one segment per line.
    const float wrapWidth = window->getPixelSize().d_width - 30.0f;
    // s stays as it is while it is scanned, which keeps i and linkStarts valid; line feeds go into
    // the copy d. With two breaks already made, one for offset 120 of s lands at 122 in d.
    std::string d = s;
    size_t breaks = 0;
    float x = 0, y = 0;
    bool inLink = false;
    size_t linkFirst = 0;
    size_t linkIndex = 0;  // the link being scanned (counts link beginnings)
    size_t segments = 0;   // segments of the current link
    std::vector<Point> points;
    std::vector<std::string> addresses;   // one per segment
    std::vector<size_t> segmentLinks;     // the link of each segment
    for (size_t i = 0; i < s.size();) {
        const bool tagStart = s[i] == '[' || (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '[');
        if (tagStart) {
            const size_t end = tagRunEnd(s, s[i] == '\\' ? i + 1 : i);
            if (end != std::string::npos) {
                // The first tag after a link's blue one ends the link. Its address is the text
                // between the two, stored once for each segment so that addresses runs parallel to
                // the point pairs.
                if (inLink) {
                    points.push_back({x, y});
                    const size_t bracket = s.find('[', linkFirst);
                    const std::string address = s.substr(linkFirst, bracket == std::string::npos ? std::string::npos
                                                                                                 : bracket - linkFirst);
                    for (size_t k = 0; k < segments; ++k) {
                        addresses.push_back(address);
                        // linkIndex was raised when the link began, so the first link is stored as
                        // 0, its index in linkFlags.
                        segmentLinks.push_back(linkIndex - 1);
                    }
                    inLink = false;
                } else if (std::find(linkStarts.begin(), linkStarts.end(), i) != linkStarts.end()) {
                    points.push_back({x, y});
                    linkFirst = end;
                    inLink = true;
                    segments = 1;
                    ++linkIndex;
                }
                i = end;
                continue;
            }
        }
        if (s[i] == '\n') {
            y += lineHeight;
            x = 0;
            ++i;
            continue;
        }
        const size_t at = i;
        const char32_t cp = nextCodePoint(s, i);
        const CEGUI::FontGlyph* glyph = font->getGlyphData(static_cast<CEGUI::utf32>(cp));
        x += glyph ? glyph->getAdvance() : 0.0f;
        if (x > wrapWidth) {
            d.insert(at + breaks, 1, '\n');
            ++breaks;
            // A break inside a link closes the segment on this line and opens another at the left
            // edge of the next, so points keeps start and end in pairs.
            if (inLink) {
                points.push_back({x, y});
                points.push_back({0.0f, y + lineHeight});
                ++segments;
            }
            y += lineHeight;
            x = 0;
        }
    }

    // An odd count means a link was still open at the end; then no buttons are made.
    if (!points.empty() && points.size() % 2 == 0) {
        CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();
        for (size_t p = 0; p + 1 < points.size(); p += 2) {
            const size_t segment = p / 2;
            if (segment >= addresses.size())
                break;
            // Every button needs a name of its own under the text window.
            std::string name;
            for (size_t n = window->getChildCount();; ++n) {
                name = "centre/ButtonText" + std::to_string(n);
                if (!window->isChild(name))
                    break;
            }
            CEGUI::Window* button = manager.createWindow("CEGUI/PushButton", name);
            button->setPosition(CEGUI::UVector2(CEGUI::UDim(0, points[p].x), CEGUI::UDim(0, points[p].y)));
            button->setSize(CEGUI::USize(CEGUI::UDim(0, points[p + 1].x - points[p].x), CEGUI::UDim(0, lineHeight)));
            // The lambda keeps its own copy of the address, since addresses is gone by the time of
            // a click.
            const std::string address = linkScheme(linkFlags[segmentLinks[segment]]) + addresses[segment];
            button->subscribeEvent(CEGUI::PushButton::EventClicked,
                                   [address](const CEGUI::EventArgs& args) { return openLink(args, address); });
            button->subscribeEvent(CEGUI::Window::EventMouseEntersArea, &onLinkCursorEnters);
            button->subscribeEvent(CEGUI::Window::EventMouseLeavesArea, &onLinkCursorLeaves);
            button->setMouseInputPropagationEnabled(true);
            button->setVisible(true);
            window->addChild(button);
        }
    }
    // The cast picks the constructor that decodes UTF-8; the one for plain char takes each byte as
    // a character.
    text = CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(d.c_str()));
    // y is the top of the last line: three lines of 18 give y = 36 and a height of 72.
    window->setHeight(CEGUI::UDim(0, y + 2 * lineHeight));
}

bool openLink(const CEGUI::EventArgs&, const std::string& address)
{
    os::openUrl(address);
    return true;
}

namespace {

bool setLinkCursor(const CEGUI::EventArgs& args, const char* image, bool systemCursorShown)
{
    const auto* windowArgs = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (!windowArgs || !windowArgs->window)
        return false;
    CEGUI::MouseCursor& cursor = windowArgs->window->getGUIContext().getMouseCursor();
    const CEGUI::Image* current = cursor.getImage();
    if (current && current->getName() == image)
        return true;
    CEGUI::ImageManager& images = CEGUI::ImageManager::getSingleton();
    // get() throws for an image that is not defined, so the cursor is left alone then.
    if (!images.isDefined(image))
        return true;
    CEGUI::Image& picture = images.get(image);
    cursor.setDefaultImage(&picture);
    cursor.setImage(&picture);
    SDL_ShowCursor(systemCursorShown ? SDL_ENABLE : SDL_DISABLE);
    return true;
}

}  // namespace

bool onLinkCursorEnters(const CEGUI::EventArgs& args) { return setLinkCursor(args, "Icon/mouseIcon_zoom", false); }

bool onLinkCursorLeaves(const CEGUI::EventArgs& args) { return setLinkCursor(args, "centre/nullMouseArrow", true); }

}  // namespace zel
