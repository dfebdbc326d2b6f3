// The registries through which a lower layer reaches a higher one (the console and dialogs of the
// window, member kinds seen from the object core, recognition seen from the objects, and so on),
// filled once at start-up, before any project opens: registerObjectMakers calls it, so the
// program, every test program and every fuzz target that makes objects has them.
#pragma once

namespace zel {

void registerLayerServices();

// Each layer's own registrations, one file each (app/*Services.cpp).
void registerObjectCoreServices();
void registerLowLayerServices();
void registerMemberServices();
void registerOutputServices();

}  // namespace zel
