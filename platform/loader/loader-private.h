// What the loader shares with the resource functions: the parsed resource
// container of a module (a data module's file, or a library's own image).
#pragma once

#include "platform/wintypes.h"
#include "../resources/rsb-format.h"

// ldr_ModuleResources: the resources of module (null: the program), parsed
// once and kept until the module unloads. Returns null when the module is
// unknown (*error ERROR_INVALID_HANDLE) or carries no sound resources
// (*error ERROR_RESOURCE_DATA_NOT_FOUND).
const RsbImage* ldr_ModuleResources(HMODULE module, DWORD* error);
