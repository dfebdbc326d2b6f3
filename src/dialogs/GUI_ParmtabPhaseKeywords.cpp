// Page 2 of the parsing dialog: the heading texts the last search met, per table kind, each
// linked to a field kind through a combo box, and the search again with the user's links.
#include "dialogs/GUI_ParmtabPhase.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>

#include "dialogs/GUI_LayerSetting.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/SearchParams.h"
#include "reverse/SheetTableRows.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/Widget_AutoScroll.h"

namespace zel {

namespace {

// Indexed by category: 0 components, 1 bars, 2 trusses, 3 embedded parts, 4 the multi table. The
// same index selects the frames, the widget rows and the processor's keywordLists, so the order
// must stay the same in all of them.
constexpr uint64_t kKeywordTableBits[5] = {CK_COMPONENT_TABLE, CK_REBAR_TABLE, CK_TRUSS_TABLE, CK_EMBED_TABLE,
                                           CK_MULTI_TABLE};
// The choice list of each category.
constexpr int kKeywordChoiceList[5] = {0, 1, 2, 3, 0};

// Keeps one entry per text. Flags of repeated sightings are combined, so a heading met once as
// length and once as width ends up with both bits, which choiceForFlags then reads as a size.
void addFoundKeyword(std::vector<RowKeyword>& found, const std::vector<RowKeyword>* links, const std::string& text,
                     uint64_t flags)
{
    if (links)
        for (const RowKeyword& link : *links)
            if (link.text == text) {
                // A link set by the user replaces the flags the search found instead of adding to
                // them. The first link with the same text counts.
                flags = link.kindFlags;
                break;
            }
    for (RowKeyword& entry : found)
        if (entry.text == text) {
            entry.kindFlags |= flags;
            return;
        }
    found.push_back({text, flags});
}

}  // namespace

void GUI_ParmtabPhase::fillChoices(CEGUI::Window* window, const std::vector<KeywordChoice>& choices)
{
    auto* combo = dynamic_cast<CEGUI::Combobox*>(window);
    if (!combo)
        return;
    combo->resetList();
    combo->setReadOnly(true);
    for (size_t i = 0; i < choices.size(); ++i) {
        // The combo box takes ownership of the items and deletes them when its list is reset.
        auto* item = new CEGUI::ListboxTextItem(utf8(choices[i].label), CEGUI::uint(i));
        item->setTextColours(CEGUI::Colour(0xFF000000));
        combo->addItem(item);
    }
    // Entry 0 is preselected. It stands for a heading that is not used, which is why the searches
    // over the choices start at 1.
    if (combo->getItemCount() > 0)
        combo->setItemSelectState(size_t(0), true);
}

// Translates the flags of a heading into an index of the category's choice list. Combined meanings
// are settled first and need an exact entry; otherwise the first choice whose bits are all present
// wins, so list order decides between several candidates. The result 0 means not linked.
int GUI_ParmtabPhase::choiceForFlags(int category, uint64_t flags) const
{
    const auto& choices = keywordChoices_[size_t(kKeywordChoiceList[category])];
    if (choices.size() < 2)
        return 0;
    uint64_t target = 0;
    // Length and width together must be tested before the subset search, which could otherwise
    // stop at a choice for just one of the two.
    if ((flags & CK_LENGTH) && (flags & CK_WIDTH))
        target = CK_SIZE;
    else if (flags & (CK_TYPE | CK_SPEC)) {
        // Type and spec bits are treated as one meaning here: a bar table shows them as type, a
        // truss table as spec. In the other categories target stays 0 and the subset search
        // decides.
        if (category == 1)
            target = CK_TYPE;
        else if (category == 2)
            target = CK_SPEC;
    }
    if (target) {
        for (size_t i = 1; i < choices.size(); ++i)
            if (choices[i].flags == target)
                return int(i);
        // A wanted target without an equal entry counts as not linked; it does not fall through to
        // the subset search.
        return 0;
    }
    for (size_t i = 1; i < choices.size(); ++i)
        if ((flags & choices[i].flags) == choices[i].flags)
            return int(i);
    return 0;
}

// Rebuilds page 2 in three steps: gather the texts per category from the results, the table heads
// and the stored links, fit the widget rows to them, then size frames and sections. It can be
// called repeatedly, since existing widgets are reused.
void GUI_ParmtabPhase::fillKeywordLinks()
{
    if (!rootWindow())
        return;
    // While the flag is set onComboChoice returns at once, so selections made by this code are not
    // taken for the user's.
    restoreUpdatingFlag scope(updating);
    ParmTabSearchProssor* processor = currentProcessor();
    for (CEGUI::Window* frame : keywordLinkFrames_)
        frame->setVisible(processor != nullptr);
    if (!processor)
        return;
    std::array<std::vector<RowKeyword>, 5> found;
    auto linksOf = [processor](int k) -> const std::vector<RowKeyword>* {
        // A processor may hold fewer than five lists, or none before links were first collected,
        // so a missing list reads as null.
        return size_t(k) < processor->keywordLists.size() ? processor->keywordLists[size_t(k)].get() : nullptr;
    };
    auto add = [&](int k, const std::string& text, uint64_t flags) { addFoundKeyword(found[size_t(k)], linksOf(k), text, flags); };
    for (const DwgDraw_SingleSubPlate* sheet : processor->sheets) {
        if (!sheet || !sheet->result)
            continue;
        const TabPhaseResoult& r = *sheet->result;
        for (const RowKeyword& e : r.headerLinks1)
            add(0, e.text, e.kindFlags);
        for (const RowKeyword& e : r.headerLinks2)
            add(4, e.text, e.kindFlags);
        for (const auto& row : r.rebars)
            if (row)
                for (const RowKeyword& e : row->keywords)
                    add(1, e.text, e.kindFlags);
        for (const auto& row : r.trusses)
            if (row)
                for (const RowKeyword& e : row->keywords)
                    add(2, e.text, e.kindFlags);
        for (const auto* list : {&r.embeds1, &r.embeds2, &r.embeds3})
            for (const auto& row : *list)
                if (row)
                    for (const RowKeyword& e : row->keywords)
                        add(3, e.text, e.kindFlags);
    }
    for (const auto& [headKind, templates] : processor->tableHeads) {
        // Maps the head kinds 2 to 5 onto categories 1 to 4, and any other kind onto the component
        // category.
        const int k = headKind == 2 ? 1 : headKind == 3 ? 2 : headKind == 4 ? 3 : headKind == 5 ? 4 : 0;
        for (const TableHeadTemplate& head : templates)
            for (const auto& row : head.rows)
                for (const std::string& text : row)
                    add(k, text, 0);
    }
    // If neither the results nor the heads gave a text, the stored links themselves are listed, so
    // the user's choices stay visible and editable.
    for (int k = 0; k < 5; ++k) {
        if (found[size_t(k)].empty())
            if (const auto* links = linksOf(k))
                for (const RowKeyword& link : *links)
                    found[size_t(k)].push_back(link);
        // The table bit is added after the merging, so it is present on real headings and absent
        // from the spare rows below.
        for (RowKeyword& e : found[size_t(k)])
            e.kindFlags |= kKeywordTableBits[k];
        // Five spare rows follow the headings. They are pushed directly because addFoundKeyword
        // would merge their equal texts into one.
        for (int i = 0; i < 5; ++i)
            found[size_t(k)].push_back({"未使用", 0});
    }

    // The first row of category 0 exists beforehand and lends its size and position to the rows of
    // all categories.
    CEGUI::Window* templateEdit = keywordLinkRows_[0].front().first;
    CEGUI::Window* templateCombo = keywordLinkRows_[0].front().second;
    const float step = templateEdit->getPixelSize().d_height + 5.0f;
    std::array<float, 5> heights{};
    for (int k = 0; k < 5; ++k) {
        auto& rows = keywordLinkRows_[size_t(k)];
        const auto& entries = found[size_t(k)];
        const auto& choices = keywordChoices_[size_t(kKeywordChoiceList[k])];
        // Rows are only added, never destroyed. If a later search finds fewer headings, the
        // surplus rows are hidden further down.
        while (rows.size() < entries.size()) {
            CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();
            CEGUI::Window* edit = manager.createWindow("centre/Editbox");
            CEGUI::Window* combo = manager.createWindow("centre/Combobox");
            edit->setMouseInputPropagationEnabled(true);
            combo->setMouseInputPropagationEnabled(true);
            if (auto* c = dynamic_cast<CEGUI::Combobox*>(combo)) {
                // The edit field and the button are child windows of the combo box with their own
                // setting, so each needs the propagation switched on as well.
                c->getEditbox()->setMouseInputPropagationEnabled(true);
                c->getPushButton()->setMouseInputPropagationEnabled(true);
            }
            combo->subscribeEvent(CEGUI::Combobox::EventListSelectionAccepted,
                                  CEGUI::Event::Subscriber(&GUI_ParmtabPhase::onComboChoice, this));
            combo->subscribeEvent(CEGUI::Window::EventMouseButtonDown, CEGUI::Event::Subscriber(&GUI_ParmtabPhase::swallowEvent));
            combo->subscribeEvent(CEGUI::Combobox::EventDropListDisplayed, CEGUI::Event::Subscriber(&GUI_ParmtabPhase::onDropListShown));
            combo->subscribeEvent(CEGUI::Combobox::EventDropListRemoved, CEGUI::Event::Subscriber(&GUI_ParmtabPhase::onDropListRemoved));
            fillChoices(combo, choices);
            edit->setSize(templateEdit->getSize());
            edit->setPosition(templateEdit->getPosition());
            combo->setSize(templateCombo->getSize());
            combo->setPosition(templateCombo->getPosition());
            keywordLinkFrames_[size_t(k)]->addChild(edit);
            keywordLinkFrames_[size_t(k)]->addChild(combo);
            rows.emplace_back(edit, combo);
        }
        // The template combo box did not pass through the creation loop above, so its choices are
        // filled here, once, while it is still empty.
        if (k == 0 && rows.front().second == templateCombo && dynamic_cast<CEGUI::Combobox*>(templateCombo)->getItemCount() == 0)
            fillChoices(templateCombo, choices);
        for (size_t j = 0; j < rows.size(); ++j) {
            auto [edit, combo] = rows[j];
            const bool shown = j < entries.size();
            edit->setVisible(shown);
            combo->setVisible(shown);
            if (!shown)
                continue;
            // The integer division adds a gap of 15 after every four rows. With a step of 30, row
            // 5 lies 5 * 30 + 15 * 1 = 165 below the template.
            const float dy = float(j) * step + 15.0f * float(j / 4);
            edit->setPosition(templateEdit->getPosition() + CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, dy)));
            combo->setPosition(templateCombo->getPosition() + CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, dy)));
            edit->setText(utf8(entries[j].text));
            auto* c = dynamic_cast<CEGUI::Combobox*>(combo);
            if (!c)
                continue;
            // The old selection is dropped first, then the entry is selected and its text copied
            // into the edit field explicitly, so the visible text agrees with the selection.
            c->clearAllSelections();
            const int choice = choiceForFlags(k, entries[j].kindFlags);
            c->setItemSelectState(size_t(choice), true);
            c->setText(c->getListboxItemFromIndex(size_t(choice))->getText());
            // Red marks a heading that is not linked, black a linked one. onComboChoice applies
            // the same colours after a choice by the user.
            combo->setProperty("NormalEditTextColour", choice != 0 ? "ff000000" : "ffed0e0e");
        }
        const size_t n = entries.size();
        // Uses the same spacing as the rows, for the position just past the last one. With an
        // offset of 10, a step of 30 and 9 entries this is 10 + 270 + 30 = 310.
        heights[size_t(k)] = templateEdit->getYPosition().d_offset + float(n) * step + 15.0f * float(n / 4);
    }
    // Frames 0 and 4, and 1 and 2, stand side by side: each pair takes the taller height.
    heights[0] = heights[4] = std::max(heights[0], heights[4]);
    heights[1] = heights[2] = std::max(heights[1], heights[2]);
    auto frameY = [this](int k) { return keywordLinkFrames_[size_t(k)]->getYPosition().d_offset; };
    // A section must hold its frame's own offset, the frame and one step of margin. Sections 0, 1
    // and 2 are measured by frames 0, 1 and 3, as frames 4 and 2 share a height with 0 and 1.
    keywordSections_[0]->setHeight(CEGUI::UDim(0, heights[0] + frameY(0) + step));
    keywordSections_[1]->setHeight(CEGUI::UDim(0, heights[1] + frameY(1) + step));
    keywordSections_[2]->setHeight(CEGUI::UDim(0, heights[3] + frameY(3) + step));
    for (int k = 0; k < 5; ++k)
        keywordLinkFrames_[size_t(k)]->setHeight(CEGUI::UDim(0, heights[size_t(k)]));
    // The section heights have just changed, so the scroll area has to place them again.
    page2Scroll_->layoutChildren();
}

bool GUI_ParmtabPhase::onComboChoice(const CEGUI::EventArgs& args)
{
    if (updating)
        return false;
    auto* combo = dynamic_cast<CEGUI::Combobox*>(static_cast<const CEGUI::WindowEventArgs&>(args).window);
    if (!combo)
        return false;
    // The custom type combo box shares this handler. It passes on the chosen index and skips the
    // red and black colouring of the keyword rows.
    if (combo == customType_) {
        CEGUI::ListboxItem* chosen = combo->getSelectedItem();
        if (chosen)
            setCustomType(int32_t(combo->getItemIndex(chosen)));
        return true;
    }
    CEGUI::ListboxItem* chosen = combo->getSelectedItem();
    const bool ignored = !chosen || combo->getItemIndex(chosen) == 0;
    combo->setProperty("NormalEditTextColour", ignored ? "ffed0e0e" : "ff000000");
    return true;
}

// Reads the links back from the widgets and yields them twice: as rules for the next search, and
// as lists stored in the processor, from which fillKeywordLinks restores the choices.
SearchParams GUI_ParmtabPhase::collectKeywordLinks()
{
    SearchParams params;
    std::array<std::vector<RowKeyword>, 5> links;
    for (int k = 0; k < 5; ++k) {
        const auto& choices = keywordChoices_[size_t(kKeywordChoiceList[k])];
        for (const auto& [edit, comboWindow] : keywordLinkRows_[size_t(k)]) {
            auto* combo = dynamic_cast<CEGUI::Combobox*>(comboWindow);
            // Hidden rows are leftovers of a longer list and still hold old texts, so they must
            // not become rules.
            if (!combo || !combo->isVisible())
                continue;
            CEGUI::ListboxItem* chosen = combo->getSelectedItem();
            const size_t i = chosen ? combo->getItemIndex(chosen) : 0;
            // No selection, entry 0 and an index beyond the choices all give 0 and leave the row
            // out. This also drops untouched spare rows.
            const uint64_t flags = i >= 1 && i < choices.size() ? choices[i].flags : 0;
            if (flags == 0)
                continue;
            const std::string text = edit->getText().c_str();
            // The rule carries the table bit so that it is tied to its table kind. The stored link
            // does without it, since fillKeywordLinks adds the bit again.
            params.keywordRules.push_back({flags | kKeywordTableBits[k], text});
            links[size_t(k)].push_back({text, flags});
        }
    }
    // The links are the processor's from now on, whether or not the search can start.
    if (ParmTabSearchProssor* processor = currentProcessor()) {
        // All lists are replaced, so a heading set back to unused loses its earlier link. Five
        // lists are stored even if some are empty, because they are found by category index.
        processor->keywordLists.clear();
        for (auto& list : links)
            processor->keywordLists.push_back(std::make_unique<std::vector<RowKeyword>>(std::move(list)));
    }
    return params;
}

void GUI_ParmtabPhase::searchAgain()
{
    SearchParams params = collectKeywordLinks();
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->layerSetting)
        main->layerSetting->startDetailParse(params);
}

}  // namespace zel
