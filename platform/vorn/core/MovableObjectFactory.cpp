/*
 * Wraps the subclass's createInstanceImpl and records the creator only once construction is over,
 * so constructors still see a null creator; a null result is passed on.
 */
#include "vorn/core/MovableObjectFactory.h"

#include "vorn/core/MovableObject.h"

namespace VORN {

MovableObject* MovableObjectFactory::createInstance(IdType id, ObjectMemoryManager* objectMemoryManager,
                                                    SceneManager* manager, const NameValuePairList* params)
{
    MovableObject* object = createInstanceImpl(id, objectMemoryManager, manager, params);
    if (object)
        object->_notifyCreator(this);
    return object;
}

}  // namespace VORN
