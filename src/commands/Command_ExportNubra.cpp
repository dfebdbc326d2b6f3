#include "commands/Command_ExportNubra.h"

#include "dialogs/GUI_ExportNUBRA.h"
#include "ui/GUI_Main.h"

namespace zel {

void Command_ExportNubra::onInput(const std::string& /*text*/)
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->exportNubra)
        main->exportNubra->setVisible(true);
    nextStep();
}

}  // namespace zel
