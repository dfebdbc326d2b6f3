// MultiLine: the list of polylines, its edits, measures and listeners.
#include "geometry/MultiLine.h"

#include <algorithm>
#include <cfloat>

#include "catalogue/propertyBase.h"
#include "geometry/DiryRenderDataListener.h"

namespace zel {

using VORN::Vector3;

MultiLine::MultiLine() = default;

MultiLine::MultiLine(const MultiLine& other)
    : bounds(other.bounds),
      fillArea(other.fillArea),
      lines(other.lines),
      currentLine(other.currentLine),
      cableBox(other.cableBox),
      waterStop(other.waterStop),
      label1(other.label1),
      label2(other.label2),
      label3(other.label3),
      label4(other.label4),
      linePoints(other.linePoints),
      lineIndices(other.lineIndices),
      fillPoints(other.fillPoints),
      fillNormal(other.fillNormal),
      fillIndices(other.fillIndices),
      fillAttributes(other.fillAttributes),
      lineStarts(other.lineStarts),
      lineIndexStarts(other.lineIndexStarts),
      listeners(other.listeners)
{
}

MultiLine::~MultiLine() = default;

MultiLine& MultiLine::operator=(const MultiLine& other)
{
    if (this != &other) {
        lines.resize(other.lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            lines[i] = other.lines[i];
        label1 = other.label1;
        label2 = other.label2;
        label3 = other.label3;
        label4 = other.label4;
    }
    notifyListeners();
    return *this;
}

void MultiLine::addListener(DiryRenderDataListener* listener)
{
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void MultiLine::removeListener(DiryRenderDataListener* listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void MultiLine::notifyListeners() const
{
    for (DiryRenderDataListener* listener : listeners)
        listener->markRenderDataDirty();
}

}  // namespace zel
