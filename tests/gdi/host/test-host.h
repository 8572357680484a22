// A small print host for the engine tests: loads a graphics driver by file
// name, finds its entry points by function index, registers its table with
// the engine and plays the sample document through it, building the engine
// objects of every step. For each step it notes the line the recording
// driver should write for what was sent.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/gdi-builders.h"
#include "platform/platform.h"

struct TestHost {
  HMODULE module = nullptr;
  ULONG driverVersion = 0;
  std::vector<ULONG> tableOrder;    // function indices as the table lists them
  std::map<ULONG, PFN> functions;   // by function index
  HDEV device = nullptr;
  DHPDEV pdev = nullptr;
  HSURF surface = nullptr;
  SURFOBJ* target = nullptr;
  std::vector<std::string> expected;  // the driver's lines, worked out by the host
  std::vector<std::string> failures;  // steps whose call answered FALSE
  ULONG hatchRealizeCount = 0;        // DrvRealizeBrush calls for the reused hatch brush
  ULONG patternRealizeCount = 0;
};

// host_Load: loads the driver and calls DrvEnableDriver. FALSE when the
// module, the export or the enable call fails.
bool host_Load(TestHost* host, const char16_t* fileName);

// host_PrintSample: plays the two-page sample document, with the string
// enumerated in pieces of pieceSize glyphs (0: one array). FALSE when a
// required entry point is missing.
bool host_PrintSample(TestHost* host, ULONG pieceSize);

// host_Unload: DrvDisableDriver, forgets the table, frees the module.
void host_Unload(TestHost* host);
