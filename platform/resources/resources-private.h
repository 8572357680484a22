// Private to the platform: what the window system asks of a module's
// resources beyond the public lookups.
#pragma once

#include <cstdint>

#include "platform/resources.h"

// res_IdentifyDialog: the number and language of the dialog template of
// module whose bytes start at bytes (as LoadResource handed them out);
// false when bytes are no template of the module.
bool res_IdentifyDialog(HMODULE module, const void* bytes, uint16_t* id, uint16_t* language);

// res_DialogLanguage: the language of the dialog template of module whose
// size bytes equal the ones at bytes (a template the program took from the
// module or copied); false when none does, or when templates of two
// languages do.
bool res_DialogLanguage(HMODULE module, const void* bytes, size_t size, uint16_t* language);
