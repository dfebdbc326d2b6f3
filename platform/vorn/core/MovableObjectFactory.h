// Makes and destroys movable objects of one type name; registered with the root so that scene
// managers can create objects by that name.
#pragma once

#include <string>

#include "vorn/core/NameValuePairList.h"
#include "vorn/core/SceneTypes.h"

namespace VORN {

class MovableObject;
class ObjectMemoryManager;
class SceneManager;

class MovableObjectFactory {
public:
    virtual ~MovableObjectFactory() = default;

    virtual const std::string& getType() const = 0;
    // Makes the object through createInstanceImpl and records this factory as its creator.
    MovableObject* createInstance(IdType id, ObjectMemoryManager* objectMemoryManager, SceneManager* manager,
                                  const NameValuePairList* params = nullptr);
    // Destroys an object this factory made; null is ignored.
    virtual void destroyInstance(MovableObject* object) = 0;

protected:
    virtual MovableObject* createInstanceImpl(IdType id, ObjectMemoryManager* objectMemoryManager,
                                              SceneManager* manager, const NameValuePairList* params) = 0;
};

}  // namespace VORN
