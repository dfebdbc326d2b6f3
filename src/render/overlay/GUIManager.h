// The in-scene overlay's hub: fonts and the overlay datablocks, the standalone elements and the
// text batches, the shared drop list, the per-frame update (layout, glyph rendering, meshes, in
// that order) and the routing of keys, typed characters and clipboard commands to the element
// being edited. Application thread only; the lists are copied under batchMutex and the copies
// walked, so handlers and element operations may add or remove elements and batches meanwhile.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/overlay/OverlayElementHost.h"
#include "render/overlay/OverlayEvents.h"
#include "vorn/core/LightweightMutex.h"
#include "vorn/core/Singleton.h"

struct SDL_KeyboardEvent;

namespace VORN {
class SceneManager;
class SceneNode;
}  // namespace VORN

namespace zel {

class Font;
class GUIElement;
class HlmsDRDatablock;
class TextBatch;
class TextElement;
class TextListItem;

class GUIManager : public EventMaintainer, public VORN::Singleton<GUIManager>, public OverlayElementHost {
public:
    static constexpr int kDefaultFontSize = 32;

    GUIManager();
    ~GUIManager() override;

    // Default font, overlay root node and the hidden drop list; once the scene exists.
    void init(VORN::SceneManager* sceneManager);
    // Gives back the root node, deletes the fonts and lets go of the drop list, the elements and
    // the batches (the render window is going away).
    void shutdown();
    // One frame: layouts, then the fonts' glyph rendering, then meshes.
    void update();

    // ---- elements and batches ----------------------------------------------------------------
    std::shared_ptr<TextBatch> createBatch();
    // Listed once; a batch already listed is not added again.
    void registerBatch(const std::shared_ptr<TextBatch>& batch);
    // Removes the first entry holding the batch; nothing when it is not listed.
    void unregisterBatch(const TextBatch* batch);
    // Standalone elements (with scene objects of their own); their owners add and remove them.
    void addElement(const std::shared_ptr<GUIElement>& element);
    void removeElement(const GUIElement* element);
    std::vector<std::shared_ptr<GUIElement>> elementSnapshot() const;
    std::vector<std::shared_ptr<TextBatch>> batchSnapshot() const;

    // ---- fonts and datablocks ----------------------------------------------------------------
    // The font of the file at the overlay size, opened on first request and kept; null when the
    // file cannot be opened as a font (nothing is reported).
    Font* createFont(const std::string& fileName, int size = kDefaultFontSize, int face = 0);
    void destroyFonts();
    Font* getDefaultFont() const { return defaultFont; }
    // Frame strips and background panels (0 screen, 1 world); cursor and selection rectangles.
    // Made on first use; null without the drawing-style material system.
    HlmsDRDatablock* getFrameDatablock(int spaceMode);
    HlmsDRDatablock* getCartDatablock(int spaceMode);

    // Viewport height / width; screen elements that keep the aspect relayout.
    virtual void onViewportResized(float width, float height);

    // ---- what the elements ask of their host ---------------------------------------------------
    VORN::SceneManager* overlaySceneManager() override { return sceneManager; }
    VORN::SceneNode* overlayRootNode() override { return rootNode; }
    float overlayAspectRatio() const override { return aspectRatio; }
    Font* overlayDefaultFont() override { return defaultFont; }
    HlmsDRDatablock* overlayFrameDatablock(int spaceMode) override { return getFrameDatablock(spaceMode); }
    HlmsDRDatablock* overlayCursorDatablock(int spaceMode) override { return getCartDatablock(spaceMode); }

    // ---- input routing (true when an element took the input) ----------------------------------
    bool isEditing() const;
    bool injectKeyUp(const SDL_KeyboardEvent& key);
    // One UTF-16 unit; a high surrogate is held until its low half arrives.
    bool injectChar(char16_t unit);
    bool copy();
    bool cut();
    bool paste();

    VORN::SceneManager* sceneManager = nullptr;
    VORN::SceneNode* rootNode = nullptr;
    std::shared_ptr<TextListItem> dropList;
    Font* defaultFont = nullptr;
    float aspectRatio = 1.0f;
    bool listHoverEnabled = true;

private:
    // Visits the standalone elements, then the elements of the batches (visible ones only when
    // onlyVisibleBatches), each list copied first; stops when visit returns true. With
    // firstPerBatch only the first visible editing element of each batch is offered.
    template <typename Visit>
    bool walkEditing(bool onlyVisibleBatches, bool firstPerBatch, Visit visit) const;
    HlmsDRDatablock* overlayDatablock(int which, int spaceMode);

    std::vector<std::shared_ptr<GUIElement>> elements;
    std::vector<std::shared_ptr<TextBatch>> batches;
    std::map<int, std::map<std::string, std::unique_ptr<Font>>> fontRegistry;
    HlmsDRDatablock* frameDatablocks[2] = {nullptr, nullptr};
    HlmsDRDatablock* cursorDatablocks[2] = {nullptr, nullptr};
    char16_t pendingHighSurrogate = 0;
    mutable VORN::LightweightMutex batchMutex;
};

}  // namespace zel
