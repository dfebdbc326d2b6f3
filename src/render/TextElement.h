// Overlay element that shows a text: member labels, dimension and numbering texts, edit fields
// and (through TextListItem) the drop list. The layout turns the text into lines of glyph quads
// from the font atlas, with colour tags, escapes, wider digits, automatic line breaks, block
// and line alignment and mirroring. Standalone elements build their own meshes; elements of a
// text batch leave that to the batch, which reads the lines.
//
// Markup, kept in the text and applied by the layout:
//   [colour='ff00ff00'] (or [颜色=...])  colour of the following glyphs, AARRGGBB, times the text
//                                         colour; any other [...] is hidden and changes nothing;
//   \x                                    shows x as an ordinary character ("\[" is a bracket).
// Shown indices count shown characters only (markup excluded); the cursor and the selection
// use them and toStringIndex turns them into indices of the text.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render/GUIElement.h"
#include "render/overlay/Font.h"
#include "vorn/core/UTFString.h"

namespace zel {

class TextBatch;
class TextListItem;

// One glyph of a laid-out line, in element space. After mirrorX x0 > x1, after mirrorY
// bottom > top. A line break carries the space character's glyph.
struct GlyphQuad {
    float x0 = 0, top = 0, x1 = 0, bottom = 0;
    VORN::ColourValue colour = VORN::ColourValue::White;
    const Font::GlyphInfo* glyph = nullptr;
};

// Characters of the text that one stretch of glyphs came from: [first, end) of the text, and
// the hidden characters (markup) between the previous run's end and first (-1 when a wrapped
// character was taken back and starts the next line again).
struct TextRun {
    int32_t first = 0;
    int32_t end = 0;
    int32_t hiddenBefore = 0;
};

struct TextLine {
    std::vector<GlyphQuad> glyphs;
    std::vector<TextRun> runs;
    float left = 0, bottom = 0, right = 0, top = 0;  // after alignment, not mirrored
    float offsetX = 0, offsetY = 0;                  // the shift applied by alignment
};

// Rectangle of the cursor and selection mesh, in element space.
struct CursorRect {
    VORN::ColourValue colour = VORN::ColourValue::White;
    float bottom = 0, top = 0, right = 0, left = 0;
};

class TextElement : public GUIElement {
public:
    // Digits are drawn this much wider than other characters.
    static constexpr float kDigitWidthFactor = 1.4286f;
    // Line pitch in units of the font size.
    static constexpr float kLineSpacing = 1.5f;

    // The element's defaults; with own scene objects also the (hidden) cursor object.
    explicit TextElement(bool ownsSceneObjects = false);
    ~TextElement() override;

    // --- text --------------------------------------------------------------------------------
    // From UTF-8, through the accepted characters, then as setText.
    void setTextUtf8(const char* utf8) override;
    // When different: stores it, marks dirty, notes the change while editing, fires the
    // text-changed event.
    void setText(const VORN::UTFString& value);
    // Stores the accepted characters and filters the current text (an empty set accepts all).
    void setAllowedChars(const VORN::UTFString& value);
    VORN::UTFString filterAllowed(const VORN::UTFString& value) const;
    // Marks dirty whatever the value.
    void setFontSize(float value);
    void setLineAlign(int32_t value);
    void setFontIndex(int32_t value) { assign(fontIndex, value); }
    void setFont(Font* value) { assign(font, value); }
    void setWordWrap(bool value) { assign(wordWrap, value); }
    void setAllowOverflow(bool value) { assign(allowOverflow, value); }
    void setCharWidth(float value) { assign(charWidth, value); }
    void setFontSizeRelative(bool value) { assign(fontSizeRelative, value); }

    // --- layout --------------------------------------------------------------------------------
    // Lays the text out into lines (nothing without a font or while the layout is clean). A
    // second caller while one layout runs waits for it and returns.
    void buildGlyphs();
    void updateLayout() override;
    void updateGeometry() override;
    void setAlignment(int32_t h, int32_t v) override;
    void setVisible(bool value) override;
    void setVisibilityFlags(uint32_t mask) override;
    // Also sets the owning batch's flags.
    void markDirty(bool recursive) override;
    // Style, placement and text of another element; scene objects, links, selection and lines
    // are not copied.
    void copyFrom(const TextElement& other);

    // The layout unit E (line height).
    float effectiveFontSize() const { return fontSizeRelative ? fontSize * currentSize[1] : fontSize; }
    int32_t toStringIndex(int32_t shown) const;
    // (line, position in the line) of a shown index; (last line, -1) past the end.
    std::pair<int32_t, int32_t> locateIndex(int32_t shown) const;
    // The shown index nearest a point of element space.
    int32_t indexAtPoint(float x, float y) const;
    // (left, bottom, right, top) of the n-th glyph quad over all lines; zero past the end.
    std::array<float, 4> glyphRect(int32_t n) const;
    int32_t glyphCount() const;
    void buildOwnGlyphMesh();

    // Text record followed by the element record; LoaderError on any short read.
    void save(ArchiveWriter& writer) const;
    void load(Loader& loader, int32_t fileVersion);

    // --- editing -------------------------------------------------------------------------------
    void setHighlighted(bool on) override;
    void onPointerPressed(const VORN::Ray& worldRay) override;
    void onPointerDragged(const VORN::Ray& worldRay) override;
    void setEditing(bool on, bool cancel) override;
    bool keyPressed(const SDL_KeyboardEvent& event) override;
    bool copySelection() override;
    bool cutSelection() override;
    bool paste() override;
    void setSelection(int32_t a, int32_t b);
    void insertText(const VORN::UTFString& value);
    void deleteBackward();
    void moveCursorH(int32_t dir);
    void moveCursorV(int32_t dir);
    void showOptionList(const std::vector<std::string>& options);
    void closeOptionList(bool apply);
    void onOptionPicked();
    std::vector<CursorRect> collectCursorRects() const;
    void buildOwnCursorMesh();

    // --- fields ---------------------------------------------------------------------------------
    VORN::UTFString text;
    VORN::UTFString allowedChars;
    VORN::UTFString savedText;
    bool textChanged = false;
    float fontSize = 1.0f;
    bool fontSizeRelative = false;
    float charWidth = 1.0f;
    std::atomic<bool> layoutBusy{false};
    int32_t selStart = 0, selEnd = 0, selAnchor = 0;
    VORN::ColourValue cursorColour{0.0f, 0.0f, 0.5f, 1.0f};
    VORN::ColourValue selectionColour{0.533f, 0.729f, 0.839f, 1.0f};
    VORN::ManualObject* cursorObject = nullptr;
    Font* font = nullptr;
    int32_t fontIndex = 0;  // style choice of the labels
    bool escapeNext = false, justWrapped = false;
    bool allowOverflow = true;
    bool wordWrap = true;
    int32_t lineAlign = 0;  // each line in the block: 0 left, 1 centre, 2 right
    std::weak_ptr<TextBatch> batch;
    std::vector<TextLine> lines;
    TextListItem* optionList = nullptr;
    int32_t glyphQuadCount = 0, cursorRectCount = 0;
};

}  // namespace zel
