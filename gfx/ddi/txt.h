// Text output's arithmetic: vector lengths and the emboldening strength.
#pragma once

#include <vector>

#include "platform/platform.h"

// txt_VectorLength: the smallest n with n * n >= x * x + y * y.
LONG txt_VectorLength(LONG x, LONG y);
// txt_EmboldenStrength: the outline's emboldening byte (0: none) for a print
// quality, an em size in points, the writer's OS class and string 18's value.
BYTE txt_EmboldenStrength(LONG quality, float emPoints, DWORD osClass, LONG setting);
// txt_OutlineBlock: the outline glyph block of a glyph path, with its
// emboldening byte, italic byte and em size. 0, or -1 for a malformed path.
int txt_OutlineBlock(PATHOBJ* path, BYTE strength, BYTE italic, float emPoints, std::vector<BYTE>* block);
