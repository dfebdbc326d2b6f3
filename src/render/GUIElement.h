// Base of every overlay element drawn as geometry in the 3D scene (member labels, dimension
// texts, edit fields, the drop list), independent of the dialogs: placement, alignment, content
// rectangle, frame and background panel, colours, opacity, visibility, dirty flags and a
// parent/child relation. A standalone element owns a scene node with two manual objects (content
// and frame); an element of a text batch owns none and is drawn by the batch.
//
// Element space: x right, y up, z towards the viewer, the anchor at the origin. World elements
// (space mode 1) measure in metres; screen elements (space mode 0) in viewport heights.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "render/LoadableIDObject.h"
#include "render/overlay/OverlayEvents.h"
#include "vorn/core/ColourValue.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Ray.h"
#include "vorn/core/Texture.h"
#include "vorn/core/Vector3.h"

struct SDL_KeyboardEvent;

namespace VORN {
class ManualObject;
class Matrix4;
class SceneNode;
}  // namespace VORN

namespace zel {

class ArchiveWriter;
class HlmsDRDatablock;
class Loader;

// One coloured rectangle of the frame mesh, in element space.
struct FrameRect {
    float left = 0, top = 0, right = 0, bottom = 0;
    VORN::ColourValue colour = VORN::ColourValue::White;
};

class GUIElement : public EventSponor, public LoadableIDObject, public std::enable_shared_from_this<GUIElement> {
public:
    static constexpr uint8_t kRenderQueueGroup = 6;
    // Two vectors closer than this on every axis count as the same position.
    static constexpr float kPositionTolerance = 0.001f;

    // With ownsSceneObjects: two manual objects (content, frame; the frame hidden) on a node
    // from the scene's node pool. Without a scene the element stays without objects.
    explicit GUIElement(bool ownsSceneObjects = false);
    ~GUIElement() override;
    GUIElement(const GUIElement&) = delete;
    GUIElement& operator=(const GUIElement&) = delete;

    // --- overridable operations (the base behaviour is the default of every element) ---------
    virtual void setTextUtf8(const char* utf8);
    // Elements showing a picture take it here; the base lets go of it.
    virtual void setTexture(VORN::TexturePtr texture);
    // Layout and transform; called once per frame by the GUI manager before the meshes.
    virtual void updateLayout();
    // Meshes of the element's own objects.
    virtual void updateGeometry();
    virtual void setHighlighted(bool on);
    virtual void onPointerPressed(const VORN::Ray& worldRay);
    virtual void onPointerDragged(const VORN::Ray& worldRay);
    virtual void setEditing(bool on, bool cancel);
    virtual bool keyPressed(const SDL_KeyboardEvent& event);
    virtual bool copySelection();
    virtual bool cutSelection();
    virtual bool paste();
    // Sets both dirty flags; recursive also marks every child.
    virtual void markDirty(bool recursive);
    virtual void setVisible(bool value);
    virtual void setVisibilityFlags(uint32_t mask);
    // Changes the alignment without moving the content: the anchor moves by the laid-out
    // bounds. Nothing at all (not even stored) while the element was never laid out.
    virtual void setAlignment(int32_t h, int32_t v);

    // --- setters: each marks the element dirty and stores the value only when it differs -----
    void setFrameWidth(float value);
    void setContentMargin(float value);
    void setFrameColour(const VORN::ColourValue& value);
    void setBackgroundColour(const VORN::ColourValue& value);
    void setTextColour(const VORN::ColourValue& value);
    void setSpaceMode(int32_t value);
    // Neither moves the anchor (unlike setAlignment).
    void setHAlign(int32_t value);
    void setVAlign(int32_t value);
    // Positions within kPositionTolerance count as equal.
    void setPosition(const VORN::Vector3& value);
    void setOrientation(const VORN::Quaternion& value);
    // The frame object is shown while framed or showBackground is set.
    void setFramed(bool value);
    void setShowBackground(bool value);
    void setEnabled(bool value);
    void setMirror(bool x, bool y);
    void setKeepAspect(bool value);
    void setFixedAspect(float value);
    // Marks the element and its children dirty; an element without parent also takes the
    // size as its current size.
    void setSize(float width, float height);
    // Own opacity; the effective opacity (times the parent's) follows for this element and its
    // children.
    void setOpacity(float value);
    void setEffectiveOpacity(float value);
    void setParentNode(VORN::SceneNode* node) { parentNode = node; }

    // Children are not owned; a child has at most one parent.
    void addChild(GUIElement* child);
    void removeChild(GUIElement* child);

    // Scale from the space mode and aspect, then the own node's transform; asks for a redraw.
    void updateTransform();
    // Frame strips (when framed) then the background panel (when showBackground or editing).
    std::vector<FrameRect> collectFrameRects() const;
    void buildFrameMesh();
    // The element's world matrix: own node, else parent node times the element's own
    // transform, else the element's own transform.
    VORN::Matrix4 worldMatrix() const;
    VORN::Ray toLocalRay(const VORN::Ray& worldRay) const;
    // World elements only, enabled and visible: (hit, distance along the ray) against the
    // content rectangle, both faces; the hit point in element space. (false, -1) otherwise.
    std::pair<bool, float> rayHit(const VORN::Ray& worldRay, VORN::Vector3& localHit) const;

    // Element record; the reader raises LoaderError ("Loader error") on any short read.
    void save(ArchiveWriter& writer) const;
    void load(Loader& loader, int32_t fileVersion);

    // Content rectangle helpers (left, bottom, right, top).
    bool hasContent() const { return bounds[0] != 0 || bounds[1] != 0 || bounds[2] != 0 || bounds[3] != 0; }
    float contentWidth() const { return bounds[2] - bounds[0]; }
    float contentHeight() const { return bounds[3] - bounds[1]; }

    // --- fields ---------------------------------------------------------------------------------
    bool ownsSceneObjects = false;
    // The object whose value the element shows and that takes drags of it (a dimension item);
    // null for plain labels. Set and cleared by that object.
    EventSponor* valueSource = nullptr;
    bool visible = true;
    bool geometryDirty = true;
    bool layoutDirty = true;
    int32_t spaceMode = 0;  // 0 screen, 1 world
    uint32_t elementKind = 0;  // 1 for text elements
    VORN::ManualObject* contentObject = nullptr;
    VORN::ManualObject* frameObject = nullptr;
    VORN::SceneNode* ownNode = nullptr;
    VORN::SceneNode* parentNode = nullptr;
    VORN::Vector3 position = VORN::Vector3::ZERO;
    VORN::Vector3 scale = VORN::Vector3::UNIT_SCALE;
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    GUIElement* parentElement = nullptr;
    std::vector<GUIElement*> children;
    float frameWidth = 0.1f;
    float contentMargin = 0.1f;
    bool framed = false;
    bool showBackground = false;
    bool editing = false;
    bool highlighted = false;
    bool enabled = true;
    int32_t hAlign = 0;  // anchor at the left (0), centre (1) or right (2) of the content
    int32_t vAlign = 0;  // anchor at the top (0), centre (1) or bottom (2) of the content
    bool mirrorX = false, mirrorY = false;
    std::array<float, 2> requestedSize{1, 1};
    std::array<float, 2> currentSize{1, 1};
    std::array<float, 4> bounds{0, 0, 0, 0};  // left, bottom, right, top
    VORN::ColourValue frameColour = VORN::ColourValue::White;
    VORN::ColourValue backgroundColour = VORN::ColourValue::White;
    VORN::ColourValue textColour = VORN::ColourValue::White;
    float opacity = 1.0f;
    float effectiveOpacity = 1.0f;
    bool keepAspect = true;
    float fixedAspect = 1.0f;
    uint32_t visibilityMask = 0xFFFFFFFFu;
    int32_t auxValue = 1000;  // kept for the owner; copied, saved and loaded only
    int32_t frameRectCount = 0;

protected:
    template <typename T>
    void assign(T& field, const T& value)
    {
        if (field == value)
            return;
        markDirty(false);
        field = value;
    }
    void showFrameObject();
    // Fills a manual object with coloured quads (section 0, reused in place when the count is
    // unchanged) and gives it the datablock; an empty list clears it.
    void writeColouredQuads(VORN::ManualObject* object, const std::vector<FrameRect>& rects, int32_t& lastCount,
                            HlmsDRDatablock* datablock);
    // Tells the node's scene that the static bounds changed; screen elements are never culled.
    void finishOwnMesh(VORN::ManualObject* object);
    // A colour in element records: r, g, b, a as four floats.
    static void writeColour(ArchiveWriter& writer, const VORN::ColourValue& colour);
    static void readColour(Loader& loader, VORN::ColourValue& colour);
};

}  // namespace zel
