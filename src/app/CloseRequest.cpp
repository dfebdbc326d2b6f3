#include "app/CloseRequest.h"

namespace zel {

bool confirmCloseMainWindow(bool unsavedChanges, const std::function<CloseAnswer()>& ask,
                            const std::function<bool()>& save)
{
    if (!unsavedChanges)
        return true;
    switch (ask()) {
    case CloseAnswer::Yes:
        return save();
    case CloseAnswer::No:
        return true;
    case CloseAnswer::Cancel:
        return false;
    }
    return false;
}

}  // namespace zel
