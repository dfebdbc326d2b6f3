// The four sheets of a production workbook as the member list benchmarks fill them (statistics,
// cutting list, embedded parts, bar detail), with their widths, the running rows and serials, and
// the per-book record of added sketch pictures; and the four sketch images the rows place.
#pragma once

#include <cstdint>
#include <memory>

#include "beam/BeamWorkbookRows.h"
#include "dxf/SketchImageSet.h"
#include "vorn/core/Image.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

namespace benchsupport {

struct WorkbookSheets {
    xl::Format* format = nullptr;
    xl::Sheet* statistics = nullptr;
    xl::Sheet* cutting = nullptr;
    xl::Sheet* parts = nullptr;
    xl::Sheet* detail = nullptr;
    int statisticsRow = 1;
    int cuttingRow = 1, cuttingSerial = 1;
    int partsRow = 1, partsSerial = 1;
    int detailRow = 0;
    zel::BeamSketchPictures added;  // each sketch encoded and stored once per book

    explicit WorkbookSheets(xl::Book& book)
        : format(book.addFormat()),
          statistics(book.addSheet("统计一览")),
          cutting(book.addSheet("钢筋下料统计表")),
          parts(book.addSheet("预埋件明细表")),
          detail(book.addSheet("钢筋明细表(选择单构件输入构件)"))
    {
        cutting->setCol(4, 4, 28);
        detail->setCol(3, 3, 28);
    }
};

// Sketch images of the keys 1 to 4: 240 to 360 by 60 pixels of a fixed pattern per key.
inline zel::SketchImageSet benchSketchImages()
{
    zel::SketchImageSet set;
    for (uint32_t kind = 1; kind <= 4; ++kind) {
        auto image = std::make_shared<VORN::Image>();
        image->create(200 + 40 * kind, 60, VORN::PF_R8G8B8);
        for (uint32_t i = 0; i < image->getWidth() * 60 * 3; ++i)
            image->getData()[i] = uint8_t(i * kind);
        set.images[int32_t(kind)] = image;
    }
    return set;
}

}  // namespace benchsupport
