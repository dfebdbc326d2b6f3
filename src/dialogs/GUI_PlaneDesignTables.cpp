/*
 * Shows the region tree and fills the scrolling list with the panels of the table chosen in it.
 * The constructor builds the three calculators, prepares their windows and registers the record
 * callbacks with the object manager. A selection runs onRegionItemSelected, which empties the list
 * and refills it through addToList; the panels still belong to the calculators and are only lent
 * to the list. The updating flag keeps a selection from being handled while another change is in
 * progress. Teardown must follow the same ownership: callbacks first, then tree, list contents,
 * calculators and root.
 */
#include "dialogs/GUI_PlaneDesignTables.h"

#include <CEGUI/CEGUI.h>

#include "dialogs/GUI_PlanDesign_Ningbo.h"
#include "dialogs/GUI_PlaneDesign_ShangHai.h"
#include "dialogs/GUI_PlaneDesign_ZJ.h"
#include "dialogs/RateCalculatorWindows.h"
#include "foundation/Utf8Text.h"
#include "model/ObjectManager.h"
#include "ui/DialogScopes.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"
#include "ui/Widget_AutoScroll.h"

namespace zel {

namespace {

// These values are the ids in rateTableTree, travel through the tree as user data and come back in
// the switch of onRegionItemSelected. A new table needs a value here, a node in the tree and a
// case there; without the case its selection just empties the list.
enum TableId : int32_t { kZhejiang = 1, kNingbo = 2, kNingboAssembly = 3, kNingboPrefab = 4, kShanghai = 5,
                         kShanghaiCorrection = 6, kShanghaiWeight = 7 };

using ratewin::find;
using ratewin::inCalculatorPhase;

}  // namespace

const std::vector<RateTableNode>& rateTableTree()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<RateTableNode> tree = {
        {kZhejiang, u"浙江", {}},
        {kNingbo, u"宁波", {{kNingboAssembly, u"装配率", {}}, {kNingboPrefab, u"预制率", {}}}},
        {kShanghai, u"上海", {{kShanghaiCorrection, u"修正系数表", {}}, {kShanghaiWeight, u"权重系数表", {}}}},
    };
    return tree;
}

GUI_PlaneDesignTables::GUI_PlaneDesignTables()
{
    caption = kTitle;
    windowTitle = kTitle;
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "PlaneDesignTables");
    // Without a root there are no calculators, no tree and no callbacks, which is why the later
    // methods test their pointers before use.
    if (!root)
        return;
    areaWindow_ = find(root, "AreaWindow");
    tableWindow_ = find(root, "TableWindow");
    tableList_ = std::make_unique<Widget_AutoScroll>();
    tableList_->attachTo(tableWindow_);

    shanghaiTable_ = std::make_unique<GUI_PlaneDesign_ShangHai>();
    shanghaiTable_->attach(root, this);
    // The panels already exist at this point, so they are also prepared directly below. Nothing is
    // removed from the root as for the other two regions, because this calculator's constructor
    // has already taken its panels out and hidden what is left.
    shanghaiTable_->windowPreparer = &GUI_PlaneDesignTables::prepareWindowTree;
    prepareWindowTree(shanghaiTable_->weightTable());
    for (int i = 0; i < 3; ++i)
        prepareWindowTree(shanghaiTable_->correctionTable(i));

    ningboTable_ = std::make_unique<GUI_PlanDesign_Ningbo>();
    ningboTable_->attach(root, this);
    ningboTable_->windowPreparer = &GUI_PlaneDesignTables::prepareWindowTree;
    prepareWindowTree(ningboTable_->assemblyForm());
    prepareWindowTree(ningboTable_->prefabForm());
    // Out of this dialog's root, the forms no longer show beside the list; addToList places them
    // when their table is chosen.
    if (CEGUI::Window* nb = ningboTable_->rootWindow())
        root->removeChild(nb);

    zhejiangTable_ = std::make_unique<GUI_PlaneDesign_ZJ>();
    zhejiangTable_->attach(root, this);
    zhejiangTable_->windowPreparer = &GUI_PlaneDesignTables::prepareWindowTree;
    if (CEGUI::Window* zj = zhejiangTable_->rootWindow()) {
        // Here the whole calculator root is the panel that goes into the list, so the whole tree
        // is prepared.
        prepareWindowTree(zj);
        root->removeChild(zj);
    }

    buildRegionTree();

    // Both callbacks capture this, so they must not outlive the dialog; the destructor clears
    // them.
    if (ObjectManager* objects = ObjectManager::getSingletonPtr()) {
        objects->collectRateCalculatorRecords = [this] { storeRecords(); };
        objects->applyRateCalculatorRecords = [this] { applyRecords(); };
    }
    // The window starts hidden, and refresh and onRegionItemSelected do nothing until it is shown.
    GUI_Base::setVisible(false);
}

GUI_PlaneDesignTables::~GUI_PlaneDesignTables()
{
    // Cleared before anything is torn down, so that no save or opened project calls into
    // calculators that are going away.
    if (ObjectManager* objects = ObjectManager::getSingletonPtr()) {
        objects->collectRateCalculatorRecords = nullptr;
        objects->applyRateCalculatorRecords = nullptr;
    }
    regionTree_.reset();
    // The list lets go of the panels before the calculators are reset, since those destroy the
    // panels themselves.
    if (tableList_)
        tableList_->removeAllChildren();
    shanghaiTable_.reset();
    ningboTable_.reset();
    zhejiangTable_.reset();
    tableList_.reset();
    destroyDialogRoot(*this);
}

void GUI_PlaneDesignTables::refresh()
{
    // Quantities are not worth reading while hidden or in another phase, so the calculators are
    // left as they are.
    if (!isVisible() || !inCalculatorPhase())
        return;
    restoreUpdatingFlag scope(updating);
    forEachChild([](GUI_Base& child) { child.refresh(); });
}

void GUI_PlaneDesignTables::onUndoChanged(UndoBase*) {}

// May be called again: the container and its subscription are made once, and only the items are
// cleared and refilled, so a selection never reaches the handler twice.
void GUI_PlaneDesignTables::buildRegionTree()
{
    if (!regionTree_) {
        regionTree_ = std::make_unique<TreeView_Container>();
        regionTree_->attachTo(areaWindow_);
        regionTree_->setMultiSelect(true);
        regionTree_->subscribeEvent(TreeView_Container::EventItemSelectionStateChanged,
                                    [this](TreeView_Container&) { onRegionItemSelected(); });
    }
    regionTree_->clear();
    for (const RateTableNode& node : rateTableTree())
        if (TreeView_Item* item = regionTree_->addItem())
            fillRegionItem(*item, node);
}

// Recurses through the children, so a deeper table tree needs no change here. For "宁波" it fills
// item 2, then adds items 3 and 4 beneath it.
void GUI_PlaneDesignTables::fillRegionItem(TreeView_Item& item, const RateTableNode& node)
{
    item.setText(toUtf8(node.name));
    item.setUserData(node.id);
    item.setTextColour("FF000000");
    // The item is refreshed only if its alignment really changes.
    if (item.textHorizontalAlignment != 0 || item.textVerticalAlignment != 0) {
        item.textHorizontalAlignment = 0;
        item.textVerticalAlignment = 0;
        item.refresh();
    }
    for (const RateTableNode& child : node.children)
        if (TreeView_Item* c = item.addChild())
            fillRegionItem(*c, child);
}

// Static, so the calculators can hold it as windowPreparer without a pointer to this dialog.
void GUI_PlaneDesignTables::prepareWindowTree(CEGUI::Window* window)
{
    resetMaxSizeAndPropagateInput(window);
}

void GUI_PlaneDesignTables::addToList(CEGUI::Window* window)
{
    if (!window || !tableList_)
        return;
    // A panel may still hang in an earlier parent, and it is detached there before it joins the
    // list.
    if (CEGUI::Window* parent = window->getParent())
        parent->removeChild(window);
    prepareWindowTree(window);
    window->show();
    tableList_->addChild(window);
}

// The tree allows several selected items, but only the first collected one decides what is shown.
void GUI_PlaneDesignTables::onRegionItemSelected()
{
    if (!isVisible() || updating || !regionTree_ || !tableList_)
        return;
    restoreUpdatingFlag scope(updating);
    const std::vector<TreeView_Item*> selected = collectSelectedTreeItems(regionTree_->items);
    // Returning before the list is emptied keeps the last table on show when the selection is
    // cleared.
    if (selected.empty())
        return;
    tableList_->removeAllChildren();
    switch (selected.front()->userData) {
    case kZhejiang:
        if (zhejiangTable_) {
            addToList(zhejiangTable_->rootWindow());
            zhejiangTable_->setVisible(true);
        }
        break;
    case kShanghaiCorrection:
        if (shanghaiTable_)
            for (int i = 0; i < 3; ++i)
                addToList(shanghaiTable_->correctionTable(i));
        break;
    case kShanghaiWeight:
        if (shanghaiTable_)
            addToList(shanghaiTable_->weightTable());
        break;
    // With id 4 selected, form is the prefab form, and the list receives the coefficient window
    // and then that form; the order of the addToList calls is the order in the list.
    case kNingboAssembly:
    case kNingboPrefab:
        if (ningboTable_) {
            // One coefficient window serves both forms, always first.
            CEGUI::Window* form = selected.front()->userData == kNingboAssembly ? ningboTable_->assemblyForm()
                                                                                 : ningboTable_->prefabForm();
            ningboTable_->showForm(form);
            addToList(ningboTable_->coefficientForm());
            addToList(form);
        }
        break;
    default:
        // The region nodes themselves show nothing.
        break;
    }
    // Runs for the region nodes too, so the emptied list is laid out again.
    tableList_->layoutChildren();
}

// A calculator that failed to load its window is skipped, so its record keeps what it held instead
// of being overwritten with blank choices.
void GUI_PlaneDesignTables::storeRecords()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (objects && zhejiangTable_ && zhejiangTable_->rootWindow())
        zhejiangTable_->storeChoices(objects->zhejiangRecord);
    if (objects && shanghaiTable_ && shanghaiTable_->rootWindow())
        shanghaiTable_->storeChoices(objects->shanghaiRecord);
    if (objects && ningboTable_ && ningboTable_->rootWindow())
        ningboTable_->storeChoices(objects->ningboRecord);
}

// The counterpart of storeRecords, with the same tests: a region without a window ignores its
// record.
void GUI_PlaneDesignTables::applyRecords()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (objects && zhejiangTable_ && zhejiangTable_->rootWindow())
        zhejiangTable_->applyChoices(objects->zhejiangRecord);
    if (objects && shanghaiTable_ && shanghaiTable_->rootWindow())
        shanghaiTable_->applyChoices(objects->shanghaiRecord);
    if (objects && ningboTable_ && ningboTable_->rootWindow())
        ningboTable_->applyChoices(objects->ningboRecord);
}

}  // namespace zel
