// The recognised annotations of a floor's reference drawing (leader texts, notation marks) kept
// for display and reuse. This version holds the set's owner, drawing and mode with empty lists;
// the annotation search fills them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zel {

class BaseObject;
class StrReferenceGraph;
class TextBatch;

class FloorAnnotationSet {
public:
    FloorAnnotationSet(BaseObject* floor, StrReferenceGraph* drawing) : floor(floor), drawing(drawing) {}

    BaseObject* floor = nullptr;            // not owned
    StrReferenceGraph* drawing = nullptr;   // not owned
    int32_t mode = 1;
    std::vector<std::shared_ptr<TextBatch>> texts;
    std::vector<std::shared_ptr<BaseObject>> marks;
    std::map<std::string, std::vector<std::shared_ptr<TextBatch>>> textsByName;
};

}  // namespace zel
