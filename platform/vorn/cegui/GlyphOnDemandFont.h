// CEGUI's FreeType font, but each glyph is rendered the first time it is asked for, alone: the
// fonts of a GUI whose renderer draws no pixels (GuiSystem::loadFonts).
//
// CEGUI renders a whole page of 256 code points, and then as many more glyphs as its texture
// holds, the first time any code point of the page is asked for, after measuring every glyph of
// the page again for each texture size it tries: building a main window renders some 22,000
// glyphs of the Chinese face for the few hundred characters its texts use, a quarter of the
// start of every process that builds windows. This font asks FreeType for the same glyph with
// the same load flags, so bitmap, bearing and advance are CEGUI's own; it places the glyph in a
// texture page of its own, with an empty border as wide as CEGUI's, and gives it the same image
// offset. Everything else (face, size, metrics, advances, size changes) is CEGUI's FreeTypeFont.
// Drawn, its text would differ from CEGUI's in the last bit of a few pixels at half-pixel
// positions, where the glyph's texture coordinates round differently on other pages.
#pragma once

#include <CEGUI/FreeTypeFont.h>

namespace VORN {

class GlyphOnDemandFont final : public CEGUI::FreeTypeFont {
public:
    GlyphOnDemandFont(const CEGUI::String& name, float pointSize, bool antiAliased, const CEGUI::String& fileName,
                      const CEGUI::String& resourceGroup, CEGUI::AutoScaledMode autoScaled,
                      const CEGUI::Sizef& nativeResolution, float lineSpacing);

    // The glyph images made so far.
    size_t renderedGlyphs() const { return d_glyphImages.size(); }

    // The font of a font file (a .font of CEGUI's), made as this font and added to CEGUI's font
    // manager. Only FreeType fonts are read; any other type, or a name given twice, throws.
    static GlyphOnDemandFont& createFromFile(const CEGUI::String& file, const CEGUI::String& resourceGroup);

protected:
    const CEGUI::FontGlyph* findFontGlyph(const CEGUI::utf32 codepoint) const override;
    void rasterise(CEGUI::utf32 startCodepoint, CEGUI::utf32 endCodepoint) const override;
    void updateFont() override;

private:
    void renderGlyph(CodepointMap::iterator glyph) const;
    void newPage() const;

    // The page being filled and where the next glyph goes (CEGUI's free() drops the pages).
    mutable CEGUI::Texture* mPage = nullptr;
    mutable unsigned mX = 0, mY = 0, mRowBottom = 0;
};

}  // namespace VORN
