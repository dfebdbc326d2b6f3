// The component-list sheet readers of both import forms on workbooks made from outside bytes
// (either form, told apart by the bytes): whatever the book holds, every reader finishes.
#include <cstddef>
#include <cstdint>

#include "dialogs/GUI_LayerSetting.h"
#include "os/MessageBox.h"
#include "reverse/ParmTabSearchProssor.h"
#include "varkon/VarkonImport.h"
#include "xl/Book.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Refusals show a box: answered at once, never waiting for a person.
    static os::ScriptedMessageBoxes boxes;
    os::setMessageBoxBackend(&boxes);
    boxes.asked.clear();

    xl::Book* book = xl::xlCreateXMLBookA();
    if (book->loadRaw(reinterpret_cast<const char*>(data), size)) {
        if (const xl::Sheet* sheet = book->getSheet(0)) {
            (void)zel::firstFormSheetKind(*sheet);
            (void)zel::secondFormSheetKind(*sheet);
            zel::ParmTabSearchProssor first;
            first.importComponentSheet(*book, *sheet, 0);
            first.importRebarSheet(*book, *sheet, 1);
            first.importEmbeddedPartSheet(*book, *sheet, 2);
            zel::ComponentImportTable table;
            zel::ParmTabSearchProssor second;
            (void)zel::readBaseInfoSheet(*sheet, table);
            (void)zel::readEmbeddedPartSheet(*sheet, table);
            (void)zel::readRebarSheet(table, second, *book, *sheet, 3);
            zel::readCombinedSheet(*sheet, *book, second, 4);
        }
    }
    book->release();
    return 0;
}
