/*
 * Marks the recognition labels for refresh and queues a panel update, skipping whichever manager
 * does not exist.
 */
#include "dialogs/PropertyEditUndo.h"

#include "app/GraphicsSystem.h"
#include "model/ObjectManager.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_SelectionProperty.h"

namespace zel {

void refreshPropertyPanelsLater()
{
    if (ObjectManager* manager = ObjectManager::getSingletonPtr())
        manager->recognitionRefreshPending = 1;
    if (GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr())
        graphics->queueDeferred(GraphicsSystem::kDeferredC, [] {
            // Looked up when the queued call runs, since the window may be gone by then.
            if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->selectionProperty)
                main->selectionProperty->onSelectionChanged(nullptr);
        });
}

}  // namespace zel
