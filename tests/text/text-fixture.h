// The drawing fixture for text output: a device context of the sample model
// with a page body open whose commands go to a real output file. The
// engine stand-in supplies fonts, strings and their canned glyphs.
#pragma once

#include "draw-fixture.h"

using TextTest = DrawingTest;

// The outline the engine gives for every glyph from now on (null: its own).
void tt_SetGlyphOutline(PATHOBJ* path);
