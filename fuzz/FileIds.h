// What the record fuzz targets share for their save -> load -> save oracle: a loaded object writes
// fresh running ids, so before comparing two saves every object of the record takes back the id it
// was read with: the object, its children, and the reference drawing attached to any of them
// together with the drawing's entities, text groups and the texts in them (each written with its
// own id), and the anchor plates at the ends of the bars of a bar group.
#pragma once

#include "model/BaseObject.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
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
            if (item) {
                item->runtimeId = item->fileId;
                for (const auto& text : item->snapshot())
                    if (text)
                        text->runtimeId = text->fileId;
            }
}

void takeBarPlateFileIds(const zel::RebarBatch& group)
{
    for (const auto& bar : group.copyRebarList(true)) {
        for (const auto* plate : {&bar->startPlate, &bar->endPlate})
            if (*plate)
                (*plate)->runtimeId = (*plate)->fileId;
        for (const auto& plate : bar->extraPlates)
            if (plate)
                plate->runtimeId = plate->fileId;
    }
}

// The object, its drawing and, depth first, every child with theirs.
void takeObjectFileIds(zel::BaseObject& object)
{
    object.runtimeId = object.fileId;
    if (object.referenceGraph)
        takeDrawingFileIds(*object.referenceGraph);
    if (const auto* group = dynamic_cast<const zel::RebarBatch*>(&object))
        takeBarPlateFileIds(*group);
    for (const auto& c : object.getChildren())
        takeObjectFileIds(*c);
}

}  // namespace
