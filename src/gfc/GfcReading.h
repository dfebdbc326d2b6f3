// Reading a GFC file into a GfcModel: one object per entity, the relations indexed and linked,
// the buildings and floors organised and the slab rebar settings read.
#pragma once

#include "gfc/GfcModel.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gfc::engine {
class CEntity;
class CEntityIterator;
class CReader;
}  // namespace gfc::engine

namespace zel {

// Reads the file into the empty model. False when the file cannot be opened or does not parse:
// the model is then untouched and *error (when given) holds the reader's text, with line and
// column, e.g. "line 3, column 14: unterminated string". An opened file always gives true, even
// without any building.
bool readGfcModel(GfcModel& model, const char16_t* path, std::string* error = nullptr);
// The same from a reader that has opened its file (steps after the open).
// How the floors' levels are set: each floor walks its subtree again after the building's walk
// (Always, the literal form), or only where the building's walk cannot have given the same levels.
enum class GfcFloorWalks { WhereNeeded, Always };
void buildGfcModel(GfcModel& model, gfc::engine::CReader& reader, GfcFloorWalks floorWalks = GfcFloorWalks::WhereNeeded);

// Walks the iterator: skips `skip` entities, then takes one and advances `step` times; a
// relationship goes to relationships, anything else becomes an object made in the blocks of
// `store`.
void collectGfcEntities(gfc::engine::CEntityIterator& iterator, int skip, int step, GfcObjectMap& store,
                        std::vector<GfcObjectPtr>& objects,
                        std::vector<std::shared_ptr<gfc::engine::CEntity>>& relationships);

// The object of the entity's class: building, floor, element by classification code, or a plain
// object for everything else.
std::unique_ptr<GFCIO::BaseObject> createGfcObject(const std::shared_ptr<gfc::engine::CEntity>& entity);
// A new object of the kind's class holding the entity; null for an unknown kind.
std::unique_ptr<GFCIO::BaseObject> makeGfcObject(int kind, const std::shared_ptr<gfc::engine::CEntity>& entity);
// The kind an element's classification code ("14-07.40.00") gives.
int gfcKindOfEType(std::u16string_view eType);

}  // namespace zel
