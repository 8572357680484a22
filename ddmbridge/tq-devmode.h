// Private to the field-map back end's devmode exchange.
#pragma once

#include "tq-internal.h"

INT local_DdmTQ2x_ExtractDevmode(DdmAccessRecord* record, DWORD* size, void* buffer, DWORD flags);
INT local_DdmTQ2x_ReplaceDevmode(DdmAccessRecord* record, DWORD size, const void* devmode, DWORD flags);
