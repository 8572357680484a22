// The print host's sheet command.
#pragma once

#include <cstdio>
#include <string>

struct PrnSheetOptions {
  std::string printer = "Orim Office";  // the printer prnhost install adds
  std::string host;                     // app, prefs or device
  std::string script;                   // the step file; none: the sheet closes with OK
  std::string png;                      // a folder for one picture per page; empty: none
  bool full = false;                    // stored values whole, not shortened
};

// prn_SheetHelp: the sheet command's usage, options and script steps.
void prn_SheetHelp(FILE* out);

// prn_Sheet: opens the printer's sheet in the host on the machine root
// (made by prnhost install), runs the steps and prints the changed
// settings of the devmode that came back and the stored values. Returns the
// exit code: 0 the sheet closed as the script said, 1 it did not, 2 a
// wrong command line, script or machine root.
int prn_Sheet(const std::string& root, const PrnSheetOptions& options);
