/*
 * Turns laid-out drawing texts into text items and joins the items that share a table cell. An
 * item's x and z are the centre of its text, width and height its extent, and the joining step
 * computes edges and gaps from these, so whoever changes one side must keep the other in step.
 * Joined text is written into the first item of a group, and the cell then drops its pointers to
 * the absorbed ones.
 */
#include "reverse/SheetTextItems.h"

#include <algorithm>
#include <cmath>

#include "render/TextElement.h"

namespace zel {

namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// An empty string also passes, so an empty text counts as digits and does not join a number.
bool digitsOnly(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// (minX, minY, maxX, maxY) of a glyph quad, whatever its mirroring.
std::array<float, 4> glyphBox(const TextElement& element, int32_t index)
{
    const std::array<float, 4> q = element.glyphRect(index);  // left, bottom, right, top
    return {std::min(q[0], q[2]), std::min(q[1], q[3]), std::max(q[0], q[2]), std::max(q[1], q[3])};
}

}  // namespace

std::shared_ptr<textItem> makeTextItem(float x, float z, const TextElement& element)
{
    auto item = std::make_shared<textItem>();
    const std::array<float, 4>& box = element.bounds;  // minX, minY, maxX, maxY
    item->width = box[2] - box[0];
    item->height = box[3] - box[1];
    item->x = x;
    item->z = z;
    const VORN::UTFString& s = element.text;
    const std::u16string& wide = s.asWStr();
    size_t first = 0;
    while (first < wide.size() && isBlank(wide[first]))
        ++first;
    size_t last = wide.size();
    while (last > first && isBlank(wide[last - 1]))
        --last;
    // A text of blanks alone takes the other branch too and keeps its blanks and its full box.
    if (first < last && last - first != wide.size()) {
        item->text = s.substr(first, last - first).asUTF8();
        const std::array<float, 4> a = glyphBox(element, int32_t(first));
        const std::array<float, 4> b = glyphBox(element, int32_t(last - 1));
        const float minX = std::min(a[0], b[0]), minY = std::min(a[1], b[1]);
        const float maxX = std::max(a[2], b[2]), maxY = std::max(a[3], b[3]);
        item->width = maxX - minX;
        item->height = maxY - minY;
        // Both centres lie in the element's own frame, so their difference shifts the plan
        // position. With bounds 0 to 10 and remaining glyphs from 4 to 10, the centres are 5 and 7
        // and x grows by 2.
        item->x = x + ((minX + maxX) * 0.5f - (box[0] + box[2]) * 0.5f);
        item->z = z + ((minY + maxY) * 0.5f - (box[1] + box[3]) * 0.5f);
    } else {
        item->text = s.asUTF8();
    }
    item->drawnText = item->text;
    const VORN::Quaternion& q = element.orientation;
    item->orientation = {q.w, q.x, q.y, q.z};
    item->size = element.fontSize;
    // The item holds a raw pointer, so the element has to outlive each use of source.
    item->source = const_cast<TextElement*>(&element);
    item->flag = false;
    return item;
}

std::string trimmedText(std::string s)
{
    // The limit applies before trimming: 101 bytes give an empty result even if most are blanks.
    if (s.empty() || s.size() > 100)
        return {};
    const size_t first = s.find_first_not_of(" \t\n");
    if (first == std::string::npos)
        return {};
    const size_t last = s.find_last_not_of(" \t\n");
    return s.substr(first, last - first + 1);
}

void mergeCellTexts(tabItem& cell)
{
    if (!cell.lines.empty() || cell.texts.size() < 2)
        return;
    std::vector<textItem*>& texts = cell.texts;
    // Reading order: bands of z, then x. The relation is not a strict weak order for texts of
    // different sizes, so a stable insertion sort keeps it defined.
    const auto before = [](const textItem* a, const textItem* b) {
        const float dz = std::abs(a->z - b->z);
        return dz < a->size / 2 ? a->x < b->x : a->z < b->z;
    };
    for (size_t i = 1; i < texts.size(); ++i)
        for (size_t j = i; j > 0 && before(texts[j], texts[j - 1]); --j)
            std::swap(texts[j], texts[j - 1]);
    std::vector<bool> removed(texts.size(), false);
    for (size_t i = 0; i < texts.size(); ++i) {
        if (removed[i])
            continue;
        textItem& s = *texts[i];
        for (size_t j = i + 1; j < texts.size(); ++j) {
            if (removed[j])
                continue;
            const textItem& r = *texts[j];
            // The test reads the text joined so far: once "12" has taken in "mm", a following "5"
            // may join.
            if (digitsOnly(s.text) && digitsOnly(r.text))
                continue;
            const float dz = std::abs(s.z - r.z);
            const bool sameLine = dz < s.size / 2;
            // With size 3, a text 1 away in z is on the same line, one 5 away is on the next line
            // (below 5.4), and one 6 away stays separate.
            const bool nextLine = !sameLine && dz < 1.8f * s.size;
            // With centre 10, width 8 and size 3 the reach is 17: a text starting at 16 joins, one
            // starting at 18 does not.
            if (sameLine && !(s.x + s.width / 2 + s.size > r.x - r.width / 2))
                continue;
            if (!sameLine && !nextLine)
                continue;
            const float left = s.x - s.width / 2, right = r.x + r.width / 2;
            s.width = right - left;
            s.x = (left + right) / 2;
            if (sameLine) {
                s.text += r.text;
                s.drawnText += " " + r.drawnText;
            } else {
                const float nearZ = s.z - s.height / 2, farZ = r.z + r.height / 2;
                s.z = (nearZ + farZ) / 2;
                s.height = farZ - nearZ;
                s.text += "\n" + r.text;
                s.drawnText += "\n" + r.drawnText;
            }
            removed[j] = true;
        }
    }
    // Closes the gaps in place, which keeps the reading order; the absorbed items themselves are
    // not deleted here.
    size_t k = 0;
    for (size_t i = 0; i < texts.size(); ++i)
        if (!removed[i])
            texts[k++] = texts[i];
    texts.resize(k);
}

}  // namespace zel
