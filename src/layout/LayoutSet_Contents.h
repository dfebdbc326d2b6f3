// Layout of a contents (catalogue) page: page frame, table of rows, the anchors of the further
// column texts of a row and which of them are written, the template drawing, and the five handles
// that the contents editor drags. Lengths are template metres at the layout's scale.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "layout/LayoutSet_Base.h"

namespace zel {

class ArchiveWriter;
class Loader;
class UndoBase;

// A 2D offset of a column text.
struct ContentsAnchor {
    float x = 0.0f;
    float y = 0.0f;

    bool operator==(const ContentsAnchor&) const = default;
};

class LayoutSet_Contents : public std::enable_shared_from_this<LayoutSet_Contents> {
public:
    // The template path every stored layout names.
    static constexpr const char* kDefaultTemplatePath = "resource/dwg/contents.dxf";

    LayoutSet_Contents();
    LayoutSet_Contents(const LayoutSet_Contents&) = default;
    LayoutSet_Contents& operator=(const LayoutSet_Contents&) = default;

    // The record of the manager block. Raises LoaderError when short or damaged, or when the
    // scale is not a finite number above 0 (the layout is then partly read).
    void load(Loader& loader, int32_t version);
    void save(ArchiveWriter& writer) const;

    // Scales page, table and anchors (not the handles and column tops). 0 is taken as 1; a value
    // that is not finite is refused.
    void setScale(float newScale);
    // Moves the page's lower-left corner to the origin, with table, anchors and handles.
    void moveToOrigin();
    // Turns the handles into table, anchors and column tops and makes self the manager's
    // contents layout.
    void applyHandles(const std::shared_ptr<LayoutSet_Contents>& self);

    LayoutRect getHandle(int index) const;
    void setHandle(const LayoutRect& rect, int index);

    // Undo codes 0-6 and 8-16 (below); others record nothing. Grouping as for layout sets.
    void recordUndo(UndoBase*& group, int code);

    float scale = 1.0f;
    LayoutRect sheetRect{0.0f, 0.297f, 0.21f, 0.0f};
    LayoutRect tableRect{0.0488125f, 0.238132f, 0.1307694f, 0.0284471f};
    std::array<ContentsAnchor, 4> columnAnchors{{{0.1f, 0.0f}, {-0.025f, 0.0f}, {-0.037f, 0.0f}, {0.102f, 0.0f}}};
    std::string templatePath = kDefaultTemplatePath;
    std::string templateBlock;  // run time only
    std::array<LayoutRect, 5> handleRects{{{0.0098125f, 0.238132f, 0.0238125f, 0.2084471f},
                                           {0.0338125f, 0.238132f, 0.0478125f, 0.2084471f},
                                           {0.1407694f, 0.238132f, 0.1546694f, 0.2084471f},
                                           {0.1756694f, 0.238132f, 0.1893878f, 0.2084471f},
                                           {0.0678125f, 0.238132f, 0.1407694f, 0.0284471f}}};
    std::array<bool, 4> columnSwitches{{false, true, true, true}};
    int32_t rowCount = 21;
    std::array<float, 4> columnTops{};

    // Column i of a row belongs to this handle.
    static constexpr std::array<int, 4> kColumnHandle{{3, 1, 0, 2}};
    static constexpr int kTableHandle = 4;
};

}  // namespace zel
