// Private to the platform library: devmodes between the wide and the ANSI
// layout, for every ANSI call that hands one over (the spooler's, the
// device contexts').
#pragma once

#include <cstddef>
#include <vector>

#include "platform/wintypes.h"

// Field by field (names through the ANSI code page, dmSize 64 bytes less or
// more, the private part kept); false when the source's sizes do not match
// its bytes.
bool splint_DevmodeToAnsi(const BYTE* wide, size_t bytes, std::vector<BYTE>* ansi);
bool splint_DevmodeToWide(const BYTE* ansi, size_t bytes, std::vector<BYTE>* wide);
// The bytes a devmode claims (dmSize + dmDriverExtra), wide or ANSI.
size_t splint_DevmodeBytes(const void* devmode, bool ansi);
