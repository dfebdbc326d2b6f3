#include "command/CommandManager.h"

#include "geometry/Shape3D.h"

namespace zel {

void CommandManager::ensurePreviewObjects(int) {}
void CommandManager::showPreviewSegment(const VORN::Vector3&, const VORN::Vector3&, int, int) {}
void CommandManager::showPreviewQuad(const VORN::Vector3 (&)[4]) {}
void CommandManager::showPreviewPolyline(const std::vector<VORN::Vector3>&, int) {}
void CommandManager::showPreviewPointArray(const VORN::Vector3*, int, int) {}
void CommandManager::showPreviewPointSquares(const std::vector<VORN::Vector3>&, const VORN::Vector3&) {}
void CommandManager::showPreviewCrossedSquares(const std::vector<VORN::Vector3>&, const VORN::Vector3&, float) {}
void CommandManager::hidePreview(int) {}

}  // namespace zel
