// What the record fuzz targets share for their save -> load -> save oracle: a loaded object writes
// fresh running ids, so before comparing two saves every object of the record takes back the id it
// was read with: the object, its children, and the reference drawing attached to any of them
// together with the drawing's entities and text groups (each written with its own id).
#pragma once

#include "model/BaseObject.h"
#include "recognition/StrReferenceGraph.h"
#include "render/overlay/TextBatch.h"

namespace {

void takeDrawingFileIds(zel::StrReferenceGraph& drawing)
{
    drawing.runtimeId = drawing.fileId;
    for (const auto& [layer, items] : drawing.entityLayerMap)
        for (const auto& item : items)
            if (item)
                item->runtimeId = item->fileId;
    for (const auto& [layer, items] : drawing.textLayerMap)
        for (const auto& item : items)
            if (item)
                item->runtimeId = item->fileId;
}

// The object, its drawing and, depth first, every child with theirs.
void takeObjectFileIds(zel::BaseObject& object)
{
    object.runtimeId = object.fileId;
    if (object.referenceGraph)
        takeDrawingFileIds(*object.referenceGraph);
    for (const auto& c : object.getChildren())
        takeObjectFileIds(*c);
}

}  // namespace
