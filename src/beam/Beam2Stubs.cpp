/*
 * Five generators of the beam do no more than clear their own dirty flag: they build nothing, so
 * whatever bars or built-ins the beam held stay as they were.
 */
#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/ComponentNumbering.h"
#include "catalogue/PropertyLookups.h"
#include "model/UndoBase.h"
#include "rebar/RebarBatch.h"
#include "recognition/SearchResult.h"

namespace zel {

void Beam2::generateShroudWires() { dirtyShroud = 0; }
void Beam2::generateErectionBars() { dirtyErectionBars = 0; }
void Beam2::generateAdditionalErectionBars() { dirtyAdditionalErectionBars = 0; }
void Beam2::generateHaunchBars() { dirtyHaunchBars = 0; }
void Beam2::generateBuiltIns() { dirtyBuiltIns = 0; }

}  // namespace zel
