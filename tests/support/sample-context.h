// The sample printer on a test machine, for tests that link the graphics
// module's static build: the module state reset, the model and printer
// installed, a device context made by the module's own code with the
// drawing objects of a page body, the back-end stand-in and its session, and
// the operands of the page command stream.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "hbif.h"
#include "pdev.h"

// Resets the field map, module paths and trace state the module keeps, and
// records the test program as the module.
void test_ResetGfxModule();
// Clears the field map and the module state a test leaves behind.
// No arguments, no result.
void test_ShutdownGfxModule();
// Copies the compiled models into c:\drv of the machine root (UTF-8),
// replacing what is there. FALSE when the models cannot be listed.
bool test_InstallSampleModel(const std::string& root);
// Replaces the sample's two databases in c:\drv with those of the folder
// (relative to the test program's). FALSE when one is not copied.
bool test_InstallModelVariant(const std::string& root, const std::string& folder);
// Copies the back-end stand-in into c:\drv and makes the log folder it
// writes to. FALSE when the stand-in is not copied.
bool test_InstallBandCodec(const std::string& root);
// Adds the printer "Orim Office" of the installed sample model on port and
// opens it with all access. Null on failure.
HANDLE test_OpenSamplePrinter(const WCHAR* port = u"FILE:");
// Installs the sample model into c:\drv of the machine root (UTF-8), adds
// the printer "Orim Office" and opens it with all access. Null on failure.
HANDLE test_AddSamplePrinter(const std::string& root);
// Resets the module (test_ResetGfxModule), adds and opens the sample
// printer (test_AddSamplePrinter) into *printer, then sets up the driver's
// data lock and makes an engine device into *device. FALSE on failure.
bool test_OpenSampleDevice(const std::string& root, HANDLE* printer, HDEV* device);
// Undoes test_OpenSampleDevice: the engine device, the data lock and the
// printer when they were made, then test_ShutdownGfxModule.
void test_CloseSampleDevice(HANDLE printer, HDEV device);
// A device context of the printer on the engine device, as DrvEnablePDEV
// makes it (default devmode). Null on failure.
PdevContext* test_EnableSampleContext(HANDLE printer, HDEV device);
// Writes a setting of the context in its own type; false when it cannot.
bool test_SetSetting(PdevContext* context, DDMID id, long value);
// Opens the context's drawing objects as a started page body has them: an
// output stream onto the file at outputPath bound to backend, the writer
// state, the colour context and result cell, the image queue, the page
// flags and a reset clip cache. FALSE when a step fails.
bool test_OpenDrawingObjects(PdevContext* context, const WCHAR* outputPath, BackendJobBlock* backend);
// Frees what test_OpenDrawingObjects made (null parts are skipped) and
// unbinds the stream's back end first. Null context: nothing.
void test_CloseDrawingObjects(PdevContext* context);
// The bytes the context's stream wrote to outputPath after the first *seen;
// *seen becomes the file's size.
std::string test_TakeOutput(PdevContext* context, const WCHAR* outputPath, size_t* seen);
// A session of the back-end stand-in in c:\drv on the stream, with every
// block as the start builds it; the back end is initialised when initialise
// is set. FALSE when a step fails.
bool test_BuildBandSession(OutputStream* stream, bool initialise);
// The lines the stand-in's log (log/bandcodec.log of the machine root)
// gained after the first *seen, without their sequence numbers; *seen
// becomes the log's line count.
std::vector<std::string> test_NewBandLogLines(const std::string& root, size_t* seen);

// Big-endian operands of the page command stream.
std::string test_U16(unsigned v);
std::string test_U32(DWORD v);
std::string test_F(float f);
std::string test_B(unsigned v);

// Registers the document monitor under HKLM as its installer does: the
// key's default value names c:\joblens\client.exe (written unless
// clientExists is false) and "QjmApi" the library's file name. FALSE when a
// step fails.
bool test_InstallJobLens(const char* library, bool clientExists = true);
