// The picture writer: what a window shows, from its top-level window's
// surface, written as a PNG file (RGB, 8 bits a channel, no alpha).
#pragma once

#include <string>

#include "platform/platform.h"

// pngw_WriteWindow: writes window's rectangle of its surface to path (a
// host path, UTF-8). False with *why for a non-window, an empty window or
// a file that cannot be written.
bool pngw_WriteWindow(HWND window, const std::string& path, std::string* why);
