/*
 * Renders FreeType glyphs singly into square texture pages and makes a CEGUI image for each. A
 * lookup enters at findFontGlyph, which calls renderGlyph for a glyph without an image;
 * renderGlyph calls newPage when there is no page or the current one is full. The page pointer and
 * the fill position are mutable because this happens inside const lookups. createFromFile reads a
 * font file, builds the font and registers it.
 */
#include "vorn/cegui/GlyphOnDemandFont.h"

#include <CEGUI/Exceptions.h>
#include <CEGUI/FontManager.h>
#include <CEGUI/PropertyHelper.h>
#include <CEGUI/Renderer.h>
#include <CEGUI/System.h>
#include <CEGUI/XMLAttributes.h>
#include <CEGUI/XMLHandler.h>
#include <CEGUI/XMLParser.h>

#include <algorithm>
#include <vector>

namespace VORN {

namespace {

// Width and height of a page in pixels.
constexpr unsigned kPageSize = 512;
// CEGUI's space between glyphs on its pages: the border every glyph keeps empty around it.
constexpr unsigned kBorder = 2;
// FreeType's 26.6 fixed point.
constexpr float kPos = 1.0f / 64.0f;

// CEGUI's exceptions by aliases: their own names are macros that add the place of the throw.
using TooLarge = CEGUI::RendererException;
using NotFreeType = CEGUI::InvalidRequestException;
using Twice = CEGUI::AlreadyExistsException;

// The attributes of a .font file's <Font> element.
class FontFileReader final : public CEGUI::XMLHandler {
public:
    const CEGUI::String& getDefaultResourceGroup() const override { return mGroup; }
    void elementStart(const CEGUI::String& element, const CEGUI::XMLAttributes& attributes) override
    {
        // Other elements are ignored. A file without a Font element leaves the attributes unset,
        // and createFromFile then rejects its type.
        if (element == "Font")
            mAttributes = attributes;
    }
    const CEGUI::XMLAttributes& attributes() const { return mAttributes; }

private:
    CEGUI::String mGroup;
    CEGUI::XMLAttributes mAttributes;
};

// CEGUI's font manager adds fonts it made itself only; a derived class may name the protected
// registration, which takes ours the same way.
struct FontRegistration : CEGUI::FontManager {
    static void add(CEGUI::Font* font)
    {
        (CEGUI::FontManager::getSingleton().*(&FontRegistration::doExistingObjectAction))(font->getName(), font,
                                                                                          CEGUI::XREA_THROW);
    }
};

}  // namespace

// Virtual calls made during the base's construction reach the base's own versions, not the
// overrides here.
GlyphOnDemandFont::GlyphOnDemandFont(const CEGUI::String& name, float pointSize, bool antiAliased,
                                     const CEGUI::String& fileName, const CEGUI::String& resourceGroup,
                                     CEGUI::AutoScaledMode autoScaled, const CEGUI::Sizef& nativeResolution,
                                     float lineSpacing)
    : FreeTypeFont(name, pointSize, antiAliased, fileName, resourceGroup, autoScaled, nativeResolution, lineSpacing)
{
}

const CEGUI::FontGlyph* GlyphOnDemandFont::findFontGlyph(const CEGUI::utf32 codepoint) const
{
    const CEGUI::FontGlyph* glyph = FreeTypeFont::findFontGlyph(codepoint);
    // Runs once per glyph until the font is updated: renderGlyph sets an image even when FreeType
    // fails, so later lookups skip it.
    if (glyph && !glyph->getImage())
        renderGlyph(d_cp_map.find(codepoint));
    return glyph;
}

// Glyphs are rendered one by one as they are found: no page is rendered ahead.
void GlyphOnDemandFont::rasterise(CEGUI::utf32, CEGUI::utf32) const {}

void GlyphOnDemandFont::updateFont()
{
    // CEGUI's free() destroys the pages and images first.
    FreeTypeFont::updateFont();
    // The old page is gone, so the next glyph must start a new one. The fill position needs no
    // reset here, as newPage sets it.
    mPage = nullptr;
}

// Fills the page left to right in rows. mX and mY are the next glyph's top left corner, mRowBottom
// is where the next row starts. On a new page a glyph 10 wide and 12 high goes to (2, 2); then mX
// is 14 and mRowBottom 16.
void GlyphOnDemandFont::renderGlyph(CodepointMap::iterator glyph) const
{
    const FT_Int32 flags =
        FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT | (d_antiAliased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
    CEGUI::Rectf area(0, 0, 0, 0);
    CEGUI::Vector2f offset(0, 0);
    std::vector<CEGUI::argb_t> pixels;
    // Comes before the load because the image below takes a page even if the load fails.
    if (!mPage)
        newPage();
    if (!FT_Load_Char(d_fontFace, glyph->first, flags)) {
        const unsigned width = d_fontFace->glyph->bitmap.width;
        const unsigned height = d_fontFace->glyph->bitmap.rows;
        // The largest side that fits is 508, as 508 + 4 = 512. A larger glyph would not fit on an
        // empty page either, so newPage could not help.
        if (width + 2 * kBorder > kPageSize || height + 2 * kBorder > kPageSize)
            CEGUI_THROW(TooLarge("A glyph of font '" + d_name + "' is larger than a glyph page", __FILE__, __LINE__,
                                 __func__));
        // The row is wrapped before the height is tested, since wrapping moves mY down. At mX 490
        // a width of 20 still fits (512), while 21 starts a new row.
        if (mX + width + kBorder > kPageSize) {
            mX = kBorder;
            mY = mRowBottom;
        }
        if (mY + height + kBorder > kPageSize)
            newPage();
        // A blank such as a space has no bitmap: it skips the drawing and gets an empty area, but
        // still an image.
        if (width && height) {
            pixels.assign(size_t(width) * height, 0);
            drawGlyphToBuffer(pixels.data(), width);
        }
        area = CEGUI::Rectf(CEGUI::Vector2f(float(mX), float(mY)), CEGUI::Sizef(float(width), float(height)));
        if (width && height)
            mPage->blitFromMemory(pixels.data(), area);
        // FreeType measures the vertical bearing upwards from the baseline and the image offset
        // runs downwards, hence the minus: a bearing of 640 becomes -10 pixels.
        offset = CEGUI::Vector2f(float(d_fontFace->glyph->metrics.horiBearingX) * kPos,
                                 -float(d_fontFace->glyph->metrics.horiBearingY) * kPos);
        mX += width + kBorder;
        mRowBottom = std::max(mRowBottom, mY + height + kBorder);
    }
    // A glyph FreeType cannot render draws nothing, as in CEGUI.
    const CEGUI::String name = CEGUI::PropertyHelper<unsigned long>::toString(glyph->first);
    auto* image = new CEGUI::BasicImage(name, mPage, area, offset, CEGUI::ASM_Disabled, d_nativeResolution);
    // The base class's list holds the image, so it is destroyed with the other glyph images.
    d_glyphImages.push_back(image);
    glyph->second.setImage(image);
}

void GlyphOnDemandFont::newPage() const
{
    // The count of pages so far keeps names distinct within the font: the first ends in 0, the
    // next in 1. Earlier pages stay in use by their glyphs but are not filled further.
    const CEGUI::String name =
        d_name + "_glyphs_" + CEGUI::PropertyHelper<unsigned long>::toString(d_glyphTextures.size());
    mPage = &CEGUI::System::getSingleton().getRenderer()->createTexture(name);
    d_glyphTextures.push_back(mPage);
    // An empty page, so that the borders are empty.
    const std::vector<CEGUI::argb_t> empty(size_t(kPageSize) * kPageSize, 0);
    mPage->loadFromMemory(empty.data(), CEGUI::Sizef(kPageSize, kPageSize), CEGUI::Texture::PF_RGBA);
    mX = mY = mRowBottom = kBorder;
}

GlyphOnDemandFont& GlyphOnDemandFont::createFromFile(const CEGUI::String& file, const CEGUI::String& resourceGroup)
{
    FontFileReader reader;
    CEGUI::System::getSingleton().getXMLParser()->parseXMLFile(reader, file, "", resourceGroup);
    const CEGUI::XMLAttributes& a = reader.attributes();
    if (a.getValueAsString("type") != "FreeType")
        CEGUI_THROW(
            NotFreeType("The font file '" + file + "' is not of a FreeType font", __FILE__, __LINE__, __func__));
    const CEGUI::String name = a.getValueAsString("name");
    // Tested before the font is built, so a duplicate name is refused before its face is loaded.
    if (CEGUI::FontManager::getSingleton().isDefined(name))
        CEGUI_THROW(Twice("A font named '" + name + "' is defined twice", __FILE__, __LINE__, __func__));
    auto* font = new GlyphOnDemandFont(
        name, a.getValueAsFloat("size", 12.0f), a.getValueAsBool("antiAlias", true), a.getValueAsString("filename"),
        a.getValueAsString("resourceGroup"),
        CEGUI::PropertyHelper<CEGUI::AutoScaledMode>::fromString(a.getValueAsString("autoScaled")),
        CEGUI::Sizef(a.getValueAsFloat("nativeHorzRes", 640.0f), a.getValueAsFloat("nativeVertRes", 480.0f)),
        a.getValueAsFloat("lineSpacing", 0.0f));
    // From here the font manager owns the font; callers get a reference and must not delete it.
    FontRegistration::add(font);
    return *font;
}

}  // namespace VORN
