/*
 * Keeps the overlay's fonts, standalone elements and text batches, and drives them once per frame
 * and on input. init() sets up what needs a scene and shutdown() lets go of it again. In between,
 * update() lays everything out, runs the fonts and builds meshes, leaving batches that are hidden
 * or not yet laid out for a later frame. The element and batch lists are guarded by batchMutex,
 * held just long enough to edit or copy a list. Input reaches standalone elements before batches
 * and stops at the first taker.
 */
#include "render/overlay/GUIManager.h"

#include <SDL2/SDL_events.h>

#include <algorithm>
#include <mutex>

#include "render/HlmsDR.h"
#include "render/RenderManager.h"
#include "render/SceneNodePool.h"
#include "render/TextElement.h"
#include "render/overlay/DropList.h"
#include "render/overlay/Font.h"
#include "render/overlay/OverlayFontSetting.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"
#include "vorn/gl/HlmsCommon.h"


namespace zel {

GUIManager::GUIManager() { setOverlayElementHost(this); }

GUIManager::~GUIManager()
{
    shutdown();
    fontRegistry.clear();
    // Another host may have been set since the constructor ran, and that one must stay registered.
    if (overlayElementHost() == this)
        setOverlayElementHost(nullptr);
}

// Can be called again: the root node and the drop list are made only when absent, and an unchanged
// font choice is answered from the registry. With a null scene rootNode stays as it was.
void GUIManager::init(VORN::SceneManager* scene)
{
    sceneManager = scene;
    const OverlayFontChoice choice = overlayFontChoice();
    defaultFont = createFont(choice.file, kDefaultFontSize, choice.face);
    if (!rootNode && scene)
        if ((rootNode = acquireSceneNode()))
            scene->getRootSceneNode(VORN::SCENE_STATIC)->addChild(rootNode);
    if (!dropList) {
        dropList = std::make_shared<TextListItem>();
        // A plain, non-owning link: the list must be gone or linked elsewhere before this manager
        // is destroyed, which is why shutdown() drops it.
        dropList->setMaintainer(static_cast<EventMaintainer*>(this));
        dropList->setVisible(false);
    }
}

void GUIManager::shutdown()
{
    if (rootNode) {
        releaseSceneNode(rootNode);
        rootNode = nullptr;
    }
    std::vector<std::shared_ptr<GUIElement>> oldElements;
    std::vector<std::shared_ptr<TextBatch>> oldBatches;
    {
        std::lock_guard lock(batchMutex);
        oldElements.swap(elements);
        oldBatches.swap(batches);
    }
    // Released outside the lock: a batch's destructor unregisters itself.
    dropList.reset();
    oldElements.clear();
    oldBatches.clear();
    destroyFonts();
    // The datablocks are only forgotten here, not destroyed; the next request looks them up by
    // name again.
    frameDatablocks[0] = frameDatablocks[1] = nullptr;
    cursorDatablocks[0] = cursorDatablocks[1] = nullptr;
}

// ---- frame ---------------------------------------------------------------------------------------

void GUIManager::update()
{
    // Handlers called from here may add or remove elements and batches: the lists are walked as
    // copies, and the shared pointers keep every visited entry alive.
    const std::vector<std::shared_ptr<GUIElement>> elementCopy = elementSnapshot();
    const std::vector<std::shared_ptr<TextBatch>> batchCopy = batchSnapshot();
    const std::shared_ptr<TextListItem> list = dropList;

    for (const auto& e : elementCopy)
        e->updateLayout();
    for (const auto& b : batchCopy)
        b->rebuildDirty();
    if (list)
        list->updateLayout();

    // Fonts run between the two passes, so that glyphs the layouts above ask for are rendered
    // before meshes are built from them.
    for (auto& [size, byName] : fontRegistry)
        for (auto& [name, font] : byName)
            font->update();

    for (const auto& e : elementCopy)
        e->updateGeometry();
    for (const auto& b : batchCopy) {
        // A batch skipped here keeps meshDirty set, so its mesh is built in the first frame that
        // finds it visible and laid out.
        if (!b->meshDirty || !b->visible || b->layoutDirty)
            continue;
        // Cleared before building, so that a change marked during the build survives and brings
        // another build next frame.
        b->meshDirty = false;
        b->createRenderables();
        b->buildGlyphMesh();
        b->buildCursorRects();
        b->buildFrames();
        requestRedraw();
    }
    if (list)
        list->updateGeometry();
}

// ---- lists ---------------------------------------------------------------------------------------

std::shared_ptr<TextBatch> GUIManager::createBatch()
{
    std::shared_ptr<TextBatch> batch = TextBatch::create();
    std::lock_guard lock(batchMutex);
    batches.push_back(batch);
    return batch;
}

void GUIManager::registerBatch(const std::shared_ptr<TextBatch>& batch)
{
    if (!batch)
        return;
    std::lock_guard lock(batchMutex);
    if (std::none_of(batches.begin(), batches.end(), [&](const auto& b) { return b == batch; }))
        batches.push_back(batch);
}

void GUIManager::unregisterBatch(const TextBatch* batch)
{
    // Declared ahead of the lock because locals are destroyed in reverse order: the mutex is
    // released first, then this reference.
    std::shared_ptr<TextBatch> gone;
    std::lock_guard lock(batchMutex);
    const auto it = std::find_if(batches.begin(), batches.end(), [&](const auto& b) { return b.get() == batch; });
    if (it == batches.end())
        return;
    // The batch may be destroyed by this very release: that happens after the lock is gone.
    gone = std::move(*it);
    batches.erase(it);
}

void GUIManager::addElement(const std::shared_ptr<GUIElement>& element)
{
    if (!element)
        return;
    std::lock_guard lock(batchMutex);
    if (std::none_of(elements.begin(), elements.end(), [&](const auto& e) { return e == element; }))
        elements.push_back(element);
}

void GUIManager::removeElement(const GUIElement* element)
{
    std::shared_ptr<GUIElement> gone;
    std::lock_guard lock(batchMutex);
    const auto it = std::find_if(elements.begin(), elements.end(), [&](const auto& e) { return e.get() == element; });
    if (it == elements.end())
        return;
    gone = std::move(*it);
    elements.erase(it);
}

std::vector<std::shared_ptr<GUIElement>> GUIManager::elementSnapshot() const
{
    std::lock_guard lock(batchMutex);
    return elements;
}

std::vector<std::shared_ptr<TextBatch>> GUIManager::batchSnapshot() const
{
    std::lock_guard lock(batchMutex);
    return batches;
}

// ---- fonts and datablocks ------------------------------------------------------------------------

Font* GUIManager::createFont(const std::string& fileName, int size, int face)
{
    // The lookup creates an empty slot at once. If the font then fails to open, the slot must be
    // erased again, since update() dereferences every registered font without a null test. The
    // face is not part of the key.
    auto& slot = fontRegistry[size][fileName];
    // A font of the same file and size is kept and shared: a second one would render a second
    // atlas and be owned by nobody.
    if (slot)
        return slot.get();
    auto font = std::make_unique<Font>(fileName, size, face);
    if (font->name().empty()) {
        fontRegistry[size].erase(fileName);
        return nullptr;
    }
    slot = std::move(font);
    return slot.get();
}

void GUIManager::destroyFonts()
{
    for (auto& [size, byName] : fontRegistry)
        byName.clear();
    fontRegistry.clear();
    // This pointed into the registry just emptied, as does every pointer createFont() handed out
    // before.
    defaultFont = nullptr;
}

HlmsDRDatablock* GUIManager::overlayDatablock(int which, int spaceMode)
{
    if (spaceMode < 0 || spaceMode > 1)
        return nullptr;
    // The pair is the member array itself, so one successful lookup caches both space modes and a
    // later request for the other returns early.
    HlmsDRDatablock** pair = which == 0 ? frameDatablocks : cursorDatablocks;
    if (pair[spaceMode])
        return pair[spaceMode];
    const char* stem = which == 0 ? "DefaultGUIFRAME" : "DefaultGUICart";
    if (!findOrMakeOverlayDatablocks(stem, which == 0 ? 26 : 28, which == 0 ? 27 : 29, pair))
        return nullptr;
    return pair[spaceMode];
}

HlmsDRDatablock* GUIManager::getFrameDatablock(int spaceMode) { return overlayDatablock(0, spaceMode); }

HlmsDRDatablock* GUIManager::getCartDatablock(int spaceMode) { return overlayDatablock(1, spaceMode); }

void GUIManager::onViewportResized(float width, float height)
{
    if (width <= 0.0f || height <= 0.0f)
        return;
    // A 1920 by 1080 viewport gives 0.5625. Sizes of zero, which would spoil the division, leave
    // the last ratio in place.
    aspectRatio = height / width;
    for (const auto& e : elementSnapshot())
        if (e->keepAspect)
            e->markDirty(false);
    if (dropList && dropList->keepAspect)
        dropList->markDirty(false);
}

// ---- input ---------------------------------------------------------------------------------------

template <typename Visit>
bool GUIManager::walkEditing(bool onlyVisibleBatches, bool firstPerBatch, Visit visit) const
{
    // Standalone elements are offered whatever their state, so each visitor has to test visible
    // and editing itself; batch elements are filtered below.
    for (const auto& e : elementSnapshot())
        if (visit(*e))
            return true;
    for (const auto& b : batchSnapshot()) {
        if (onlyVisibleBatches && !b->visible)
            continue;
        for (const auto& e : b->snapshot()) {
            if (!e->visible || !e->editing)
                continue;
            if (visit(static_cast<GUIElement&>(*e)))
                return true;
            // Ends this batch only: when its first editing element refuses, the walk still goes on
            // to the next batch.
            if (firstPerBatch)
                break;
        }
    }
    return false;
}

bool GUIManager::isEditing() const
{
    return walkEditing(true, false, [](GUIElement& e) { return e.visible && e.editing; });
}

bool GUIManager::injectKeyUp(const SDL_KeyboardEvent& key)
{
    // The key handler is the last term, so an editing element that refuses the key passes it on to
    // the next one.
    return walkEditing(true, false, [&](GUIElement& e) { return e.visible && e.editing && e.keyPressed(key); });
}

bool GUIManager::injectChar(char16_t unit)
{
    // Characters outside the basic plane come as two units; the pair goes in as one text.
    std::u16string text;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        // U+1F600 arrives as 0xD83D and then 0xDE00: the first is held here and reported as taken,
        // the second completes the text. Another high half replaces the one held.
        pendingHighSurrogate = unit;
        return true;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (!pendingHighSurrogate)
            return false;
        text = {pendingHighSurrogate, unit};
    } else {
        text = {unit};
    }
    // Also reached by an ordinary unit, so a high half whose partner never came is dropped instead
    // of joining a later low half.
    pendingHighSurrogate = 0;
    const VORN::UTFString value(text);
    // Standalone text elements take typed text even while hidden.
    for (const auto& e : elementSnapshot())
        if (e->elementKind == 1 && e->editing) {
            // The cast relies on the kind test above; other kinds are passed over.
            static_cast<TextElement&>(*e).insertText(value);
            return true;
        }
    for (const auto& b : batchSnapshot())
        for (const auto& e : b->snapshot())
            if (e->visible && e->editing) {
                e->insertText(value);
                return true;
            }
    return false;
}

bool GUIManager::copy()
{
    return walkEditing(true, true, [](GUIElement& e) { return e.visible && e.editing && e.copySelection(); });
}

bool GUIManager::cut()
{
    return walkEditing(true, true, [](GUIElement& e) { return e.visible && e.editing && e.cutSelection(); });
}

bool GUIManager::paste()
{
    return walkEditing(true, true, [](GUIElement& e) { return e.visible && e.editing && e.paste(); });
}

}  // namespace zel
