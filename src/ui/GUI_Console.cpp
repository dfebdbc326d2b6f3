/*
 * Keeps a list of coloured messages, wraps them to the text window's width and shows the slice the
 * scroll bar selects, above a command line that holds prompt and typed text in one string. Calls
 * from other threads go into a queue that the owner thread empties; there a message is appended
 * and marks the view dirty, and flushView later sets scroll bar and text together. The console
 * also works without windows: attach connects it to a window tree and wraps what came before. The
 * busy_ flag keeps the console's own changes to its widgets from being taken for user input.
 */
#include "ui/GUI_Console.h"

#include <CEGUI/CEGUI.h>

#include <concurrentqueue.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/AppWindow.h"
#include "vorn/cegui/GuiNames.h"
#include "vorn/core/RenderWindow.h"
#include "vorn/core/Root.h"
#include "vorn/gl/GL3PlusRenderSystem.h"

namespace zel {

namespace {

// The most recently constructed console; null before the first one and after that one is
// destroyed.
GUI_Console* gConsole = nullptr;

constexpr char32_t kReplacement = 0xFFFD;

// Appends the code points of UTF-8 text; a byte that starts no valid sequence becomes U+FFFD.
void appendUtf32(std::u32string& out, std::string_view text)
{
    const size_t start = out.size();
    out.resize(start + text.size());  // never more code points than bytes
    char32_t* dst = out.data() + start;
    // Read as unsigned bytes: where char is signed, bytes from 0x80 up would be negative and pass
    // for ASCII below.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            *dst++ = c;
            ++p;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        // The lead byte tells how many bytes follow and gives the top bits; each following byte
        // adds six. E6 B3 A8 starts with 6 and extra = 2, becomes 0x1B3 after B3 and 0x6CE8 after
        // A8.
        if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            *dst++ = kReplacement;
            ++p;
            continue;
        }
        if (end - p <= extra) {  // cut off inside a sequence
            *dst++ = kReplacement;
            // One replacement stands for all the bytes that are left: E6 B3 at the end of the text
            // gives a single U+FFFD.
            break;
        }
        bool ok = true;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (!ok) {
            *dst++ = kReplacement;
            // Only the lead byte is skipped, so the byte that broke the sequence is read again on
            // its own: C3 41 gives U+FFFD and then "A".
            ++p;
            continue;
        }
        *dst++ = cp;
        p += extra + 1;
    }
    // Cuts off the slots that multi-byte sequences did not use.
    out.resize(size_t(dst - out.data()));
}

std::u32string toUtf32(std::string_view text)
{
    std::u32string out;
    appendUtf32(out, text);
    return out;
}

// Surrogates and values above 0x10FFFF have no UTF-8 form and are written as U+FFFD (EF BF BD), so
// the output stays valid whatever the input. The branches go by the number of bits: 0x6CE8 needs
// three bytes and gives E6 B3 A8.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string toUtf8(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text)
        appendUtf8(out, cp);
    return out;
}

// Copies the code points in one block instead of going through UTF-8. The string is resized first,
// because the copy writes straight into its buffer.
CEGUI::String toCegui(std::u32string_view text)
{
    CEGUI::String s;
    s.resize(text.size());
    if (!text.empty())
        std::memcpy(s.ptr(), text.data(), text.size() * sizeof(char32_t));
    return s;
}

std::u32string fromCegui(const CEGUI::String& s)
{
    // The cast below reads CEGUI's buffer as char32_t, which works only while both types have the
    // same size.
    static_assert(sizeof(CEGUI::utf32) == sizeof(char32_t));
    return std::u32string(reinterpret_cast<const char32_t*>(s.ptr()), s.length());
}

}  // namespace

// Messages and progress values of other threads, in arrival order per thread.
struct GUI_Console::Pending {
    // One queued call: a message with text, colour and level, or, with isProgress set, just a
    // progress value.
    struct Item {
        std::string text;
        std::string colour;
        int level = 0;
        float progress = 0.0f;
        bool isProgress = false;
    };
    // Filled by print and setProgress on other threads and emptied only by takeQueued on the owner
    // thread.
    moodycamel::ConcurrentQueue<Item> queue;
    // The console's subscriptions on its windows, cut when it goes before them.
    std::vector<std::pair<CEGUI::Window*, CEGUI::Event::Connection>> connections;
};

GUI_Console::GUI_Console() : pending_(std::make_unique<Pending>()) { gConsole = this; }

// The subscriptions carry a bare pointer to this console, so windows that outlive it must lose
// them here, or their next event would call into a destroyed object. The global pointer is cleared
// only if no later console has taken it over.
GUI_Console::~GUI_Console()
{
    if (gConsole == this)
        gConsole = nullptr;
    if (CEGUI::WindowManager* wm = CEGUI::WindowManager::getSingletonPtr())
        for (auto& [window, connection] : pending_->connections)
            if (wm->isAlive(window))
                connection->disconnect();
}

// Subscribes and records the connection. Handlers of this class have to be subscribed through
// here, because attach and the destructor cut only what is recorded.
void GUI_Console::connect(CEGUI::Window* window, const CEGUI::String& event, const CEGUI::SubscriberSlot& subscriber)
{
    pending_->connections.emplace_back(window, window->subscribeEvent(event, subscriber));
}

GUI_Console* GUI_Console::globalConsole() { return gConsole; }

const char* GUI_Console::levelPrefix(int level)
{
    switch (level) {
    case kConsoleNotice: return "【注意】";
    case kConsoleSuccess: return "【成功】";
    case kConsoleError: return "【错误】";
    case kConsoleHint: return "【提示】";
    case kConsoleDebug: return "【Debug】";
    default: return "";
    }
}

// The opening colour tag is not closed here: it colours the label until the message's own colour
// tag, which addMessage puts right behind it, takes over. Levels without a label give an empty
// string, not null.
const char* GUI_Console::levelMarkup(int level)
{
    switch (level) {
    case kConsoleNotice: return "[colour='FF8F8F00']【注意】";
    case kConsoleSuccess: return "[colour='FF008F00']【成功】";
    case kConsoleError: return "[colour='FF8F0000']【错误】";
    case kConsoleHint: return "[colour='FF8F8F8F']【提示】";
    case kConsoleDebug: return "[colour='FF8F0000']【Debug】";
    default: return "";
    }
}

// ---- visibility ---------------------------------------------------------------------------------

bool GUI_Console::isVisible() const { return rootWindow_ ? rootWindow_->isVisible() : visible_; }

// Without windows only the wish is remembered. With them, the area is measured again, since its
// size may have changed while hidden, and the view is marked dirty even if relayout finds nothing
// to do.
void GUI_Console::show()
{
    visible_ = true;
    if (!rootWindow_)
        return;
    rootWindow_->setVisible(true);
    relayout();
    viewDirty_ = true;
    flushView();
}

// Brings the scroll bar and then the text up to date, in that order because redraw reads the bar's
// position. While busy_ is set it leaves the dirty mark in place, so a later call does the work.
void GUI_Console::flushView()
{
    if (!viewDirty_ || busy_)
        return;
    viewDirty_ = false;
    updateScrollBar();
    redraw();
}

bool GUI_Console::onTextRendering(const CEGUI::EventArgs&)
{
    flushView();
    return false;
}

void GUI_Console::hide()
{
    visible_ = false;
    if (rootWindow_)
        rootWindow_->setVisible(false);
}

// ---- binding ------------------------------------------------------------------------------------

namespace {

// Returns the window at the path, making it if the layout lacks it. The path has at most one
// parent level in use here: for "StaticImage/VerticalScrollbar" the frame "StaticImage" is found
// or made first and the bar is put into it.
CEGUI::Window* childOrMake(CEGUI::Window* root, const CEGUI::String& path, const CEGUI::String& type,
                           const CEGUI::URect& area)
{
    if (root->isChild(path))
        return root->getChild(path);
    auto& wm = CEGUI::WindowManager::getSingleton();
    const size_t slash = path.rfind('/');
    CEGUI::Window* parent = root;
    CEGUI::String name = path;
    // "StaticImage/VerticalScrollbar" is a scroll bar inside a frame-less picture window.
    if (slash != CEGUI::String::npos) {
        const CEGUI::String parentName = path.substr(0, slash);
        name = path.substr(slash + 1);
        if (root->isChild(parentName)) {
            parent = root->getChild(parentName);
        } else {
            parent = wm.createWindow("centre/StaticImage", parentName);
            parent->setProperty("FrameEnabled", "false");
            parent->setProperty("BackgroundEnabled", "false");
            // The area belongs to the frame when the frame is made here; a frame that the layout
            // already has keeps its own.
            parent->setArea(area);
            root->addChild(parent);
        }
        CEGUI::Window* made = wm.createWindow(type, name);
        // Scale 1 with no offset on the far edges makes the child fill its frame.
        made->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        parent->addChild(made);
        return made;
    }
    CEGUI::Window* made = wm.createWindow(type, name);
    made->setArea(area);
    parent->addChild(made);
    return made;
}

// Each edge is given as pixel offset and then scale, the reverse of UDim's order. An edge of (-24,
// 1) lies 24 pixels before the far side of the parent, and (-150, 0.5) lies 150 pixels left of its
// middle.
CEGUI::URect pixelRect(float l, float lScale, float t, float tScale, float r, float rScale, float b, float bScale)
{
    return CEGUI::URect(CEGUI::UDim(lScale, l), CEGUI::UDim(tScale, t), CEGUI::UDim(rScale, r), CEGUI::UDim(bScale, b));
}

}  // namespace

// Binds the console to a window tree, or releases it when root is null; messages and prompt live
// on in the console. The order matters: old subscriptions are cut before the pointers are
// replaced, and the new windows all exist before the first measuring.
void GUI_Console::attach(CEGUI::Window* root, VORN::RenderWindow* renderTarget)
{
    busy_ = false;
    // Windows of an earlier root go with it (the main window is rebuilt or torn down): their
    // subscriptions end and nothing keeps pointing at them, so later prints stay in memory.
    if (CEGUI::WindowManager* wm = CEGUI::WindowManager::getSingletonPtr())
        for (auto& [window, connection] : pending_->connections)
            if (wm->isAlive(window))
                connection->disconnect();
    pending_->connections.clear();
    textWindow_ = nullptr;
    scrollBar_ = nullptr;
    inputLine_ = nullptr;
    progressBar_ = nullptr;
    progressText_ = nullptr;
    rootWindow_ = root;
    if (!root)
        return;
    connect(root, CEGUI::Window::EventSized, CEGUI::Event::Subscriber(&GUI_Console::onRootSized, this));
    root->setRiseOnClickEnabled(false);

    // The windows the layout names; a layout without them gets them here, in the console's usual
    // arrangement (messages above a 24 px command line, scroll bar on the right).
    constexpr float kLine = 24.0f, kBar = 16.0f;
    // Asked before childOrMake, which makes the window; a label that comes from the layout keeps
    // the formatting set there.
    const bool madeText = !root->isChild("consol_text");
    textWindow_ = childOrMake(root, "consol_text", "centre/Label", pixelRect(4, 0, 0, 0, -kBar, 1, -kLine, 1));
    if (madeText) {
        textWindow_->setProperty("VertFormatting", "TopAligned");
        textWindow_->setProperty("HorzFormatting", "LeftAligned");
    }
    scrollBar_ = childOrMake(root, "StaticImage/VerticalScrollbar", "centre/VerticalScrollbar",
                             pixelRect(-kBar, 1, 0, 0, 0, 1, -kLine, 1));
    inputLine_ = childOrMake(root, "input_text", "centre/Editbox", pixelRect(0, 0, -kLine, 1, 0, 1, 0, 1));
    progressBar_ = childOrMake(root, "ProgressBar", "centre/ProgressBar", pixelRect(-150, 0.5f, -30, 0.5f, 150, 0.5f, -12, 0.5f));
    progressText_ = childOrMake(progressBar_, "progress_text", "centre/Label", pixelRect(0, 0, 0, 0, 0, 1, 0, 1));
    progressText_->setProperty("HorzFormatting", "CentreAligned");

    // From here on the widgets call back into the console, so the changes to prompt and scroll bar
    // further down run with busy_ set by the methods that make them.
    connect(textWindow_, CEGUI::Window::EventMouseWheel, CEGUI::Event::Subscriber(&GUI_Console::onWheel, this));
    // A frame that draws the console before anyone drained brings the area up to date first.
    connect(textWindow_, CEGUI::Window::EventRenderingStarted,
            CEGUI::Event::Subscriber(&GUI_Console::onTextRendering, this));
    connect(scrollBar_, CEGUI::Scrollbar::EventScrollPositionChanged,
            CEGUI::Event::Subscriber(&GUI_Console::onScrolled, this));
    connect(scrollBar_, CEGUI::Scrollbar::EventThumbTrackStarted,
            CEGUI::Event::Subscriber(&GUI_Console::onThumbTrackStarted, this));
    connect(scrollBar_, CEGUI::Scrollbar::EventThumbTrackEnded,
            CEGUI::Event::Subscriber(&GUI_Console::onThumbTrackEnded, this));
    connect(inputLine_, CEGUI::Editbox::EventTextAccepted, CEGUI::Event::Subscriber(&GUI_Console::submitInput, this));
    connect(inputLine_, CEGUI::Window::EventCharacterKey, CEGUI::Event::Subscriber(&GUI_Console::onInputCharacter, this));
    connect(inputLine_, CEGUI::Editbox::EventTextSelectionChanged,
            CEGUI::Event::Subscriber(&GUI_Console::onInputSelectionChanged, this));
    connect(inputLine_, CEGUI::Window::EventTextChanged,
            CEGUI::Event::Subscriber(&GUI_Console::onInputTextChanged, this));

    // Clicks must not change the stacking order, which leaves the progress bar, moved to the front
    // below, above the command line and scroll bar.
    inputLine_->setZOrderingEnabled(false);
    inputLine_->setRiseOnClickEnabled(false);
    scrollBar_->setZOrderingEnabled(false);
    scrollBar_->setRiseOnClickEnabled(false);

    progress_ = 0.0f;
    if (auto* bar = dynamic_cast<CEGUI::ProgressBar*>(progressBar_))
        bar->setProgress(0.0f);
    progressBar_->setVisible(false);
    progressBar_->moveToFront();

    context_ = &root->getGUIContext();
    renderTarget_ = renderTarget;
    // No real size is negative, so the relayout below cannot take its early return and wraps every
    // stored message for the new window.
    laidOutWidth_ = laidOutHeight_ = -1.0f;
    setPrompt("");
    // Messages that came before the windows are wrapped for them, and drawn with the next frame
    // (a frame while no windows were attached has marked them drawn already).
    relayout();
    updateScrollBar();
    viewDirty_ = !entries_.empty();
}

// ---- messages -----------------------------------------------------------------------------------

void GUI_Console::print(const std::string& utf8Text, int level, const std::string& colour)
{
    if (utf8Text.empty() || level == kConsoleDebug)
        return;
    if (!onOwnerThread()) {
        Pending::Item item;
        item.text = utf8Text;
        item.colour = colour;
        item.level = level;
        pending_->queue.enqueue(std::move(item));
        return;
    }
    // Messages that other threads queued earlier go in first, so this one does not overtake them.
    takeQueued();
    addMessage(utf8Text, level, colour, true);
}

void GUI_Console::setProgress(float fraction)
{
    if (!onOwnerThread()) {
        Pending::Item item;
        item.isProgress = true;
        item.progress = fraction;
        pending_->queue.enqueue(std::move(item));
        return;
    }
    takeQueued();
    // On the owner thread the bar is drawn at once, because the caller may be keeping the frame
    // loop waiting.
    applyProgress(fraction, true);
}

// Takes over what other threads have queued and updates the view once for all of it. On any other
// thread it does nothing.
void GUI_Console::drainPending()
{
    if (!onOwnerThread())
        return;
    takeQueued();
    flushView();
}

// Empties the queue in batches of up to 64. Messages are added one by one, but of several progress
// values only the last is applied, after all messages. The size is an estimate: an item being
// queued at this moment may wait for the next call.
void GUI_Console::takeQueued()
{
    if (!onOwnerThread() || pending_->queue.size_approx() == 0)
        return;
    Pending::Item items[64];
    bool added = false;
    bool progressed = false;
    float lastProgress = 0.0f;
    for (;;) {
        const size_t n = pending_->queue.try_dequeue_bulk(items, std::size(items));
        if (n == 0)
            break;
        for (size_t i = 0; i < n; ++i) {
            if (items[i].isProgress) {
                progressed = true;
                lastProgress = items[i].progress;
            } else if (!items[i].text.empty() && items[i].level != kConsoleDebug) {
                // Drawing is off here, so that a hidden console is shown once after the whole
                // batch and not for each message.
                addMessage(items[i].text, items[i].level, items[i].colour, false);
                added = true;
            }
        }
    }
    // The frame that drains draws anyway: the bar is updated without a frame of its own.
    if (progressed)
        applyProgress(lastProgress, false);
    if (added && rootWindow_ && !rootWindow_->isVisible())
        show();
}

// With KVTA_CONSOLE_ECHO set, every console line, every prompt and each text of the command
// line also goes to the standard error stream, so that tests driving the program from outside
// can wait on its state.
static bool consoleEchoOn()
{
    // Read once on first use; changing the variable later in the run has no effect.
    static const bool echo = std::getenv("KVTA_CONSOLE_ECHO") != nullptr;
    return echo;
}

void echoProgramState(const char* kind, const std::string& utf8Text)
{
    if (!consoleEchoOn())
        return;
    std::fprintf(stderr, "%s: %s\n", kind, utf8Text.c_str());
    // Flushed per line, so that a reader waiting at the other end gets each state as it happens.
    std::fflush(stderr);
}

static void echoConsoleLine(const char* kind, const std::string& utf8Text) { echoProgramState(kind, utf8Text); }

bool GUI_Console::onInputTextChanged(const CEGUI::EventArgs&)
{
    // Tested here as well as in echoProgramState, which saves converting the whole line at each
    // key press when the echo is off.
    if (consoleEchoOn())
        echoConsoleLine("input", toUtf8(lineText()));
    return false;
}

// Adds one message on the owner thread. entries_ and rawTexts_ grow and shrink together, so that
// an index means the same message in both: relayout depends on it. The text may contain markup of
// its own; text to be shown literally has to be escaped by the caller.
void GUI_Console::addMessage(const std::string& utf8Text, int level, const std::string& colour, bool draw)
{
    echoConsoleLine("console", utf8Text);
    const bool wasBusy = busy_;
    busy_ = true;
    // At the limit the oldest message goes, and its lines leave the total with it, which must stay
    // the sum of all line counts.
    if (entries_.size() >= kMaxEntries) {
        totalLines_ -= entries_.front().lineCount;
        entries_.pop_front();
        rawTexts_.pop_front();
    }
    // For an error "x" in colour FF0000FF this builds
    // "[colour='FF8F0000']【错误】[colour='FF0000FF']x". The 12 in the reserve covers the 11
    // characters of the tag around the colour.
    const char* prefix = levelMarkup(level);
    std::u32string composed;
    composed.reserve(std::strlen(prefix) + colour.size() + utf8Text.size() + 12);
    appendUtf32(composed, prefix);
    composed += U"[colour='";
    appendUtf32(composed, colour);
    composed += U"']";
    appendUtf32(composed, utf8Text);
    // Kept without inserted line breaks, since wrapping for another width has to start from the
    // unbroken text.
    rawTexts_.push_back(std::move(composed));

    ConsoleEntry entry;
    entry.text = utf8Text;
    entry.colour = colour;
    entry.level = level;
    entry.wrapped = rawTexts_.back();
    // Without a window there is no width to wrap for; the count stays 0 until attach measures it.
    entry.lineCount = textWindow_ ? breakLines(textWindow_, entry.wrapped) : 0;
    totalLines_ += entry.lineCount;
    entries_.push_back(std::move(entry));
    // The scroll bar and the visible lines follow once per frame (drainPending), however many
    // messages arrive meanwhile.
    viewDirty_ = true;
    // Restored, not cleared: a message printed while submitInput runs must not end that method's
    // busy state.
    busy_ = wasBusy;
    if (draw && rootWindow_ && !rootWindow_->isVisible())
        show();
}

// Sets the bar's range and moves it to the newest line, unless the user is holding the thumb.
// busy_ keeps onScrolled from redrawing for each of these writes; the caller redraws.
void GUI_Console::updateScrollBar()
{
    auto* bar = dynamic_cast<CEGUI::Scrollbar*>(scrollBar_);
    if (!bar)
        return;
    const bool wasBusy = busy_;
    busy_ = true;
    // Only what changed is written: each write raises the bar's events and lays its thumb out.
    if (totalLines_ > visibleLines_) {
        if (bar->isDisabled())
            bar->setEnabled(true);
        const float size = float(totalLines_ - visibleLines_);
        if (bar->getDocumentSize() != size)
            bar->setDocumentSize(size);
        if (bar->getStepSize() != 1.0f)
            bar->setStepSize(1.0f);
        if (!thumbTracking_ && bar->getScrollPosition() != size)
            bar->setScrollPosition(size);
    } else {
        if (!bar->isDisabled())
            bar->setEnabled(false);
        if (bar->getScrollPosition() != 0.0f)
            bar->setScrollPosition(0.0f);
    }
    busy_ = wasBusy;
}

// Takes in queued messages first, so the reader also sees what other threads have printed; the
// cast is needed because that changes the console.
const std::deque<ConsoleEntry>& GUI_Console::entries() const
{
    const_cast<GUI_Console*>(this)->takeQueued();
    return entries_;
}

void GUI_Console::clear()
{
    // Messages queued before the call are taken in and deleted too; left in the queue they would
    // turn up after the clearing.
    takeQueued();
    entries_.clear();
    rawTexts_.clear();
    totalLines_ = 0;
    updateScrollBar();
    // Emptied directly, because redraw returns without touching the window when there are no
    // entries.
    if (textWindow_)
        textWindow_->setText("");
}

// ---- line breaking ------------------------------------------------------------------------------

namespace {

// Advances of the basic multilingual plane in one font, looked up once each: wrapping measures
// every message as it arrives. Application thread only.
class AdvanceCache {
public:
    // Switches to the font (the cache is emptied when it is another font or size).
    void use(const CEGUI::Font* font)
    {
        if (font != font_ || font->getFontHeight() != height_) {
            font_ = font;
            height_ = font->getFontHeight();
            // -1 marks a character not looked up yet; 0 is a valid width, the one given to
            // characters without a glyph.
            advances_.assign(0x10000, -1.0f);
        }
    }
    float advance(char32_t c)
    {
        if (c < 0x10000 && advances_[c] >= 0.0f)
            return advances_[c];
        // use must have set a font before this point. Characters above 0xFFFF have no slot in the
        // table and are looked up each time.
        const CEGUI::FontGlyph* glyph = font_->getGlyphData(static_cast<CEGUI::utf32>(c));
        const float a = glyph ? glyph->getAdvance() : 0.0f;
        if (c < 0x10000)
            advances_[c] = a;
        return a;
    }

private:
    const CEGUI::Font* font_ = nullptr;
    float height_ = 0;
    std::vector<float> advances_;
};

AdvanceCache& advanceCache()
{
    static AdvanceCache cache;
    return cache;
}

}  // namespace

// Wraps text to the window's width by inserting newlines and returns the number of lines, which is
// one more than the newlines then in the text. redraw relies on this when it cuts entries at
// newlines. Empty text counts as one line; without a window or font the text stays as it is and
// the result is 0.
int32_t GUI_Console::breakLines(const CEGUI::Window* window, std::u32string& text)
{
    const CEGUI::Font* font = window ? window->getFont() : nullptr;
    if (!font)
        return 0;
    AdvanceCache& advances = advanceCache();
    advances.use(font);
    const float available = window->getPixelSize().d_width;
    // First the places where breaks go; the text is copied only when there are any.
    std::vector<size_t> breaks;
    float width = 0;
    int32_t lines = 1;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = text[i];
        // "\[" is a literal "[": the backslash takes no width, the bracket is measured.
        if (c == U'\\' && i + 1 < n && text[i + 1] == U'[')
            continue;
        // A tag such as [colour='FF0000FF'] takes no width and is skipped up to its bracket. A "["
        // with no "]" before the end of its line is measured as ordinary text.
        if (c == U'[' && !(i > 0 && text[i - 1] == U'\\')) {
            size_t close = i + 1;
            while (close < n && text[close] != U']' && text[close] != U'\n')
                ++close;
            if (close < n && text[close] == U']') {
                i = close;
                continue;
            }
        }
        if (c == U'\n') {
            width = 0;
            ++lines;
            continue;
        }
        const float advance = advances.advance(c);
        width += advance;
        // With 100 pixels and characters of 30, the fourth would reach 120, so the break goes
        // before it and the new line starts at 30. The second test keeps a character wider than
        // the whole window from being preceded by an empty line.
        if (width > available && width > advance) {
            breaks.push_back(i);
            width = advance;
            ++lines;
        }
    }
    if (!breaks.empty()) {
        std::u32string out;
        out.reserve(n + breaks.size());
        size_t from = 0;
        // The positions are in ascending order, so one pass copies the pieces between them.
        for (size_t at : breaks) {
            out.append(text, from, at - from);
            out.push_back(U'\n');
            from = at;
        }
        out.append(text, from, std::u32string::npos);
        text.swap(out);
    }
    return lines;
}

// ---- layout and drawing -------------------------------------------------------------------------

bool GUI_Console::onRootSized(const CEGUI::EventArgs&)
{
    relayout();
    redraw();
    return true;
}

// Wraps all messages again when the text area has changed size, and does nothing otherwise. It
// leaves drawing to the caller.
void GUI_Console::relayout()
{
    if (!textWindow_)
        return;
    const CEGUI::Sizef size = textWindow_->getPixelSize();
    if (size.d_width == laidOutWidth_ && size.d_height == laidOutHeight_)
        return;
    laidOutWidth_ = size.d_width;
    laidOutHeight_ = size.d_height;
    const CEGUI::Font* font = textWindow_->getFont();
    const float lineHeight = font ? font->getFontHeight() : 0.0f;  // ascender - descender
    // Only whole lines count: an area 100 pixels high with lines of 18 holds 5.
    visibleLines_ = lineHeight > 0 ? int32_t(size.d_height / lineHeight) : 0;
    totalLines_ = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        ConsoleEntry& e = entries_[i];
        // The stored text is taken again, as the old copy holds breaks for the previous width.
        e.wrapped = rawTexts_[i];
        e.lineCount = breakLines(textWindow_, e.wrapped);
        totalLines_ += e.lineCount;
    }
    updateScrollBar();
}

// Builds the visible text from entries and puts it into the text window. p is the first visible
// line, counted from 0 over all entries, and sum is the number of lines before the entry "first".
void GUI_Console::redraw()
{
    if (!textWindow_ || entries_.empty())
        return;
    int32_t p = 0;
    if (auto* bar = dynamic_cast<CEGUI::Scrollbar*>(scrollBar_))
        p = std::max(0, int32_t(std::floor(bar->getScrollPosition())));
    const size_t n = entries_.size();
    // The first entry that is at least partly visible: its lines reach below p. The view is
    // mostly at the newest lines: the walk starts from the nearer end.
    size_t first = 0;
    int32_t sum = 0;
    // With entries of 3, 1 and 4 lines and p = 5, the walk starts at the end with sum = 8, steps
    // back over the last entry and stops there with sum = 4.
    if (p > totalLines_ / 2) {
        first = n;
        sum = totalLines_;
        while (first > 0 && sum > p)
            sum -= entries_[--first].lineCount;
    }
    while (first < n && sum + entries_[first].lineCount <= p)
        sum += entries_[first++].lineCount;
    std::u32string out;
    int32_t used = 0;
    size_t i = first;
    if (first < n && sum < p) {
        // The view begins inside this entry: its last lines come first, in its colour.
        const ConsoleEntry& e = entries_[first];
        // In the same example 4 + 4 - 5 = 3 lines of the last entry are below the top edge.
        const int32_t shown = sum + e.lineCount - p;
        if (shown <= visibleLines_) {
            size_t cut = e.wrapped.size();
            // Each step finds the newline before the one found last; after three steps cut is the
            // newline in front of the last three lines. Reaching the start of the text means that
            // all of it is taken.
            for (int32_t k = 0; k < shown && cut != std::u32string::npos; ++k)
                cut = cut == 0 ? std::u32string::npos : e.wrapped.rfind(U'\n', cut - 1);
            const size_t from = cut == std::u32string::npos ? 0 : cut + 1;
            // The cut drops the start of the entry and its colour tag with it, so the colour is
            // opened again.
            out += U"[colour='";
            out += toUtf32(e.colour);
            out += U"']";
            out.append(e.wrapped, from, std::u32string::npos);
            used += shown;
            if (used < visibleLines_)
                out += U'\n';
        }
        ++i;
    }
    for (; i < n && used < visibleLines_; ++i) {
        const ConsoleEntry& e = entries_[i];
        if (used + e.lineCount <= visibleLines_) {
            out += e.wrapped;
            used += e.lineCount;
            if (used < visibleLines_ && i + 1 < n)
                out += U'\n';
            continue;
        }
        // The first entry that does not fit: its first lines up to the view's last line.
        const int32_t room = visibleLines_ - used;
        size_t end = 0;
        // Finds the newline that ends the last line with room: with room for 2 in "a\nb\nc" it
        // stops at index 3 and "a\nb" is copied.
        for (int32_t k = 0; k < room; ++k) {
            end = e.wrapped.find(U'\n', end);
            if (end == std::u32string::npos)
                break;
            if (k + 1 < room)
                ++end;
        }
        out.append(e.wrapped, 0, end);
        used = visibleLines_;
    }
    textWindow_->setText(toCegui(out));
}

// Only movement by the user gets past the busy_ test; the console's own changes to the bar are
// followed by their own redraw.
bool GUI_Console::onScrolled(const CEGUI::EventArgs& args)
{
    const auto& windowArgs = static_cast<const CEGUI::WindowEventArgs&>(args);
    if (busy_ || windowArgs.window != scrollBar_)
        return false;
    redraw();
    return true;
}

bool GUI_Console::onThumbTrackStarted(const CEGUI::EventArgs&)
{
    // While this is set, new messages extend the bar's range but do not pull the view away from
    // where the user is dragging.
    thumbTracking_ = true;
    return true;
}

bool GUI_Console::onThumbTrackEnded(const CEGUI::EventArgs&)
{
    thumbTracking_ = false;
    return true;
}

// Turns the wheel into one step of the bar, which is one line. busy_ is left clear on purpose of
// the event that follows: the position change reaches onScrolled, and that redraws.
bool GUI_Console::onWheel(const CEGUI::EventArgs& args)
{
    auto* bar = dynamic_cast<CEGUI::Scrollbar*>(scrollBar_);
    if (busy_ || !bar || bar->isDisabled())
        return false;
    const auto& mouse = static_cast<const CEGUI::MouseEventArgs&>(args);
    if (mouse.wheelChange < 0)
        bar->setScrollPosition(bar->getScrollPosition() + bar->getStepSize());
    else if (mouse.wheelChange > 0)
        bar->setScrollPosition(bar->getScrollPosition() - bar->getStepSize());
    return true;
}

// ---- progress -----------------------------------------------------------------------------------

void GUI_Console::applyProgress(float fraction, bool drawNow)
{
    // NaN is replaced before the clamp, as it compares false with both limits and would pass
    // through unchanged.
    progress_ = std::clamp(std::isnan(fraction) ? 0.0f : fraction, 0.0f, 1.0f);
    if (!progressBar_)
        return;
    if (auto* bar = dynamic_cast<CEGUI::ProgressBar*>(progressBar_))
        bar->setProgress(progress_);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", double(progress_) * 100.0);
    if (progressText_) {
        progressText_->setText(text);
        progressText_->setVisible(true);
    }
    // A finished operation hides the bar; the tolerance allows for rounding in the caller's
    // fraction. Any smaller value, 0 included, shows it.
    progressBar_->setVisible(std::fabs(progress_ - 1.0f) > 1.1920929e-7f);
    if (!drawNow || !context_ || !renderTarget_)
        return;
    // The text area is brought up to date first, so that the frame drawn here also shows messages
    // printed since the last one.
    flushView();
    // A long operation blocks the frame loop: one GUI frame is drawn and shown at once.
    // The main window's GUI is drawn as the frame draws it (same pass and background).
    AppWindow* app = AppWindow::getSingletonPtr();
    VORN::Root* root = VORN::Root::getSingletonPtr();
    auto* rs = root ? dynamic_cast<VORN::GL3PlusRenderSystem*>(root->getRenderSystem()) : nullptr;
    if (app && rs && app->mainRenderWindow() == renderTarget_) {
        rs->renderWindowPass(renderTarget_, VORN::ColourValue(0.86f, 0.88f, 0.90f, 1.0f), [app] { app->drawMainGui(); });
        return;
    }
    if (CEGUI::System* system = CEGUI::System::getSingletonPtr()) {
        system->getRenderer()->beginRendering();
        context_->draw();
        system->getRenderer()->endRendering();
    }
    renderTarget_->swapBuffers();
}

// ---- command line -------------------------------------------------------------------------------

std::u32string GUI_Console::lineText() const
{
    return inputLine_ ? fromCegui(inputLine_->getText()) : headlessLine_;
}

// busy_ keeps onInputSelectionChanged from reacting to the steps below. onInputTextChanged does
// not test it, so the echo reports these changes too. The caret is held within the text and has no
// meaning without an edit box.
void GUI_Console::setLineText(const std::u32string& text, size_t caret)
{
    if (auto* box = dynamic_cast<CEGUI::Editbox*>(inputLine_)) {
        const bool wasBusy = busy_;
        busy_ = true;
        box->setSelection(0, 0);
        box->setText(toCegui(text));
        box->setCaretIndex(std::min(caret, text.size()));
        busy_ = wasBusy;
    } else {
        headlessLine_ = text;
    }
}

std::string GUI_Console::inputText() const { return toUtf8(lineText()); }

// Replaces the prompt and the whole line, so anything typed so far is lost; appendPrompt keeps it.
// Empty text brings back the default prompt.
void GUI_Console::setPrompt(const std::string& utf8Text)
{
    prompt_ = utf8Text.empty() ? std::string(kDefaultPrompt) : "  " + utf8Text;
    echoConsoleLine("prompt", prompt_);
    const std::u32string prompt = toUtf32(prompt_);
    setLineText(prompt, prompt.size());
}

// Puts the text between the prompt and what is already typed. With prompt "  A:" and line "
// A:12", adding "B:" gives "  A:B:12" with the caret at 6, before the "12".
void GUI_Console::appendPrompt(const std::string& utf8Text)
{
    const std::u32string oldPrompt = toUtf32(prompt_);
    const std::u32string added = toUtf32(utf8Text);
    std::u32string line = lineText();
    size_t at = 0;
    while (at < line.size() && at < oldPrompt.size() && line[at] == oldPrompt[at])
        ++at;
    line.insert(at, added);
    prompt_ += utf8Text;
    echoConsoleLine("prompt", prompt_);
    setLineText(line, at + added.size());
}

void GUI_Console::resetInput()
{
    const std::u32string prompt = toUtf32(prompt_);
    setLineText(prompt, prompt.size());
}

// The typed part is what follows the longest start that line and prompt share. If the colon of the
// prompt "  A:" was deleted and the line is "  A12", the result is "12".
std::string GUI_Console::commandLine() const
{
    const std::u32string line = lineText();
    const std::u32string prompt = toUtf32(prompt_);
    size_t common = 0;
    while (common < line.size() && common < prompt.size() && line[common] == prompt[common])
        ++common;
    return toUtf8(std::u32string_view(line).substr(common));
}

// Hands the typed command to the handler. The line is echoed first, so that it stands above
// whatever the handler prints.
void GUI_Console::submitLine()
{
    const std::u32string line = lineText();
    // The echo shows prompt and typed text literally.
    addMessage(escapeConsoleMarkup(toUtf8(line)), kConsoleHint, kConsoleBlack, true);

    // The command follows the prompt; a line whose prompt was edited gives what follows the part
    // it still shares with the prompt (never an index past its end).
    const std::u32string prompt = toUtf32(prompt_);
    size_t common = 0;
    while (common < line.size() && common < prompt.size() && line[common] == prompt[common])
        ++common;
    std::u32string command = line.substr(common);
    auto blank = [](char32_t c) { return c == U' ' || c == U'\t'; };
    size_t start = 0;
    while (start < command.size() && blank(command[start]))
        ++start;
    // Blanks are trimmed at both ends only if something else is there: "  line " becomes "line",
    // while a command of blanks alone is passed on as it is.
    if (start < command.size()) {
        command.erase(0, start);
        while (!command.empty() && blank(command.back()))
            command.pop_back();
    }
    // Reset before the handler runs, so that a prompt set by the handler is not overwritten
    // afterwards.
    resetInput();
    if (commandHandler)
        commandHandler(toUtf8(command));
}

bool GUI_Console::submitInput(const CEGUI::EventArgs&)
{
    if (busy_)
        return false;
    // Held while the handler runs, so flushView waits: messages printed by the command stay marked
    // dirty and are drawn by a later flush.
    busy_ = true;
    submitLine();
    busy_ = false;
    return true;
}

bool GUI_Console::onInputCharacter(const CEGUI::EventArgs& args)
{
    if (busy_)
        return false;
    const auto& key = static_cast<const CEGUI::KeyEventArgs&>(args);
    // The space key submits the line just as Return does; other characters are left to the edit
    // box.
    if (key.codepoint != 32)
        return false;
    busy_ = true;
    submitLine();
    busy_ = false;
    return true;
}

bool GUI_Console::onInputSelectionChanged(const CEGUI::EventArgs&)
{
    auto* box = dynamic_cast<CEGUI::Editbox*>(inputLine_);
    if (busy_ || !box)
        return false;
    // Typing replaces a selection, so one that begins at 0 would take the prompt with it. It is
    // collapsed to the end of the line; busy_ stops the events of these calls from coming back
    // here.
    if (box->getSelectionStartIndex() == 0 && box->getSelectionLength() > 0) {
        busy_ = true;
        const size_t end = box->getText().length();
        box->setSelection(end, end);
        box->setCaretIndex(end);
        busy_ = false;
    }
    return true;
}

// Adds a character at the end of the line, wherever the caret was. Control characters, surrogates
// and values out of range are ignored; a space is added as text here and does not submit.
void GUI_Console::commandLineChar(char32_t cp)
{
    if (cp < 0x20 || cp == 0x7F || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return;
    std::u32string line = lineText();
    line.push_back(cp);
    setLineText(line, line.size());
}

void GUI_Console::commandLineSemantic(int value)
{
    constexpr int kDeletePrevious = 23, kConfirm = 26;
    if (value == kDeletePrevious) {
        std::u32string line = lineText();
        // Deleting stops at the length of the prompt, so repeated calls cannot eat into it.
        if (line.size() > toUtf32(prompt_).size())
            line.pop_back();
        setLineText(line, line.size());
    } else if (value == kConfirm) {
        submitLine();
    }
}

}  // namespace zel
