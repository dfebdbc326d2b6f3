// The registries through which a lower layer reaches a higher one (the console and dialogs of the
// window, member kinds seen from the object core, recognition seen from the objects, and so on),
// filled once at start-up, before any project opens: registerObjectMakers calls it, so the
// program, every test program and every fuzz target that makes objects has them.
#pragma once

namespace zel {

void registerLayerServices();

// The registrations, one file each: what the object core, geometry and render ask of the layers
// above them (app/ObjectCoreServices.cpp); what the bar code asks of the members that own bars
// (app/MemberServices.cpp); what the building operations and floors ask of reverse modelling,
// the dialogs and the window, and what the outputs ask of the graphics system
// (app/OutputServices.cpp).
void registerObjectCoreServices();
void registerMemberServices();
void registerOutputServices();

}  // namespace zel
