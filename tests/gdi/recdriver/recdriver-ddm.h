// The recording test driver's answers to printer escape 4608 (see
// recdriver-ddm.cpp).
#pragma once

#include <map>
#include <vector>

#include "platform/wintypes.h"

// recddm_Answer: answers one escape-4608 input in place; sent keeps the
// items the caller sent on this device context. Returns the escape's
// answer (1; 0 for an input shorter than its header).
LONG recddm_Answer(std::map<WORD, std::vector<BYTE>>* sent, ULONG inSize, void* in);
