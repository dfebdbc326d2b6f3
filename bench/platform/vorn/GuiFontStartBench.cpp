// What the GUI font costs a process that builds windows, on the null renderer:
// - a fresh font of the scheme's small size measuring the texts of every layout once, as a
//   window's first build does (the font made, its glyphs rendered on first use, the text
//   extents): the GUI's glyph-on-demand font against CEGUI's FreeType font, which renders whole
//   glyph pages (goal: a twentieth of it), and both against the same extents on a warm font;
// - making the font alone (file read, face, character map), the part every scheme font pays even
//   when nothing uses it.
// The counters give the distinct characters measured and the glyph images CEGUI rendered for them.
#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>
#include <CEGUI/FreeTypeFont.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "vorn/cegui/GlyphOnDemandFont.h"
#include "vorn/cegui/GuiSystem.h"

namespace {

// The images CEGUI made for a font's glyphs (a derived class may name the protected member).
struct GlyphImagesAccess : CEGUI::FreeTypeFont {
    static std::size_t count(const CEGUI::FreeTypeFont& font)
    {
        return (font.*(&GlyphImagesAccess::d_glyphImages)).size();
    }
};

VORN::GuiSystem& gui()
{
    static VORN::GuiSystem system(VORN::GuiBackend::createNull(), CEGUI::Sizef(1280, 1000));
    return system;
}

// The "Text" values of every layout, as CEGUI strings.
const std::vector<CEGUI::String>& layoutTexts()
{
    static const std::vector<CEGUI::String> texts = [] {
        std::vector<CEGUI::String> out;
        const std::regex text(R"re(<Property name="Text" value="([^"]+)")re");
        const std::filesystem::path dir =
            std::filesystem::path(VORN::defaultGuiResourceRoot()) / "CEGUIdatafiles" / "layouts";
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().extension() != ".layout")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream content;
            content << in.rdbuf();
            const std::string xml = content.str();
            for (std::sregex_iterator it(xml.begin(), xml.end(), text), end; it != end; ++it)
                out.emplace_back(reinterpret_cast<const CEGUI::utf8*>((*it)[1].str().c_str()));
        }
        return out;
    }();
    return texts;
}

std::size_t distinctCharacters()
{
    std::set<CEGUI::utf32> seen;
    for (const CEGUI::String& s : layoutTexts())
        for (CEGUI::String::size_type i = 0; i < s.length(); ++i)
            seen.insert(s[i]);
    return seen.size();
}

CEGUI::FreeTypeFont& makeFont(int serial)
{
    // The parameters of the scheme's Font_small, under a name of its own.
    return static_cast<CEGUI::FreeTypeFont&>(CEGUI::FontManager::getSingleton().createFreeTypeFont(
        "BenchFont" + CEGUI::PropertyHelper<int>::toString(serial), 9.0f, true, "kvta-microhei.ttf", "GeneratedFonts",
        CEGUI::ASM_Disabled, CEGUI::Sizef(1280, 720)));
}

float measureAll(const CEGUI::Font& font)
{
    float width = 0;
    for (const CEGUI::String& s : layoutTexts())
        width += font.getTextExtent(s);
    return width;
}

void BM_FreshCeguiFontMeasuresTheLayoutTexts(benchmark::State& state)
{
    gui();
    static int serial = 0;
    std::size_t images = 0;
    for (auto _ : state) {
        CEGUI::FreeTypeFont& font = makeFont(++serial);
        benchmark::DoNotOptimize(measureAll(font));
        images = GlyphImagesAccess::count(font);
        CEGUI::FontManager::getSingleton().destroy(font);
    }
    state.counters["characters"] = static_cast<double>(distinctCharacters());
    state.counters["glyph_images"] = static_cast<double>(images);
}

void BM_FreshGlyphOnDemandFontMeasuresTheLayoutTexts(benchmark::State& state)
{
    gui();
    static int serial = 0;
    std::size_t images = 0;
    for (auto _ : state) {
        VORN::GlyphOnDemandFont font("BenchOnDemandFont" + CEGUI::PropertyHelper<int>::toString(++serial), 9.0f, true,
                                     "kvta-microhei.ttf", "GeneratedFonts", CEGUI::ASM_Disabled,
                                     CEGUI::Sizef(1280, 720), 0.0f);
        benchmark::DoNotOptimize(measureAll(font));
        images = font.renderedGlyphs();
    }
    state.counters["characters"] = static_cast<double>(distinctCharacters());
    state.counters["glyph_images"] = static_cast<double>(images);
}

void BM_WarmFontMeasuresTheLayoutTexts(benchmark::State& state)
{
    gui();
    CEGUI::FreeTypeFont& font = makeFont(0);
    measureAll(font);
    for (auto _ : state)
        benchmark::DoNotOptimize(measureAll(font));
    state.counters["characters"] = static_cast<double>(distinctCharacters());
    state.counters["glyph_images"] = static_cast<double>(GlyphImagesAccess::count(font));
    CEGUI::FontManager::getSingleton().destroy(font);
}

void BM_MakingTheFontAlone(benchmark::State& state)
{
    gui();
    static int serial = 100000;
    for (auto _ : state)
        CEGUI::FontManager::getSingleton().destroy(makeFont(++serial));
}

}  // namespace

BENCHMARK(BM_FreshCeguiFontMeasuresTheLayoutTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreshGlyphOnDemandFontMeasuresTheLayoutTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WarmFontMeasuresTheLayoutTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakingTheFontAlone)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
