/*
 * Shows numbered tutorial hints: a red frame closes in on the windows a step concerns, while a
 * list beside it carries the title and wrapped text. updateSteps picks steps from the mode bits
 * and starts or ends them through show, chain and hide. An item moves from its parent's followUps
 * to shownItems and then to fadingItems, and its windows return to a pool after the fade. Its
 * elapsed field is a delay while it waits, a running clock while it shows and a negative countdown
 * while it fades. The per-frame update does the drawing and rests when nothing is dirty or fading.
 */
#include "dialogs/GUI_TutorialManager.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>

#include "foundation/LogBase.h"
#include "foundation/Settings.h"
#include "os/OpenUrl.h"
#include "production/PlatformRequests.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/Widget_AutoScroll.h"
#include "vorn/cegui/GuiNames.h"

namespace zel {

namespace {

// The id is the key into steps that updateSteps uses. A line break in the text is kept as a forced
// break when the text is wrapped to the list's width.
struct GuideStepText {
    uint32_t id;
    // The title also identifies an item on screen: showStep, addFollowUp and hideStep compare
    // titles, not ids. Steps 0x10000 and 0x20000 carry the same title, so for those methods they
    // are one item.
    const char* title;
    const char* text;
};

constexpr GuideStepText kGuideSteps[] = {
    {0x10000, "必设图层", "根据这些图层识别柱、墙、梁、板等构件。\n至少需要指定梁和柱，或者梁和墙才可进行后续操作。"},
    {0x20000, "必设图层",
     "根据这些图层识别图纸范围、参数表范围。\n注意：图框必须每个构件独立，不可粘连\n      参数表框必须位于每个独立的图框内部。"},
    {0x20001, "建模方式",
     "施工图建模：输入结构平面施工图，识别后生成模型\n手动建模：手动输入轴网、绘制柱、梁、板等\nVarkon：输入构件详图，自动识别出参数后生成模型"},
    {0x20002, "导入图纸",
     "可以导入DWG或DXF格式的图纸，\n要求图纸中的图元位于世界坐标系原点附近，且各构件预埋等图层划分清楚。\n如遇到DWG图纸导入不成功，可尝试转成DXF后再导入。"},
    {0x20003, "可选图层1", "根据图层设定识别梁、板、墙、柱及其他有效信息。"},
    {0x20004, "可选图层2",
     "设定该图层后可识别梁平法以及构件名称匹配，注意：梁集中标注的指引线也必须指定，柱名称指引线也必须指定。"},
    {0x20005, "楼层组装", "在此处添加楼层及设定层数。"},
    {0x20006, "图纸范围及基点", "分别设定该层的图纸范围及各层组装时的定位基点。"},
    {0x20007, "平面图识别", "点击此处开始图纸识别。"},
    {0x20008, "可选图层", "只对板项目有效，设定后可生成板的实体模型。"},
    {0x20009, "自定义表头", "如识别结果不正确，可尝试设定表头范围，应用自定义识别规则。"},
    {0x2000a, "BOM表参数识别", "点击此处开始图纸识别。"},
    {0x2000b, "梁平法再次识别",
     "由于字体符号或者字体大小等原因，梁平法识别不正确，可能需要修改设置后再次识别。\n梁平法识别成功后，可比对图纸尺寸和标注尺寸的一致性"},
    {0x2000c, "选择过滤器", "根据需求勾选不同的组合，过滤显示不同的选择类别。"},
    {0x2000d, "构件设置", "点击主视图中的一种构件，设定参数。\n注意：此处是按层设定，某一种类型的构件设定会应用到整层。"},
    {0x2000e, "创建3D模型", "点击此处开始按设定创建三维模型。"},
};

CEGUI::Window* guideMakeWindow(const char* type, const char* name = "")
{
    return CEGUI::WindowManager::getSingleton().createWindow(type, name);
}

void guideStyleLabel(CEGUI::Window* w, const char* colour, const char* vert)
{
    // CEGUI throws when a property the window does not have is set, hence the test.
    if (w->isPropertyPresent("Font"))
        w->setProperty("Font", "Font_normal");
    w->setProperty("NormalTextColour", colour);
    w->setProperty("HorzFormatting", "LeftAligned");
    w->setProperty("VertFormatting", vert);
    // Labels lie over or beside live controls, so the mouse must reach whatever is below them.
    w->setMousePassThroughEnabled(true);
}

// The unclipped rectangle keeps its full size when a parent cuts the window off; update clamps the
// result to the overlay afterwards.
CEGUI::Rectf guidePixelRect(const CEGUI::Window* w) { return w->getUnclippedOuterRect().get(); }

// Setters that leave an unchanged window alone: every change lays the window and its children out
// again, which the per-frame update must not do for nothing.
void guidePlace(CEGUI::Window* w, const CEGUI::UVector2& position)
{
    if (w->getPosition() != position)
        w->setPosition(position);
}

void guideSize(CEGUI::Window* w, const CEGUI::USize& size)
{
    if (w->getSize() != size)
        w->setSize(size);
}

void guideAlpha(CEGUI::Window* w, float alpha)
{
    if (w->getAlpha() != alpha)
        w->setAlpha(alpha);
}

}  // namespace

GUI_TutorialManager::GUI_TutorialManager()
{
    caption = "教程";
    windowTitle = caption;
    fillSteps();
    buildWindows();
    active = false;
    clearItems();
    resetStepMarks();
    // clearItems has just raised the counter, so it is zeroed afterwards and construction does not
    // count as a clear.
    clearCount = 0;
    // The base version is called on purpose: the override's clearing has been done above and would
    // raise clearCount again.
    GUI_Base::setVisible(false);
}

GUI_TutorialManager::~GUI_TutorialManager()
{
    // Everything that refers to the dialog's windows is dropped before the root that contains them
    // is destroyed.
    list.reset();
    shownItems.clear();
    fadingItems.clear();
    pool.clear();
    steps.clear();
    destroyDialogRoot(*this);
}

// Only id, title and text are written. Targets arrive separately through setStepTargets, and until
// then showStep refuses the step.
void GUI_TutorialManager::fillSteps()
{
    for (const GuideStepText& s : kGuideSteps) {
        Step& step = steps[s.id];
        step.id = s.id;
        step.title = s.title;
        step.text = s.text;
    }
}

void GUI_TutorialManager::buildWindows()
{
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "tutorialBk");
    // Without a root the window pointers are not filled in here, which is why layoutItems,
    // acquireNotifyUi and setVisible test them before use.
    if (!root)
        return;
    root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    // Only the pixel part of the layout's size is taken; a relative part would be ignored.
    width = uint32_t(root->getWidth().d_offset);
    height = uint32_t(root->getHeight().d_offset);
    nextButton = root->getChild("mBtnNextAwait");
    nextButton->subscribeEvent(CEGUI::PushButton::EventClicked,
                               CEGUI::Event::Subscriber(&GUI_TutorialManager::onNextClicked, this));
    nextButton->setVisible(false);
    videoLink = root->getChild("mShowVideoTutrial");
    faqLink = root->getChild("mShowFAQ");
    // Both links share the same three handlers. onLinkActivated tells them apart by comparing the
    // sender with videoLink.
    for (CEGUI::Window* link : {videoLink, faqLink}) {
        VORN::subscribeGuiEvent(link, VORN::GuiEvents::CursorActivate,
                                CEGUI::Event::Subscriber(&GUI_TutorialManager::onLinkActivated, this));
        VORN::subscribeGuiEvent(link, "CursorEntersSurface",
                                CEGUI::Event::Subscriber(&GUI_TutorialManager::onLinkEntered, this));
        VORN::subscribeGuiEvent(link, "CursorLeavesSurface",
                                CEGUI::Event::Subscriber(&GUI_TutorialManager::onLinkLeft, this));
    }
    CEGUI::Window* scrollFrame = root->getChild("mScrollFrame");
    slidWindow = scrollFrame->getChild("slidwindow");
    // The content window leaves the frame before the scroll widget attaches to it and comes back
    // through the widget's addChild, so that the widget handles it as scrolled content.
    scrollFrame->removeChild(slidWindow);
    list = std::make_unique<Widget_AutoScroll>();
    list->fillWidth = false;
    list->disableInsteadOfHide = true;
    list->attachTo(scrollFrame);
    if (list->outer)
        list->outer->setAlwaysOnTop(true);
    list->addChild(slidWindow);
    list->layoutChildren();
}

// ---- steps ------------------------------------------------------------------------------------------

void GUI_TutorialManager::setStepTargets(uint32_t step, std::vector<CEGUI::Window*> windows)
{
    Step& s = steps[step];
    s.id = step;
    s.targets = std::move(windows);
}

// updateSteps reads these counts to avoid starting a step again on its next call, so zeroing them
// lets the guide run from the beginning.
void GUI_TutorialManager::resetStepMarks()
{
    for (auto& [id, step] : steps)
        step.shownCount = 0;
}

// The mark is raised before showStep decides, so a step counts as shown even when the guide is
// inactive or the step has no targets and null is returned.
GUI_TutorialManager::Item GUI_TutorialManager::show(uint32_t id, float duration)
{
    Step& s = steps[id];
    ++s.shownCount;
    return showStep(s.title, s.text, s.targets, duration);
}

// Queues the step behind another item. A null predecessor gives null without raising the mark, so
// nested calls fall through harmlessly when the first step could not be shown. The mark is raised
// on queuing, not when the hint appears.
GUI_TutorialManager::Item GUI_TutorialManager::chain(const Item& after, uint32_t id)
{
    if (!after)
        return nullptr;
    Step& s = steps[id];
    ++s.shownCount;
    return addFollowUp(after, kChainDelay, s.title, s.text, s.targets, 0);
}

void GUI_TutorialManager::hide(uint32_t id) { hideStep(steps[id].title); }

void GUI_TutorialManager::updateSteps()
{
    ++redrawCount;
    if (!active)
        return;
    // Bit 0x1 takes precedence over 0x2. Inside it, 0x10 and 0x20 are the two modelling methods
    // and are tested separately; in each branch the order of the tests decides which hint wins
    // when several bits are set.
    if (mode & 0x1) {
        // Nothing chosen yet (a new project): the first step is choosing the modelling method,
        // shown until one is chosen.
        if (!(mode & 0x30) && count(0x20001) == 0)
            show(0x20001);
        if (mode & 0x10) {
            if (!(mode & 0x40)) {
                // The first hint closes after 6 seconds. Its follow-up appears after kChainDelay,
                // or at the moment the first one closes if that happens sooner.
                chain(show(0x20001, 6.0f), 0x20002);
            } else if (mode & 0x200) {
                clearItems();
                show(0x20007);
            } else if ((mode & 0x10000) && (mode & 0x100)) {
                if (count(0x20006) == 0) {
                    // The order follows the chain. Closing 0x20003 releases a waiting 0x20004 into
                    // the shown items, the next call closes that and releases 0x20005, and the
                    // last call closes that one. In reverse order the waiting steps would not be
                    // found and would appear afterwards.
                    hide(0x20003);
                    hide(0x20004);
                    hide(0x20005);
                    // True means a new chain was started that ends in 0x20006 and has already
                    // marked it. False means the optional steps had their turn or could not start,
                    // so 0x20006 is shown directly.
                    if (!showOptionalLayerSteps(true))
                        show(0x20006);
                }
            } else if (mode & 0x10000) {
                showOptionalLayerSteps(false);
            } else {
                hide(0x20002);
                hide(0x20001);
                if (count(0x10000) == 0)
                    show(0x10000);
            }
        }
        if (mode & 0x20) {
            if (!(mode & 0x40) && !(mode & 0x80)) {
                chain(show(0x20001, 6.0f), 0x20002);
            } else if (mode & 0x200) {
                if (count(0x20008) == 0) {
                    // Clearing also discards waiting follow-ups, so no hint left from an earlier
                    // chain can appear among the new ones.
                    clearItems();
                    chain(chain(show(0x20008), 0x20009), 0x2000a);
                }
            } else {
                hide(0x20002);
                hide(0x20001);
                if (count(0x20000) == 0)
                    show(0x20000);
            }
        }
    } else if (mode & 0x2) {
        if (count(0x2000b) == 0) {
            clearItems();
            // Read from the inside out: 0x2000b appears at once and each of the others waits for
            // the one before it. A delay counts from its predecessor's appearance, so the hints
            // come one after another rather than together.
            chain(chain(chain(show(0x2000b), 0x2000c), 0x2000d), 0x2000e);
        }
    }
}

// Starts the chain 0x20003, 0x20004, 0x20005 and, on request, 0x20006. Returns true only if it was
// started by this call; it is not started again until the marks are reset.
bool GUI_TutorialManager::showOptionalLayerSteps(bool withRangeStep)
{
    if (count(0x20003) != 0)
        return false;
    hide(0x10000);
    Item first = show(0x20003);
    if (!first)
        return false;
    Item last = chain(chain(first, 0x20004), 0x20005);
    if (withRangeStep)
        chain(last, 0x20006);
    return true;
}

// ---- items ------------------------------------------------------------------------------------------

GUI_TutorialManager::Item GUI_TutorialManager::showStep(const std::string& title, const std::string& text,
                                                        const std::vector<CEGUI::Window*>& targets, float duration)
{
    // Shown items therefore have at least one entry in targets, which update relies on when it
    // calls front().
    if (!active || targets.empty())
        return nullptr;
    dirty = true;
    // A title already on screen is reused: its clock restarts, which replays the frame animation
    // and gives a timed hint its full duration again. Its text and its waiting follow-ups stay as
    // they are.
    for (const Item& item : shownItems)
        if (item->title == title) {
            item->targets = targets;
            item->elapsed = 0;
            item->duration = duration;
            return item;
        }
    // An item still fading is revived with the windows it holds. closeItem hid the title and text
    // box, so they are made visible here; layoutItems restores the frame's number and opacity.
    for (auto it = fadingItems.begin(); it != fadingItems.end(); ++it)
        if ((*it)->title == title) {
            Item item = *it;
            item->targets = targets;
            item->elapsed = 0;
            item->duration = duration;
            if (item->ui) {
                if (item->ui->titleLabel)
                    item->ui->titleLabel->setVisible(true);
                if (item->ui->textBox)
                    item->ui->textBox->setVisible(true);
            }
            fadingItems.erase(it);
            shownItems.push_back(item);
            return item;
        }
    auto item = std::make_shared<TutoralInfo>();
    item->title = title;
    item->text = text;
    item->targets = targets;
    item->duration = duration;
    shownItems.push_back(item);
    return item;
}

GUI_TutorialManager::Item GUI_TutorialManager::addFollowUp(const Item& parent, float delay, const std::string& title,
                                                           const std::string& text,
                                                           const std::vector<CEGUI::Window*>& targets, float duration)
{
    if (!parent)
        return nullptr;
    // releaseFollowUp adds items without looking for an equal title, so one that is already shown
    // is closed here. The loop must end right after hideStep, which changes the list being walked.
    for (const Item& item : shownItems)
        if (item->title == title) {
            hideStep(title);
            break;
        }
    auto item = std::make_shared<TutoralInfo>();
    item->title = title;
    item->text = text;
    item->targets = targets;
    item->duration = duration;
    // While the item waits, elapsed holds the delay to compare with the parent's clock.
    // releaseFollowUp sets it to 0, and from then on it is the item's own clock.
    item->elapsed = delay;
    if (delay > 0)
        item->kind = 1;
    parent->followUps.push_back(item);
    return item;
}

void GUI_TutorialManager::hideStep(const std::string& title)
{
    for (auto it = shownItems.begin(); it != shownItems.end(); ++it)
        if ((*it)->title == title) {
            // The copy keeps the item alive after the erase. The erase and the follow-ups added by
            // closeItem invalidate the iterator, so the method returns at once.
            Item item = *it;
            shownItems.erase(it);
            closeItem(item);
            dirty = true;
            return;
        }
}

// An item without targets is dropped here, and the follow-ups queued behind it go with it. The
// caller removes the item from its parent's list.
void GUI_TutorialManager::releaseFollowUp(const Item& item)
{
    item->elapsed = 0;
    // A hint is never shown without windows to frame.
    if (!item->targets.empty())
        shownItems.push_back(item);
}

// Starts the fade and releases the follow-ups at once, whatever they were waiting for. The item is
// not taken out of shownItems here: hideStep and clearItems do so beforehand, update does so
// afterwards.
void GUI_TutorialManager::closeItem(const Item& item)
{
    if (!item)
        return;
    for (const Item& follow : item->followUps)
        releaseFollowUp(follow);
    item->followUps.clear();
    // Counting up from -kFadeTime to 0 gives the remaining opacity, and the negative value also
    // tells update which shown items have been closed.
    item->elapsed = -kFadeTime;
    fadingItems.push_back(item);
    if (item->ui) {
        if (item->ui->frame)
            item->ui->frame->setText("");
        // The cached number must be emptied along with the frame's text, or layoutItems would take
        // the old number as still displayed when the windows are used again.
        item->ui->shownNumber.clear();
        if (item->ui->titleLabel)
            item->ui->titleLabel->setVisible(false);
        if (item->ui->textBox)
            item->ui->textBox->setVisible(false);
    }
    dirty = true;
}

void GUI_TutorialManager::clearItems()
{
    ++clearCount;
    const std::vector<Item> items = shownItems;
    shownItems.clear();
    for (const Item& item : items) {
        // Without this, closeItem would release the waiting hints and put new items into the list
        // just cleared.
        item->followUps.clear();
        closeItem(item);
    }
}

void GUI_TutorialManager::releaseFollowUps(bool onNext, bool byTime)
{
    bool any = false;
    // The count is fixed beforehand because released items are appended to the same list. They are
    // not examined until the next pass, so a chain advances by one link at a time.
    const size_t count = shownItems.size();
    for (size_t i = 0; i < count; ++i) {
        // Held by value, since appending to shownItems may move the vector's storage.
        Item parent = shownItems[i];
        std::vector<Item> keep;
        for (const Item& follow : parent->followUps) {
            const bool due = (onNext && (follow->kind & 2)) ||
                             (byTime && (follow->kind & 1) && !(follow->elapsed > parent->elapsed));
            if (due) {
                releaseFollowUp(follow);
                any = true;
            } else {
                keep.push_back(follow);
            }
        }
        parent->followUps = std::move(keep);
    }
    if (any)
        dirty = true;
}

// Reuses the windows of a faded hint, or builds a set. The cached title and text of a reused set
// still match its labels, so they stay valid. Without a GUI the set has no windows, and
// layoutItems skips it.
std::shared_ptr<GUI_TutorialManager::NotifyUi> GUI_TutorialManager::acquireNotifyUi()
{
    if (!pool.empty()) {
        auto ui = pool.back();
        pool.pop_back();
        for (CEGUI::Window* w : {ui->frame, ui->titleLabel, ui->textBox})
            if (w)
                w->setVisible(true);
        return ui;
    }
    auto ui = std::make_shared<NotifyUi>();
    if (!CEGUI::WindowManager::getSingletonPtr() || !slidWindow)
        return ui;
    // The frame gets no parent here; layoutItems puts it into the overlay of the item's targets,
    // which can change from one use to the next.
    ui->frame = guideMakeWindow("centre/Label_WithFrame");
    guideStyleLabel(ui->frame, "FFC10000", "TopAligned");
    ui->frame->setProperty("NormalFrameColour", "FFFF0000");
    ui->titleLabel = guideMakeWindow("centre/Label");
    guideStyleLabel(ui->titleLabel, "FFFFFFFF", "BottomAligned");
    slidWindow->addChild(ui->titleLabel);
    ui->textBox = guideMakeWindow("centre/StaticImage");
    ui->textBox->setProperty("BackgroundEnabled", "false");
    ui->textBox->setProperty("FrameEnabled", "true");
    ui->textBox->setMousePassThroughEnabled(true);
    slidWindow->addChild(ui->textBox);
    ui->textLabel = guideMakeWindow("centre/Label");
    guideStyleLabel(ui->textLabel, "FFFFFFFF", "TopAligned");
    ui->textLabel->setSize(CEGUI::USize(CEGUI::UDim(1, -8), CEGUI::UDim(1, -8)));
    ui->textLabel->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 4), CEGUI::UDim(0, 4)));
    ui->textBox->addChild(ui->textLabel);
    return ui;
}

// Gives one transparent layer per window tree, as large as the tree's root, on top of it and
// letting the mouse through. It is created on first use and then found again by the root.
CEGUI::Window* GUI_TutorialManager::overlayFor(CEGUI::Window* target)
{
    if (!target || !CEGUI::WindowManager::getSingletonPtr())
        return nullptr;
    CEGUI::Window* root = target;
    while (root->getParent())
        root = root->getParent();
    auto it = overlays.find(root);
    if (it != overlays.end())
        return it->second;
    CEGUI::Window* overlay = guideMakeWindow("DefaultWindow");
    overlay->setArea(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0));
    overlay->setAlwaysOnTop(true);
    overlay->setMousePassThroughEnabled(true);
    root->addChild(overlay);
    overlays[root] = overlay;
    return overlay;
}

// Breaks text in place and returns the number of lines. It breaks between any two characters, so
// text without spaces wraps too. With characters 16 pixels wide and a width of 40, ABCDE becomes
// AB, CD, E and the result is 3. Without a font only the existing breaks count.
int GUI_TutorialManager::wrapTextToWidth(CEGUI::Window* label, std::string& text, float width)
{
    const CEGUI::Font* font = label ? label->getFont() : nullptr;
    const CEGUI::String source = utf8(text);
    CEGUI::String out, line;
    int lines = 1;
    for (size_t i = 0; i < source.size(); ++i) {
        const CEGUI::utf32 c = source[i];
        if (c == '\n') {
            out += line + CEGUI::String(1, '\n');
            line.clear();
            ++lines;
            continue;
        }
        CEGUI::String candidate = line + CEGUI::String(1, c);
        // A line takes at least one character even if that alone is too wide; otherwise a very
        // narrow label would produce empty lines.
        if (font && !line.empty() && font->getTextExtent(candidate) > width) {
            out += line + CEGUI::String(1, '\n');
            ++lines;
            line = CEGUI::String(1, c);
        } else {
            line = candidate;
        }
    }
    out += line;
    text = out.c_str();
    return lines;
}

void GUI_TutorialManager::layoutItems()
{
    bool waitsForNext = false;
    for (const Item& item : shownItems)
        for (const Item& follow : item->followUps)
            waitsForNext = waitsForNext || (follow->kind & 2);
    if (nextButton)
        nextButton->setVisible(waitsForNext);
    // y runs down the list in pixels. With a 22 pixel title, two text lines and a font height of
    // 16, the box is 16 * 2 * 1.25 + 8 = 48 high, so the next hint starts at 5 + 22 + 48 + 20 =
    // 95.
    float y = 5;
    int n = 0;
    for (const Item& item : shownItems) {
        ++n;
        if (!item->ui)
            item->ui = acquireNotifyUi();
        NotifyUi& ui = *item->ui;
        if (!ui.frame)
            continue;
        // A pooled frame may still sit in the overlay of another window tree, so it is detached
        // before it is added to this one.
        if (item->overlay && ui.frame->getParent() != item->overlay) {
            if (ui.frame->getParent())
                ui.frame->getParent()->removeChild(ui.frame);
            item->overlay->addChild(ui.frame);
        }
        const auto& f = item->frame;  // left, bottom, right, top
        // Numbers follow the position in shownItems, so the remaining hints are renumbered when an
        // earlier one closes.
        const std::string number = std::to_string(n);
        if (ui.shownNumber != number) {
            ui.shownNumber = number;
            ui.frame->setText(number);
        }
        guidePlace(ui.frame, CEGUI::UVector2(CEGUI::UDim(0, f[0]), CEGUI::UDim(0, f[3])));
        guideSize(ui.frame, CEGUI::USize(CEGUI::UDim(0, f[2] - f[0]), CEGUI::UDim(0, f[1] - f[3])));
        guideAlpha(ui.frame, 1.0f);
        guideSize(ui.titleLabel, CEGUI::USize(CEGUI::UDim(1, -10), CEGUI::UDim(0, 22)));
        guidePlace(ui.titleLabel, CEGUI::UVector2(CEGUI::UDim(0, 5), CEGUI::UDim(0, y)));
        const std::string titleText = "[colour='FFC10000']" + number + ". " + item->title;
        if (ui.shownTitle != titleText) {
            ui.shownTitle = titleText;
            ui.titleLabel->setText(utf8(titleText));
        }
        const float h1 = ui.titleLabel->getPixelSize().d_height;
        // The box's width first: the text is wrapped to the label inside it.
        if (ui.textBox->getWidth() != CEGUI::UDim(1, -10))
            ui.textBox->setWidth(CEGUI::UDim(1, -10));
        // Wrapping measures every character: only a new text or width wraps again.
        const float labelWidth = ui.textLabel->getPixelSize().d_width;
        if (ui.shownText != item->text || ui.wrappedWidth != labelWidth) {
            std::string wrapped = item->text;
            ui.wrappedLines = wrapTextToWidth(ui.textLabel, wrapped, labelWidth);
            // The colour tag is added after wrapping, because the wrapper would measure its
            // characters as text.
            ui.textLabel->setText(utf8("[colour='FF000000']" + wrapped));
            ui.shownText = item->text;
            ui.wrappedWidth = labelWidth;
        }
        const int lines = ui.wrappedLines;
        const CEGUI::Font* font = ui.textLabel->getFont();
        const float lineHeight = font ? font->getFontHeight() : 16.0f;
        guideSize(ui.textBox, CEGUI::USize(CEGUI::UDim(1, -10), CEGUI::UDim(0, lineHeight * float(lines) * 1.25f + 8)));
        guidePlace(ui.textBox, CEGUI::UVector2(CEGUI::UDim(0, 5), CEGUI::UDim(0, y + h1)));
        const float h2 = ui.textBox->getPixelSize().d_height;
        y += h1 + h2 + 20;
    }
    if (slidWindow && slidWindow->getHeight() != CEGUI::UDim(0, y)) {
        slidWindow->setHeight(CEGUI::UDim(0, y));
        if (list)
            list->layoutChildren();
    }
    for (const Item& item : fadingItems) {
        if (!item->ui)
            continue;
        // Halfway through the fade elapsed is -kFadeTime / 2 and the opacity 0.5. Only the frame
        // fades; title and text box were hidden on closing.
        const float a = std::clamp(-item->elapsed / kFadeTime, 0.0f, 1.0f);
        if (a != 0) {
            if (item->ui->frame)
                guideAlpha(item->ui->frame, a);
            continue;
        }
        for (CEGUI::Window* w : {item->ui->frame, item->ui->titleLabel, item->ui->textBox})
            if (w)
                w->setVisible(false);
        pool.push_back(item->ui);
        // An empty ui marks the item as finished for the erase below. An item closed before its
        // first layout has none and is removed in the same way.
        item->ui.reset();
    }
    std::erase_if(fadingItems, [](const Item& item) { return !item->ui; });
}

void GUI_TutorialManager::update(double seconds)
{
    // Fading has to be tested as well, since dirty may already be false while a closed hint still
    // needs frames to disappear.
    if (!dirty && fadingItems.empty())
        return;
    // A long pause between frames counts as 0.1 seconds at most, so animations and timed hints do
    // not jump to their end.
    const float dt = std::min(float(seconds), 0.1f);
    releaseFollowUps(false, true);
    bool moving = false;
    for (const Item& item : shownItems) {
        if (!item->targets.empty())
            item->overlay = overlayFor(item->targets.front());
        if (item->overlay && item->targets.front()) {
            const CEGUI::Rectf o = guidePixelRect(item->overlay);
            // The box grows to enclose all targets, measured against the overlay of the first.
            // With 4 pixels of margin, a target from x 100 to 200 is framed from 96 to 204; one
            // starting at x 2 is clamped to 0.
            CEGUI::Rectf box = guidePixelRect(item->targets.front());
            for (CEGUI::Window* t : item->targets)
                if (t) {
                    const CEGUI::Rectf r = guidePixelRect(t);
                    box.d_min.d_x = std::min(box.d_min.d_x, r.d_min.d_x);
                    box.d_min.d_y = std::min(box.d_min.d_y, r.d_min.d_y);
                    box.d_max.d_x = std::max(box.d_max.d_x, r.d_max.d_x);
                    box.d_max.d_y = std::max(box.d_max.d_y, r.d_max.d_y);
                }
            // In the overlay's own pixels: left, bottom, right, top.
            const float ow = o.getWidth(), oh = o.getHeight();
            const std::array<float, 4> overlaySides{0, oh, ow, 0};
            const std::array<float, 4> target{
                std::clamp(box.d_min.d_x - o.d_min.d_x - 4, 0.0f, ow), std::clamp(box.d_max.d_y - o.d_min.d_y + 4, 0.0f, oh),
                std::clamp(box.d_max.d_x - o.d_min.d_x + 4, 0.0f, ow), std::clamp(box.d_min.d_y - o.d_min.d_y - 4, 0.0f, oh)};
            // The cube makes the frame start slowly and close in fast. At half of kFrameTime the
            // weight is 0.125, so in an overlay 1000 wide a left side bound for 200 is at 25 and a
            // right side bound for 400 is at 925.
            const float w = std::pow(std::min(item->elapsed / kFrameTime, 1.0f), 3.0f);
            bool differs = false;
            for (size_t i = 0; i < 4; ++i)
                differs = differs || std::abs(item->frame[i] - target[i]) > 0.5f;
            if (differs || w != 1.0f) {
                for (size_t i = 0; i < 4; ++i)
                    item->frame[i] = overlaySides[i] + (target[i] - overlaySides[i]) * w;
                moving = true;
            }
        }
        // A timed hint has to keep update running after its frame has come to rest, or its clock
        // would stop before it expires.
        if (item->duration != 0 && item->duration > item->elapsed)
            moving = true;
    }
    // The layout comes before the clocks advance, so a new hint is first drawn at elapsed 0 with
    // its frame around the whole overlay.
    layoutItems();
    for (const Item& item : shownItems)
        item->elapsed += dt;
    for (const Item& item : fadingItems)
        item->elapsed += dt;
    // closeItem appends released follow-ups to shownItems, so the loop walks a copy. The erase
    // below then removes the closed items by their negative clock, while the new ones stand at 0
    // and stay.
    const std::vector<Item> shown = shownItems;
    for (const Item& item : shown)
        if (item->duration != 0 && item->duration < item->elapsed)
            closeItem(item);
    std::erase_if(shownItems, [](const Item& item) { return item->elapsed < 0; });
    if (!moving)
        dirty = false;
}

// Hiding ends the guide and resets its marks; the closed hints still fade through update. Showing
// does not set active, so no hint appears until that is done separately.
void GUI_TutorialManager::setVisible(bool show)
{
    if (!show) {
        active = false;
        clearItems();
        resetStepMarks();
    } else if (videoLink && faqLink) {
        // Without a help site setting the links are disabled, not hidden. The address itself is
        // checked only when a link is opened.
        const bool linked = !getGlobalSettingValue(kHelpBaseKey).empty();
        videoLink->setEnabled(linked);
        faqLink->setEnabled(linked);
    }
    GUI_Base::setVisible(show);
}

// ---- links and Next ---------------------------------------------------------------------------------

std::string GUI_TutorialManager::helpLinkAddress(const std::string& base, bool video)
{
    std::string root = base;
    while (!root.empty() && root.back() == '/')
        root.pop_back();
    if (!os::isOpenableUrl(root))
        return {};
    // The query must stay the site's: nothing of the base may start one of its own.
    if (root.find_first_of("?#") != std::string::npos)
        return {};
    return video ? root + "/?" + percentEncode("video_22") + "/"
                 : root + "/?" + percentEncode("company") + "/" + percentEncode("85.html");
}

bool GUI_TutorialManager::openHelpLink(bool video)
{
    const std::string base = getGlobalSettingValue(kHelpBaseKey);
    if (base.empty()) {
        consolePrint(std::string("未设置帮助网站地址（设置项 ") + kHelpBaseKey + "），无法打开链接", kConsoleHint);
        return false;
    }
    const std::string address = helpLinkAddress(base, video);
    if (address.empty()) {
        consolePrint("帮助网站地址无效，只能打开 http 或 https 地址：" + base, kConsoleError);
        return false;
    }
    // A callback set in openUrl takes the place of the system's own opening, and its result is
    // passed on.
    return openUrl ? openUrl(address) : os::openUrl(address);
}

bool GUI_TutorialManager::onNextClicked(const CEGUI::EventArgs&)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    // Releases only the follow-ups that wait for Next. Those queued behind them have a new parent
    // now and need their own click or delay; the next update draws the released ones.
    releaseFollowUps(true, false);
    return true;
}

bool GUI_TutorialManager::onLinkActivated(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    const CEGUI::Window* sender = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    openHelpLink(sender == videoLink);
    return true;
}

bool GUI_TutorialManager::onLinkEntered(const CEGUI::EventArgs& args)
{
    // Full opacity under the mouse and 0.8 after it leaves mark the link as clickable.
    static_cast<const CEGUI::WindowEventArgs&>(args).window->setAlpha(1.0f);
    return true;
}

bool GUI_TutorialManager::onLinkLeft(const CEGUI::EventArgs& args)
{
    static_cast<const CEGUI::WindowEventArgs&>(args).window->setAlpha(0.8f);
    return true;
}

}  // namespace zel
