// What the print host's commands share.
#pragma once

#include <string>

#include "platform/platform.h"

// The printer every command works with, and the driver folder.
constexpr const char16_t* kPrnPrinter = u"Orim Office";
constexpr const char16_t* kPrnDriverFolder = u"c:\\drv\\";

// prn_Install: prepares the machine root (see prnhost --help). Returns the
// exit code: 0, 1 when a step fails, 2 for a folder it must not touch.
// variant: a folder whose files replace the sample model's (empty: none).
int prn_Install(const std::string& root, bool trace, bool monitor, const std::string& variant = "");

// prn_OpenRoot: makes root the machine root when prnhost install made it.
// False with a message on stderr otherwise.
bool prn_OpenRoot(const std::string& root);

// prn_Print: plays the script through a printer device context of the
// installed printer, or (direct) on the driver loaded from the driver
// folder. Returns the exit code (see prnhost --help).
int prn_Print(const std::string& root, const std::string& script, const std::string& driver, bool direct);

// prn_FieldMapDemo: the field map of the installed machine root at work.
int prn_FieldMapDemo(const std::string& root);

// prn_ReadScript: the whole text of a script or step file; false with
// "prnhost: cannot read the script PATH: why" on stderr.
bool prn_ReadScript(const std::string& path, std::string* text);

// prn_ProgramFolder: the folder of the running program.
std::string prn_ProgramFolder();
