/*
 * Keeps the state of an overlay text: it changes, copies, saves and loads the text and its style,
 * and starts the rebuilds that follow. The setters mark the element dirty, and a live owning batch
 * with it; the update methods work only while their flag is set. UTF-8 input passes the accepted
 * characters before setText, which itself filters nothing. Saving and loading share one field
 * order, with the text record ahead of the base class record.
 */
#include "render/TextElement.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "render/RenderManager.h"
#include "render/overlay/DropList.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/OverlayElementHost.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/ManualObject.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

namespace zel {

TextElement::TextElement(bool ownsSceneObjectsArg) : GUIElement(ownsSceneObjectsArg)
{
    font = overlayDefaultFont();
    markDirty(false);
    if (ownNode) {
        // The cursor object exists only alongside an own node, so the methods here test the
        // pointer before using it.
        cursorObject = ownNode->getCreator()->createManualObject(VORN::SCENE_STATIC);
        cursorObject->setRenderQueueGroup(kRenderQueueGroup);
        cursorObject->setVisibilityFlags(1);
        cursorObject->setVisible(false);
        ownNode->attachObject(cursorObject);
    }
    elementKind = 1;
}

TextElement::~TextElement()
{
    // An open drop list belongs to its opener: it is hidden and forgets the pick handler.
    if (optionList) {
        GUIManager* manager = GUIManager::getSingletonPtr();
        // The stored pointer is only compared at first. If the manager is gone or now holds
        // another list, it is dropped without being followed.
        if (manager && manager->dropList.get() == optionList) {
            optionList->removeAllHandlers();
            optionList->setVisible(false);
        }
        optionList = nullptr;
    }
    if (cursorObject && ownNode) {
        // Detaching comes first, so the node never lists a destroyed object.
        ownNode->detachObject(cursorObject);
        ownNode->getCreator()->destroyManualObject(cursorObject);
        cursorObject = nullptr;
    }
}

// --- text ---------------------------------------------------------------------------------------------

void TextElement::setTextUtf8(const char* utf8) { setText(filterAllowed(VORN::UTFString(utf8 ? utf8 : ""))); }

void TextElement::setText(const VORN::UTFString& value)
{
    // An equal text causes no rebuild and no event. It also ends the recursion when a handler of
    // the event sets the same text again.
    if (text == value)
        return;
    markDirty(false);
    text = value;
    markDirty(false);
    if (editing)
        textChanged = true;
    // Fired last, so handlers see the new text and the textChanged flag.
    fireEvent(kEventTextChanged);
}

void TextElement::setAllowedChars(const VORN::UTFString& value)
{
    // Stored before filtering, because filterAllowed reads the member.
    allowedChars = value;
    const VORN::UTFString filtered = filterAllowed(text);
    if (!(filtered == text))
        setText(filtered);
}

VORN::UTFString TextElement::filterAllowed(const VORN::UTFString& value) const
{
    // Order and repeats are kept: with "0123456789." accepted, "1a2.5" becomes "12.5". The test
    // runs per UTF-16 unit and covers markup too, so brackets survive only if they are accepted.
    if (allowedChars.empty())
        return value;
    const std::u16string& accepted = allowedChars.asWStr();
    std::u16string kept;
    for (char16_t c : value.asWStr())
        if (accepted.find(c) != std::u16string::npos)
            kept.push_back(c);
    return VORN::UTFString(std::move(kept));
}

void TextElement::setFontSize(float value)
{
    markDirty(false);
    fontSize = value;
}

void TextElement::setLineAlign(int32_t value) { assign(lineAlign, value); }

// --- element operations -----------------------------------------------------------------------------

void TextElement::markDirty(bool recursive)
{
    // The owning batch lays out and rebuilds its meshes when any of its elements changed.
    if (const std::shared_ptr<TextBatch> owner = batch.lock())
        owner->markDirty();
    GUIElement::markDirty(recursive);
}

void TextElement::updateLayout()
{
    if (!layoutDirty)
        return;
    // buildGlyphs does nothing on a clean layout, so the flag must still be set at this point.
    buildGlyphs();
    updateTransform();
}

void TextElement::updateGeometry()
{
    if (!geometryDirty)
        return;
    buildOwnGlyphMesh();
    buildOwnCursorMesh();
    buildFrameMesh();
    requestRedraw();
    // Cleared after the builds, so an exception in one of them leaves the work pending for the
    // next call.
    geometryDirty = false;
}

void TextElement::setAlignment(int32_t h, int32_t v)
{
    // Without this mark buildGlyphs would skip a clean layout. The lines are laid out before the
    // base class receives the new alignment.
    markDirty(false);
    buildGlyphs();
    GUIElement::setAlignment(h, v);
}

void TextElement::setVisible(bool value)
{
    GUIElement::setVisible(value);
    if (cursorObject)
        cursorObject->setVisible(visible && editing);
}

void TextElement::setVisibilityFlags(uint32_t mask)
{
    GUIElement::setVisibilityFlags(mask);
    if (cursorObject)
        cursorObject->setVisibilityFlags(mask);
}

void TextElement::copyFrom(const TextElement& other)
{
    // The fields are assigned directly, so no text-changed event fires and the text is not
    // filtered again.
    markDirty(false);
    visible = other.visible;
    spaceMode = other.spaceMode;
    elementKind = other.elementKind;
    position = other.position;
    scale = other.scale;
    orientation = other.orientation;
    frameWidth = other.frameWidth;
    contentMargin = other.contentMargin;
    framed = other.framed;
    showBackground = other.showBackground;
    editing = other.editing;
    highlighted = other.highlighted;
    enabled = other.enabled;
    hAlign = other.hAlign;
    vAlign = other.vAlign;
    mirrorX = other.mirrorX;
    mirrorY = other.mirrorY;
    requestedSize = other.requestedSize;
    // A relative font size is multiplied by the current height, so the copy needs this to get the
    // same line height: 0.5 times 40 gives 20.
    currentSize = other.currentSize;
    bounds = other.bounds;
    frameColour = other.frameColour;
    backgroundColour = other.backgroundColour;
    textColour = other.textColour;
    opacity = other.opacity;
    effectiveOpacity = other.effectiveOpacity;
    keepAspect = other.keepAspect;
    fixedAspect = other.fixedAspect;
    visibilityMask = other.visibilityMask;
    auxValue = other.auxValue;
    text = other.text;
    allowedChars = other.allowedChars;
    savedText = other.savedText;
    fontSize = other.fontSize;
    fontSizeRelative = other.fontSizeRelative;
    charWidth = other.charWidth;
    cursorColour = other.cursorColour;
    selectionColour = other.selectionColour;
    font = other.font;
    fontIndex = other.fontIndex;
    allowOverflow = other.allowOverflow;
    wordWrap = other.wordWrap;
    lineAlign = other.lineAlign;
    markDirty(false);
}

// --- record -------------------------------------------------------------------------------------------

void TextElement::save(ArchiveWriter& writer) const
{
    // The order is the file format and must match load. No version is passed in, so every field is
    // written.
    writer.writeString(text.asUTF8());
    writer.writeString(allowedChars.asUTF8());
    writer.writeFloat(fontSize);
    writer.writeBool(fontSizeRelative);
    writeColour(writer, cursorColour);
    writeColour(writer, selectionColour);
    writer.writeInt(lineAlign);
    writer.writeFloat(charWidth);
    writer.writeBool(wordWrap);
    GUIElement::save(writer);
}

void TextElement::load(Loader& loader, int32_t fileVersion)
{
    markDirty(false);
    loader.readUtfString(text);
    loader.readUtfString(allowedChars);
    loader.readFloatOrThrow(fontSize);
    loader.readBoolOrThrow(fontSizeRelative);
    readColour(loader, cursorColour);
    readColour(loader, selectionColour);
    loader.readIntOrThrow(lineAlign);
    // Before version 186 no width is stored and charWidth keeps its present value. Up to 342 a
    // stored 1.8 becomes 1; from 343 the value is used as read.
    if (fileVersion >= 186) {
        loader.readFloatOrThrow(charWidth);
        // Older files kept the digit widening inside the width.
        if (fileVersion <= 342)
            charWidth /= 1.8f;
    }
    // Version 343 has the newer width but no wrap flag, so wordWrap stays as it was, true on a new
    // element.
    if (fileVersion >= 344)
        loader.readBoolOrThrow(wordWrap);
    GUIElement::load(loader, fileVersion);
}

// Editing (cursor, selection, keys, clipboard, drop list): overlay/TextEditing.cpp.

}  // namespace zel
