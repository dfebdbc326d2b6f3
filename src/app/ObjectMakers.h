// The makers of the object factory: one per kind that is made by its type flag.
#pragma once

namespace zel {

// Registers the maker of every kind that makeObjectByType makes, each with the creation
// defaults of its kind (a plain wall mesh on layer 5, a slab region on layer 2, ...). Called
// once at start-up, before anything loads a project, and by tests and tools that make objects
// by flag. It fills the layers' registries too (registerLayerServices). Later calls do nothing, so a stand-in a test registered for a while stays in place.
void registerObjectMakers();

}  // namespace zel
