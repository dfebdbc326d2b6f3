#include "dialogs/GUI_PlatePointProperty.h"

#include <CEGUI/CEGUI.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "dialogs/GUI_PlateSettings.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "slab/PanelUndoScope.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/TreeView_Container.h"
#include "ui/Widget_FoldWin.h"

namespace zel {

namespace {

// The records an edge edit puts back: the bars laid along the outline and the outline itself.
constexpr PanelUndoScope kEdgeEditScope{.trusses = 1, .xBottomBars = 1, .zBottomBars = 1, .openingBars = 1,
                                        .outline = 1, .regionBars = 1};

// The outline whose vertex records carry the edge properties: the panel's own outline, which
// the project file holds and from which the outlines the bars are laid in are derived again (an
// edit of a derived copy would be lost with the next derivation).
MultiLine& edgePropertyOutline(subPlate& panel)
{
    return panel.baseOutline;
}

// A whole number of millimetres typed into a box, as metres; false for other text.
bool edgeLengthOfText(const CEGUI::Window* box, float& metres)
{
    if (!box)
        return false;
    const std::string text = box->getText().c_str();
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || !end || *end != '\0' || value < -1000000 || value > 1000000)
        return false;
    metres = float(value) / 1000.0f;
    return true;
}

std::string edgeMillimetres(float metres)
{
    return std::to_string(std::lround(double(metres) * 1000.0));
}

// The extension an edge of that end type gets: cut back to the cover is -cover unless already
// short of the edge; cut at the edge, the further kind, and a straight end reaching short of the
// edge give 0.
float adjustedEdgeExtension(float extension, int32_t type, float cover)
{
    if ((type & GUI_PlatePointProperty::kCutToCover) && extension >= 0)
        return -cover;
    if ((type & (GUI_PlatePointProperty::kCutAtEdge | GUI_PlatePointProperty::kFurtherKind)) ||
        ((type & 0xFF) == 1 && extension < 0))
        return 0.0f;
    return extension;
}

// The kind a stored end type is shown as: the first code, in radio order, equal to its low byte
// or to the rest of it. The marker bit carried over by edits says nothing about the kind.
int32_t shownKindCode(int32_t endType)
{
    const int32_t type = endType & ~GUI_PlatePointProperty::kCarriedMark;
    for (int32_t code : GUI_PlatePointProperty::kKindCodes)
        if (code == (type & 0xFF) || code == (type & ~0xFF))
            return code;
    return -1;
}

}  // namespace

GUI_PlatePointProperty::GUI_PlatePointProperty()
{
    CEGUI::Window* top = loadLayoutTop(kLayout);
    if (!top)
        return;
    if (!top->isChild("PlatePointProperty")) {
        CEGUI::WindowManager::getSingleton().destroyWindow(top);
        return;
    }
    content_ = top->getChild("PlatePointProperty");
    top->removeChild(content_);
    CEGUI::WindowManager::getSingleton().destroyWindow(top);
    fold_ = std::make_unique<Widget_FoldWin>(u"板边线属性");
    fold_->addContent(content_);
    fold_->addToggleHandler([this] {
        if (GUI_Base* host = owner())
            host->setVisible(true);
    });
    CEGUI::Window* root = fold_->outer;
    root->setHorizontalAlignment(CEGUI::HA_LEFT);
    root->setVerticalAlignment(CEGUI::VA_TOP);
    setRootWindow(root);

    window("createRebarAndWalking")
        ->subscribeEvent(CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&GUI_PlatePointProperty::onApply, this));
    for (const char* name : {"ExtendLength", "EndpointLength"}) {
        CEGUI::Window* box = window(name);
        box->subscribeEvent(CEGUI::Editbox::EventTextAccepted,
                            CEGUI::Event::Subscriber(&GUI_PlatePointProperty::onLengthEdited, this));
        box->subscribeEvent(CEGUI::Window::EventDeactivated,
                            CEGUI::Event::Subscriber(&GUI_PlatePointProperty::onLengthEdited, this));
    }
    frame_ = window("PointProperty_frame");
    for (size_t i = 0; i < kindRadios_.size(); ++i) {
        kindRadios_[i] = frame_->getChild(std::to_string(i) + "ExtendType");
        kindRadios_[i]->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                       CEGUI::Event::Subscriber(&GUI_PlatePointProperty::onKindSelected, this));
    }
    frame_->setVisible(false);
    CEGUI::Window* holder = window("treeView_frame");
    holder->setMousePassThroughEnabled(true);
    edgeTree_ = std::make_unique<TreeView_Container>();
    edgeTree_->setMultiSelect(true);
    edgeTree_->attachTo(holder);
    edgeTree_->subscribeEvent(TreeView_Container::EventItemSelectionStateChanged,
                              [this](TreeView_Container&) { onEdgeSelected(); });

    edgeHighlight_ = makeShape3D();
    if (!edgeHighlight_->outline)
        edgeHighlight_->outline = std::make_shared<MultiLine>();
    edgeHighlight_->setCustomColour({1.0f, 0.0f, 1.0f});
    edgeHighlight_->addColourFlags(0x1, true);
    edgeHighlight_->updateColours();
    edgeHighlight_->setOptionBits5(false);
    edgeHighlight_->lineStyle = (edgeHighlight_->lineStyle & ~0xF) | 8;
    edgeHighlight_->applyColourClassRenderQueue();
    GUI_Base::setVisible(false);
    edgeHighlight_->setVisible(false);
    edgeHighlight_->clearOutline();
}

GUI_PlatePointProperty::~GUI_PlatePointProperty()
{
    entries_.clear();
    edgeTree_.reset();
    edgeHighlight_.reset();
    destroyFoldDialog(*this, fold_, content_);
}

CEGUI::Window* GUI_PlatePointProperty::window(const std::string& name) const
{
    if (!content_)
        return nullptr;
    if (content_->isChild(name))
        return content_->getChild(name);
    return content_->getChildRecursive(name);
}

void GUI_PlatePointProperty::setVisible(bool show)
{
    GUI_Base::setVisible(show);
    if (!edgeHighlight_)
        return;
    edgeHighlight_->setVisible(show);
    if (!show) {
        edgeHighlight_->clearOutline();
        edgeHighlight_->markRenderDataDirty();
    }
}

void GUI_PlatePointProperty::releaseModelReferences()
{
    entries_.clear();
    if (edgeTree_)
        edgeTree_->clear();
    boundPanel_.reset();
    listedVertices_ = 0;
    GUI_Base::releaseModelReferences();
}

void GUI_PlatePointProperty::rebuildEdgeList(bool takePanel)
{
    if (!content_ || currentWorkPhase() != 2)
        return;
    restoreUpdatingFlag scope(updating);
    edgeTree_->clear();
    entries_.clear();
    listedVertices_ = 0;
    frame_->setVisible(false);
    window("ExtendLength")->setText("0");
    window("EndpointLength")->setText("0");
    if (edgeHighlight_) {
        edgeHighlight_->clearOutline();
        edgeHighlight_->markRenderDataDirty();
    }
    const GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!takePanel || !main || main->selection.objects.empty())
        return;
    const auto panel = std::dynamic_pointer_cast<subPlate>(main->selection.objects.back());
    boundPanel_ = panel;
    if (!panel)
        return;
    const MultiLine& outline = edgePropertyOutline(*panel);
    if (outline.lines.empty())
        return;
    const size_t n = outline.lines.front().vertices.size();
    listedVertices_ = n;
    for (size_t i = 0; i < n; ++i) {
        TreeView_Item* item = edgeTree_->addItem();
        item->setText("板边线" + std::to_string(i + 1));
        item->setTextColour("FF000000");
        item->showFoldArrow = false;
        entries_.push_back({i + 1 < n ? i + 1 : 0, i, item});
    }
}

int GUI_PlatePointProperty::selectedEntry() const
{
    if (!edgeTree_)
        return -1;
    const std::vector<int> chosen = edgeTree_->getSelectedIndices();
    if (chosen.empty() || chosen.front() < 0 || size_t(chosen.front()) >= entries_.size())
        return -1;
    return chosen.front();
}

SingleLine::Vertex* GUI_PlatePointProperty::selectedVertex(bool start) const
{
    const int index = selectedEntry();
    const auto panel = boundPanel_.lock();
    if (index < 0 || !panel || panel->isRemoved())
        return nullptr;
    MultiLine& outline = edgePropertyOutline(*panel);
    if (outline.lines.empty() || outline.lines.front().vertices.size() != listedVertices_)
        return nullptr;
    const EdgeEntry& entry = entries_[size_t(index)];
    const size_t vertex = start ? entry.startVertex : entry.endVertex;
    auto& vertices = outline.lines.front().vertices;
    return vertex < vertices.size() ? &vertices[vertex] : nullptr;
}

float GUI_PlatePointProperty::panelCover() const
{
    const auto panel = boundPanel_.lock();
    return panel ? panel->effectivePlateSetting()->coverThickness : 0.0f;
}

int32_t GUI_PlatePointProperty::chosenKindCode() const
{
    for (size_t i = 0; i < kindRadios_.size(); ++i)
        if (isToggleSelected(kindRadios_[i]))
            return kKindCodes[i];
    return -1;
}

void GUI_PlatePointProperty::showLengths(float extension, float endLength)
{
    window("ExtendLength")->setText(utf8(edgeMillimetres(extension)));
    window("EndpointLength")->setText(utf8(edgeMillimetres(endLength)));
}

bool GUI_PlatePointProperty::onEdgeSelected()
{
    if (updating || !content_)
        return true;
    restoreUpdatingFlag scope(updating);
    if (edgeHighlight_) {
        edgeHighlight_->clearOutline();
        edgeHighlight_->markRenderDataDirty();
    }
    const std::vector<int> chosen = edgeTree_->getSelectedIndices();
    const bool one = chosen.size() == 1;
    if (one) {
        const SingleLine::Vertex* end = selectedVertex(false);
        const SingleLine::Vertex* start = selectedVertex(true);
        const auto panel = boundPanel_.lock();
        if (!end || !start || !panel) {
            // The outline was replaced since the list was made.
            rebuildEdgeList(true);
            return true;
        }
        if (edgeHighlight_) {
            VORN::Vector3 position, scale;
            VORN::Quaternion orientation;
            panel->worldTransform(position, orientation, scale);
            const auto toWorld = [&](const SingleLine::Vertex& v) { return position + orientation * (scale * v.position()); };
            SingleLine line;
            line.vertices.push_back(SingleLine::Vertex(toWorld(*start)));
            line.vertices.push_back(SingleLine::Vertex(toWorld(*end)));
            edgeHighlight_->outline->addLine(line);
            edgeHighlight_->markRenderDataDirty();
            queueObjectRefresh(edgeHighlight_.get());
        }
        const int32_t code = shownKindCode(end->edgeFlags);
        for (size_t i = 0; i < kindRadios_.size(); ++i)
            setToggleSelected(kindRadios_[i], kKindCodes[i] == code);
        window("ExtendLength")->setEnabled(code != 512 && code != 1024);
        showLengths(end->edgeValue, end->edgeExtraA);
    }
    frame_->setVisible(one);
    return true;
}

bool GUI_PlatePointProperty::onKindSelected(const CEGUI::EventArgs& args)
{
    if (updating || !content_)
        return true;
    CEGUI::Window* radio = eventWindowOf(args);
    if (!isToggleSelected(radio))
        return true;
    size_t index = kindRadios_.size();
    for (size_t i = 0; i < kindRadios_.size(); ++i)
        if (kindRadios_[i] == radio)
            index = i;
    if (index >= kindRadios_.size())
        return true;
    restoreUpdatingFlag scope(updating);
    const SingleLine::Vertex* end = selectedVertex(false);
    if (!end) {
        if (selectedEntry() >= 0)
            rebuildEdgeList(true);
        return true;
    }
    const float x = adjustedEdgeExtension(end->edgeValue, end->edgeFlags, panelCover());
    const int32_t code = kKindCodes[index];
    CEGUI::Window* box = window("ExtendLength");
    box->setEnabled(code != 512 && code != 1024);
    box->setText(utf8(edgeMillimetres(x)));
    return true;
}

bool GUI_PlatePointProperty::onLengthEdited(const CEGUI::EventArgs& args)
{
    if (updating || !content_)
        return true;
    CEGUI::Window* box = eventWindowOf(args);
    float v = 0;
    if (!edgeLengthOfText(box, v))
        return true;
    restoreUpdatingFlag scope(updating);
    const SingleLine::Vertex* end = selectedVertex(false);
    if (!end)
        return true;
    const bool extensionBox = box == window("ExtendLength");
    float extension = end->edgeValue, endLength = end->edgeExtraA;
    if (extensionBox) {
        const int32_t d = end->edgeFlags;
        if (d & kCutToCover) {
            if (v <= 0)
                extension = v;
            else
                consolePrint(kMustBeNegativeText, kConsoleHint, kConsoleBlack);
        } else if (!(d & kCutAtEdge)) {
            if (v >= 0)
                extension = v;
            else
                consolePrint(kMustNotBeNegativeText, kConsoleHint, kConsoleBlack);
        }
    } else {
        endLength = v;
    }
    showLengths(extension, endLength);
    return true;
}

bool GUI_PlatePointProperty::onApply(const CEGUI::EventArgs& args)
{
    (void)args;
    if (updating || !content_)
        return true;
    const auto panel = boundPanel_.lock();
    SingleLine::Vertex* end = selectedVertex(false);
    float e = 0, f = 0;
    const int32_t code = chosenKindCode();
    bool written = false;
    if (panel && end && code >= 0 && edgeLengthOfText(window("ExtendLength"), e) &&
        edgeLengthOfText(window("EndpointLength"), f)) {
        const int32_t d = end->edgeFlags;
        bool accepted = true;
        if (d & kCutToCover) {
            if (e > 0) {
                consolePrint(kMustBeNegativeText, kConsoleHint, kConsoleBlack);
                accepted = false;
            }
        } else if (d & kCutAtEdge) {
            e = end->edgeValue;
        } else if (e < 0) {
            consolePrint(kMustNotBeNegativeText, kConsoleHint, kConsoleBlack);
            accepted = false;
        }
        if (accepted) {
            // The kind the edge is shown as keeps the whole stored type: a hook combined with a
            // cut keeps its cut. Another kind chosen replaces it.
            const int32_t type = code == shownKindCode(d) ? d : code | (d & kCarriedMark);
            e = adjustedEdgeExtension(e, type, panel->effectivePlateSetting()->coverThickness);
            UndoBase* group = nullptr;
            panel->recordStateUndo(group, kEdgeEditScope);
            // Recording copies the outline; the vertex is looked up again all the same.
            if (SingleLine::Vertex* target = selectedVertex(false)) {
                target->edgeValue = e;
                target->edgeFlags = type;
                target->edgeExtraA = f;
                edgePropertyOutline(*panel).notifyListeners();
                panel->publishOutlineWithoutColumns();
                panel->updateBottomBarGroups(-1e30f, 1e30f, -1e30f, 1e30f, false);
                panel->requestBarRefresh();
                panel->requestTrussRelayout();
                panel->steps.dimensionsDirty = 1;
                panel->needsRefresh = 1;
                panel->regenerateRequested = 1;
                panel->markRenderDataDirty();
                queueObjectUpdate(*panel);
                queueRefreshRecursive(panel.get());
                written = true;
            }
        }
    }
    if (!written)
        rebuildEdgeList(true);
    return true;
}

}  // namespace zel
