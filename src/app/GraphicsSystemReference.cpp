// Reference drawings read into floors, and the copies a verification run keeps.
#include <filesystem>
#include <system_error>

#include "app/GraphicsSystem.h"
#include "dxf/DXF_IO.h"
#include "floor/FloorLayer.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "recognition/StrReferenceGraph.h"
#include "render/overlay/TextBatch.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "vorn/core/Camera.h"

namespace zel {

bool GraphicsSystem::importReferenceDrawing(bool layerFromInsert, FloorLayer& floor, const std::string* path)
{
    if (!floor.mainReferenceDrawing)
        floor.mainReferenceDrawing = std::make_shared<StrReferenceGraph>();
    return importReferenceDrawing(layerFromInsert, *floor.mainReferenceDrawing, path);
}

bool GraphicsSystem::importProjectDrawing(size_t slot, bool layerFromInsert, const std::string* path)
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects || slot >= objects->referenceGraphs.size())
        return false;
    auto& drawing = objects->referenceGraphs[slot];
    if (!drawing)
        drawing = std::make_shared<StrReferenceGraph>();
    const bool read = importReferenceDrawing(layerFromInsert, *drawing, path);
    // The drawing is named after the file it was read from; its record keeps that file's path
    // (its name has no place there), and an open names it from the path again.
    if (read)
        drawing->sourcePath = drawing->name;
    // The import leaves the entities and text groups it did not cut on the layers they were
    // made on (1 and 14), which the layer manager's reference-drawing row does not switch.
    constexpr int32_t kReferenceDrawingLayer = 20;
    for (const auto& [name, items] : drawing->entityLayerMap)
        for (const auto& item : items)
            if (item && item->layerIndex != kReferenceDrawingLayer)
                item->setLayerIndex(kReferenceDrawingLayer);
    for (const auto& [name, groups] : drawing->textLayerMap)
        for (const auto& group : groups)
            if (group && group->layerIndex != kReferenceDrawingLayer)
                group->setLayerIndex(kReferenceDrawingLayer);
    return read;
}

bool GraphicsSystem::importReferenceDrawing(bool layerFromInsert, StrReferenceGraph& drawing, const std::string* path)
{
    DXF_IO document;
    const bool read = document.importDrawing(layerFromInsert, drawing, path);
    // A drawing read into the project is work the close question must not let go unasked.
    if (read)
        if (UndoStack* undo = UndoStack::getSingletonPtr())
            undo->markChanged();
    if (read && viewPackage && viewPackage->camera) {
        // Straight down on the drawing: the view direction -Z turned onto -Y.
        viewPackage->camera->setOrientation(
            VORN::Quaternion(VORN::Radian(-1.5707963267948966f), VORN::Vector3::UNIT_X));
        viewPackage->zoomToBox(drawing.boundingBox());
        zel::requestRedraw();
    }
    return read;
}

bool GraphicsSystem::saveVerifiedCopy()
{
    if (projectPath.empty())
        return false;
    const std::filesystem::path project(projectPath);
    const std::filesystem::path folder =
        (verificationFolder.empty() ? project.parent_path() : std::filesystem::path(verificationFolder)) /
        "autoverify_kvtx";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return writeProject((folder / project.filename()).string(), true, 1);
}

}  // namespace zel
