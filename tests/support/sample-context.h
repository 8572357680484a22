// The sample printer on a test machine, for tests that link the graphics
// module's static build: the module state reset, the model and printer
// installed, and a device context made by the module's own code.
#pragma once

#include <string>

#include "pdev.h"

// Resets the field map, module paths and trace state the module keeps, and
// records the test program as the module.
void test_ResetGfxModule();
// Installs the sample model into c:\drv of the machine root (UTF-8), adds
// the printer "Orim Office" and opens it with all access. Null on failure.
HANDLE test_AddSamplePrinter(const std::string& root);
// A device context of the printer on the engine device, as DrvEnablePDEV
// makes it (default devmode). Null on failure.
PdevContext* test_EnableSampleContext(HANDLE printer, HDEV device);
// Registers the document monitor under HKLM as its installer does: the
// key's default value names c:\joblens\client.exe (written unless
// clientExists is false) and "QjmApi" the library's file name. FALSE when a
// step fails.
bool test_InstallJobLens(const char* library, bool clientExists = true);
