/*
 * Builds one object of each command class and hands it to the command manager, which is how a
 * command becomes known to the program. Each object is created as its concrete type, converted to
 * a Command_Base pointer and moved into registerCommand through one small lambda. Two of them pass
 * through compositeCommand on the way. The file keeps no state and no pointer to what it made. The
 * long include list is needed because every class must be complete where it is constructed.
 */
#include "command/CommandRegistry.h"

#include <memory>

#include "command/CommandManager.h"
#include "commands/CommandMouldMatch.h"
#include "commands/Command_AddCablebox.h"
#include "commands/Command_AddFreeRebar.h"
#include "commands/Command_AddLift.h"
#include "commands/Command_AddRebar.h"
#include "commands/Command_AddRing.h"
#include "commands/Command_AddStiffenerLine.h"
#include "commands/Command_AddStiffenerPoint.h"
#include "commands/Command_AddWalking.h"
#include "commands/Command_AddWaterStop.h"
#include "commands/Command_BeamAutoBend.h"
#include "commands/Command_BeamCombine.h"
#include "commands/Command_BeamCut.h"
#include "commands/Command_BeamExtend.h"
#include "commands/Command_BeamShear.h"
#include "commands/Command_Beam_AddAxill.h"
#include "commands/Command_Beam_AddBreak.h"
#include "commands/Command_Beam_AddBuildin.h"
#include "commands/Command_BendBeamRebar.h"
#include "commands/Command_CableboxRef.h"
#include "commands/Command_ClearLine.h"
#include "commands/Command_ColumWallConvert.h"
#include "commands/Command_Column_AddCable.h"
#include "commands/Command_ConvertWKType.h"
#include "commands/Command_Copy.h"
#include "commands/Command_CreateNameID.h"
#include "commands/Command_Dist.h"
#include "commands/Command_DrawBeam.h"
#include "commands/Command_DrawColumn.h"
#include "commands/Command_DrawNameIDArea.h"
#include "commands/Command_DrawPlate.h"
#include "commands/Command_EditHotkey.h"
#include "commands/Command_EditPlate.h"
#include "commands/Command_ExportNubra.h"
#include "commands/Command_Erase.h"
#include "commands/Command_ExtendWall2d.h"
#include "commands/Command_Format.h"
#include "commands/Command_HoleType.h"
#include "commands/Command_InstallDir.h"
#include "commands/Command_LayerCopy.h"
#include "commands/Command_LayerManager.h"
#include "commands/Command_Line.h"
#include "commands/Command_LoadHotkey.h"
#include "commands/Command_Merge.h"
#include "commands/Command_Mirror.h"
#include "commands/Command_Move.h"
#include "commands/Command_NameIdMatch.h"
#include "commands/Command_PLine.h"
#include "commands/Command_PlateSettingMatch.h"
#include "commands/Command_Plate_AddHole.h"
#include "commands/Command_RebarEdit.h"
#include "commands/Command_Rect.h"
#include "commands/Command_Redo.h"
#include "commands/Command_ResetRebar.h"
#include "commands/Command_ResetStiffener.h"
#include "commands/Command_ResetWalking.h"
#include "commands/Command_RevModelPositionMatch.h"
#include "commands/Command_Rotate.h"
#include "commands/Command_Search.h"
#include "commands/Command_SplitFormat.h"
#include "commands/Command_Stair.h"
#include "commands/Command_StairShaft.h"
#include "commands/Command_Stair_BeamAlign.h"
#include "commands/Command_Stair_BotomPlatformAlign.h"
#include "commands/Command_Stair_EdgeHole.h"
#include "commands/Command_Stair_StepAlign.h"
#include "commands/Command_Stair_TopPlatformAlign.h"
#include "commands/Command_Undo.h"
#include "commands/Command_ViewSwitch_Detail.h"
#include "commands/Command_ViewSwitch_Hide.h"
#include "commands/Command_ViewSwitch_Ref.h"
#include "commands/Command_WalkingDirection.h"
#include "commands/Command_Wall3D.h"
#include "commands/Command_Wall3D_AddBuildin.h"
#include "commands/Command_Wall3D_AddCableLink.h"
#include "commands/Command_Wall3D_AddDensityHoop.h"
#include "commands/Command_Wall3D_AddDoor.h"
#include "commands/Command_Wall3D_AddEndPoint.h"
#include "commands/Command_Wall3D_AddFreeHole.h"
#include "commands/Command_Wall3D_AddFreeTube.h"
#include "commands/Command_Wall3D_AddHoopBrake.h"
#include "commands/Command_Wall3D_AddRebar.h"
#include "commands/Command_Wall3D_AutoBeamBrake.h"
#include "commands/Command_Wall3D_AutoFlip.h"
#include "commands/Command_Wall3D_Flip.h"
#include "commands/Command_Wall3D_FlipBuildIn.h"
#include "commands/Command_Wall3D_TopCable.h"
#include "commands/Command_WallLine.h"
#include "commands/Command_WallMerge.h"
#include "commands/Command_WallSplit.h"

namespace zel {

// Meant to run once for a manager: it has no guard of its own, so a second call would create and
// hand over another 90 objects. To add a command, include its header above and add one line at the
// place in the sequence where it should be registered. Nothing here catches an exception, so if a
// constructor throws, the commands before it have already been handed over and the ones after it
// are not created.
void registerAllCommands(CommandManager& manager)
{
    // Ownership goes from the temporary into the parameter and from there into registerCommand, so
    // nothing here has to delete a command. The parameter type makes each concrete pointer convert
    // to Command_Base, which compiles only while the class derives from it accessibly. The manager
    // is captured by reference, which is fine because the lambda does not outlive this call. No
    // pointer is kept, so a command that needs setting up after registration has to be reached
    // through the manager.
    auto add = [&manager](std::unique_ptr<Command_Base> command) { manager.registerCommand(std::move(command)); };
    // Each add is a statement of its own, so registerCommand sees the commands strictly from top
    // to bottom: Command_EditHotkey is first and Command_Plate_AddHole last. Moving a line changes
    // that sequence even though the set of commands stays the same.
    add(std::make_unique<Command_EditHotkey>());
    add(std::make_unique<Command_LoadHotkey>());
    add(std::make_unique<Command_ExportNubra>());
    add(std::make_unique<Command_Move>());
    add(std::make_unique<Command_Rotate>());
    add(std::make_unique<Command_Erase>());
    add(std::make_unique<Command_Dist>());
    add(std::make_unique<Command_Undo>());
    add(std::make_unique<Command_Redo>());
    add(std::make_unique<Command_Search>());
    add(std::make_unique<Command_Rect>());
    add(std::make_unique<Command_Line>());
    add(std::make_unique<Command_PLine>());
    add(std::make_unique<Command_ClearLine>());
    add(std::make_unique<Command_Copy>());
    add(std::make_unique<Command_LayerCopy>());
    add(std::make_unique<Command_WallLine>());
    add(std::make_unique<Command_BeamShear>());
    add(std::make_unique<Command_BeamExtend>());
    add(std::make_unique<Command_ExtendWall2d>());
    // The plate command is given to compositeCommand, and what that returns is registered in its
    // place. Ownership moves along: the inner command goes into the call and the manager receives
    // the result. A replacement for this line has to keep the wrapping, or the manager would get
    // the bare command.
    add(compositeCommand(std::make_unique<Command_DrawPlate>()));
    add(std::make_unique<Command_DrawNameIDArea>());
    add(std::make_unique<Command_DrawBeam>());
    // The second and last command that goes through compositeCommand. All other lines register the
    // object exactly as make_unique returns it.
    add(compositeCommand(std::make_unique<Command_DrawColumn>()));
    add(std::make_unique<Command_Column_AddCable>());
    add(std::make_unique<Command_Format>());
    add(std::make_unique<Command_SplitFormat>());
    add(std::make_unique<Command_AddRebar>());
    add(std::make_unique<Command_AddWalking>());
    add(std::make_unique<Command_AddStiffenerPoint>());
    add(std::make_unique<Command_AddStiffenerLine>());
    add(std::make_unique<Command_ConvertWKType>());
    add(std::make_unique<Command_AddCablebox>());
    add(std::make_unique<Command_AddWaterStop>());
    add(std::make_unique<Command_AddLift>());
    add(std::make_unique<Command_ResetRebar>());
    add(std::make_unique<Command_ResetStiffener>());
    add(std::make_unique<Command_ResetWalking>());
    add(std::make_unique<Command_RebarEdit>());
    add(std::make_unique<Command_EditPlate>());
    add(std::make_unique<Command_ViewSwitch_Hide>());
    add(std::make_unique<Command_ViewSwitch_Detail>());
    add(std::make_unique<Command_ViewSwitch_Ref>());
    add(std::make_unique<Command_CableboxRef>());
    add(std::make_unique<Command_Merge>());
    add(std::make_unique<Command_CreateNameID>());
    add(std::make_unique<Command_BendBeamRebar>());
    add(std::make_unique<Command_LayerManager>());
    add(std::make_unique<Command_BeamCut>());
    add(std::make_unique<Command_BeamCombine>());
    add(std::make_unique<Command_Beam_AddBuildin>());
    add(std::make_unique<Command_Beam_AddBreak>());
    add(std::make_unique<Command_InstallDir>());
    add(std::make_unique<Command_WalkingDirection>());
    add(std::make_unique<Command_HoleType>());
    // The lines from here to Command_Wall3D_AddFreeTube register separate classes, each with its
    // own header. Registering Command_Wall3D does not bring in the others, so removing one line
    // drops just that command.
    add(std::make_unique<Command_Wall3D>());
    add(std::make_unique<Command_Wall3D_AddDoor>());
    add(std::make_unique<Command_Wall3D_AddFreeHole>());
    add(std::make_unique<Command_Wall3D_AddBuildin>());
    add(std::make_unique<Command_Wall3D_AddRebar>());
    add(std::make_unique<Command_Wall3D_AddEndPoint>());
    add(std::make_unique<Command_Wall3D_AddHoopBrake>());
    add(std::make_unique<Command_Wall3D_AddDensityHoop>());
    add(std::make_unique<Command_Wall3D_AutoFlip>());
    add(std::make_unique<Command_Wall3D_AutoBeamBrake>());
    add(std::make_unique<Command_Wall3D_Flip>());
    add(std::make_unique<Command_Wall3D_FlipBuildIn>());
    add(std::make_unique<Command_Wall3D_AddCableLink>());
    add(std::make_unique<Command_Wall3D_TopCable>());
    add(std::make_unique<Command_Wall3D_AddFreeTube>());
    add(std::make_unique<Command_WallSplit>());
    add(std::make_unique<Command_WallMerge>());
    add(std::make_unique<Command_BeamAutoBend>());
    add(std::make_unique<Command_Mirror>());
    add(std::make_unique<Command_Stair>());
    add(std::make_unique<Command_Stair_BeamAlign>());
    add(std::make_unique<Command_Stair_StepAlign>());
    add(std::make_unique<Command_Stair_BotomPlatformAlign>());
    add(std::make_unique<Command_Stair_TopPlatformAlign>());
    add(std::make_unique<Command_StairShaft>());
    add(std::make_unique<Command_Stair_EdgeHole>());
    add(std::make_unique<Command_AddFreeRebar>());
    add(std::make_unique<Command_AddRing>());
    add(std::make_unique<Command_ColumWallConvert>());
    add(std::make_unique<Command_RevModelPositionMatch>());
    add(std::make_unique<Command_Beam_AddAxill>());
    add(std::make_unique<Command_NameIdMatch>());
    // This class has no underscore after Command, unlike the others in the list, so a text search
    // for "Command_" does not find it.
    add(std::make_unique<CommandMouldMatch>());
    add(std::make_unique<Command_PlateSettingMatch>());
    add(std::make_unique<Command_Plate_AddHole>());
}

}  // namespace zel
