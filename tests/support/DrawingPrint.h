// Drawings the program writes, printed as a CAD user prints them: LibreCAD's dxf2pdf turns each
// into a PDF fitted to its page, and poppler's tools look at the page.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// Prints every drawing (text or binary DXF) by a few dxf2pdf runs side by side into PDFs under
// dir (each run on its share of the drawings, about as many bytes each): "ok" when
// each PDF has a page with ink on it, or one line a drawing that did not print. A binary R12
// drawing, which LibreCAD does not finish reading, is first written as a text DXF by ezdxf.
std::string printsOnPages(const std::vector<std::filesystem::path>& drawings, const std::filesystem::path& dir);

// The DXF files of a folder (not its subfolders), sorted by name.
std::vector<std::filesystem::path> drawingsIn(const std::filesystem::path& folder);

}  // namespace testsupport
