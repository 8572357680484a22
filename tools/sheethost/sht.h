// The printers folder's hosts and the sheet driver: what plays the system
// around a printer's property sheets, for the tests and the print host.
//
// Hosts. Each owns a top-level window with a caption of its own (texts a
// caller may change):
//   - an application (SHT_HOST_APP): its window calls DocumentPropertiesW
//     with DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT and its devmode;
//   - Printing Preferences (SHT_HOST_PREFS): the folder's window runs
//     CommonPropertySheetUIW with a top callback of its own whose header
//     gives "<printer> Printing Preferences" with Apply, nesting the
//     configuration module's DrvDocumentPropertySheets with
//     {pdmIn = the printer's stored default devmode, pdmOut, cbOut, fMode
//     DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT | DM_USER_DEFAULT};
//   - Printer Properties (SHT_HOST_DEVICE): the same with
//     DrvDevicePropertySheets and a DEVICEPROPERTYHEADER {24,
//     DPS_NOPERMISSION when the printer refuses data writes, printer,
//     name}, titled "<printer> Properties";
//   - a plain PropertySheetW of the caller's pages (SHT_HOST_PLAIN);
//   - CommonPropertySheetUIW with the caller's top callback (SHT_HOST_COMMON),
//     owned by the folder's window.
//
// Steps (the script, one a line; "#" starts a comment, except in a colour
// #RRGGBB; texts in double quotes, where \" is a quote, \\ a backslash and
// a backslash before anything else stays a backslash; ID a control id of the
// current page, else of the frame or dialog the steps run in):
//   tab N | tab "TITLE"          a person's choice of tab (PSM_SETCURSEL in a wizard)
//   click ID | dblclick ID | rclick ID | f1 [ID]
//   type "TEXT"                  characters to the focus
//   settext ID "TEXT"            a paste into the control
//   leave                        the focus to the next tab stop (the Tab key)
//   choose ID N | choose ID "TEXT"   a list, combo or tab row
//   key NAME [shift] [ctrl] [alt]    tab enter esc space up down left right f1,
//                                    or a number
//   spin ID STEPS | scroll ID CODE [POS] | track ID POS | drag ID X1 Y1 X2 Y2
//                                    CODE: lineup linedown pageup pagedown thumb
//   ok | apply | cancel | help   the frame's (or dialog's) button; apply fails
//                                when the frame has none
//   back | next | finish         a wizard's buttons
//   wait [MS]                    the thread's messages handled (after MS ms)
//   read ID | page               a control's state, the current page, into the reads
//   png DIR                      one picture per page, "<template id>-<page title>.png"
//                                (a wizard's "<index>-<template id>-<page title>.png", its
//                                pages shown without turning to them); in a dialog its
//                                picture, "<template id>-<caption>.png"
//   expect message [caption "C"] [text "T"] answer ok|cancel|yes|no|N
//   expect dialog ID answer N | expect dialog ID { steps }
//   expect sheet ["CAPTION"] answer N | expect sheet ["CAPTION"] { steps }
//   expect open|save answer "FILE" | expect open|save cancel
//   expect colour answer #RRGGBB | expect colour cancel
// An expect stands after the step that opens its modal, which then must
// have been shown (expects before the sheet's first other step answer the
// modals the sheet shows as it opens); the steps inside braces run in the modal, which they
// must close. The steps of the sheet run inside its modal loop and must
// close it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/compstui.h"
#include "platform/platform.h"

enum ShtHostKind {
  SHT_HOST_APP = 1,
  SHT_HOST_PREFS = 2,
  SHT_HOST_DEVICE = 3,
  SHT_HOST_PLAIN = 4,
  SHT_HOST_COMMON = 5,
};

// The hosts' captions.
struct ShtHostTexts {
  std::u16string folderTitle = u"Printers";
  std::u16string appTitle = u"Document - WordPad";
  std::u16string prefsSuffix = u" Printing Preferences";
  std::u16string deviceSuffix = u" Properties";
};

// One step of a script (see above); line is its line in the script.
struct ShtStep {
  std::string verb;                 // "click", "expect", ...
  std::vector<std::string> args;    // the words after it, texts unquoted
  std::vector<bool> quoted;         // which args were texts
  std::vector<ShtStep> inner;       // an expect's steps in braces
  int line = 0;
};

// sht_ParseScript: the steps of a script text. False with *why ("line N:
// ...") for an unknown verb, a missing argument, a bad number or an
// unclosed brace.
bool sht_ParseScript(const std::string& text, std::vector<ShtStep>* steps, std::string* why);
// sht_WriteStepHelp: the script's rules and every step with its arguments.
void sht_WriteStepHelp(FILE* out);

struct ShtRequest {
  ShtHostKind host = SHT_HOST_APP;
  std::u16string printer;
  std::vector<BYTE> devmodeIn;  // SHT_HOST_APP: the application's devmode (empty: the printer's default)
  std::vector<ShtStep> steps;
  const PROPSHEETHEADERW* plain = nullptr;  // SHT_HOST_PLAIN
  PFNPROPSHEETUI common = nullptr;          // SHT_HOST_COMMON, with its lParamInit
  LPARAM commonInit = 0;
  ShtHostTexts texts;
  // Message boxes shown as the sheet opens, before its steps, answered OK
  // (none may come); else each must have its expect.
  bool answerOpeningMessages = false;
};

struct ShtResult {
  bool opened = false;   // the sheet was shown
  LONG answer = -1;      // the host call's answer (IDOK/IDCANCEL, CPSUI_*, PropertySheetW's)
  bool ok = false;       // closed with OK (or Finish)
  std::vector<std::string> failures;  // empty: every step ran and the sheet closed as scripted
  std::vector<BYTE> devmodeIn;        // what the driver was handed
  std::vector<BYTE> devmodeOut;       // pdmOut after OK
  std::vector<std::string> reads;     // the read and page steps' lines
  std::u16string caption;             // the sheet's caption when it opened
  std::u16string ownerTitle;          // the title of the window that owned it
  std::vector<std::string> pictures;  // files the png steps wrote
};

// sht_Run: opens the sheet of the request's host with its steps inside
// and waits until it closed. *result tells what happened; true when the
// run went as scripted (no failures). Runs under a test script of its own
// on the calling thread (one a script already running is replaced); the
// modal errors of the run become failures.
bool sht_Run(const ShtRequest& request, ShtResult* result);

// ----------------------------------------------------------------- read back

// sht_ControlText: a control's state as a person sees it, one line.
std::string sht_ControlText(HWND control);
// sht_FrameLog: the frames' notification log, "<page> INIT" or
// "<page> <CODE> <lParam> <answer>" a line; sht_LibraryLog: the lines of
// <root>/log/compstui.log.
std::vector<std::string> sht_FrameLog();
std::vector<std::string> sht_LibraryLog();
// sht_CodeName: "SETACTIVE", ... of a PSN_* code.
std::string sht_CodeName(UINT code);

// A setting's value read through the field map (loaded by name).
struct ShtValue {
  bool read = false;
  WORD type = 0;
  long long number = 0;
  std::u16string text;  // type 6
};
// sht_DevmodeValue: setting ddmid of a devmode (1,568 bytes, or 5,456
// with the settings block behind it).
ShtValue sht_DevmodeValue(const std::vector<BYTE>& devmode, WORD ddmid);
// sht_ValueText: the value as text (a number, or the text in quotes).
std::string sht_ValueText(const ShtValue& value);
// sht_ChangedIds: the settings whose values differ between two devmodes,
// in DDMID order.
std::vector<WORD> sht_ChangedIds(const std::vector<BYTE>& before, const std::vector<BYTE>& after);
// sht_PrinterData: the printer's data, a value a line (empty for an unknown printer).
std::vector<std::string> sht_PrinterData(const std::u16string& printer);
// sht_UserValues: every value of the current user's registry, a line each:
// "<key path>\<name> <type> <bytes> <hex>".
std::vector<std::string> sht_UserValues();
// sht_SideDataFile: the bytes of the job side-data file the devmode names
// (setting 374); empty when it names none or the file cannot be read.
std::vector<BYTE> sht_SideDataFile(const std::vector<BYTE>& devmode);
// sht_WritePictures: one picture per page of frame, each page made current
// in turn (the current page made current again after), as
// "<dir>/<template id>-<page title>.png"; a wizard's pages shown without
// being made current, as "<dir>/<index>-<template id>-<page title>.png". The files written; *why for a failure.
std::vector<std::string> sht_WritePictures(HWND frame, const std::string& dir, std::string* why);
// sht_WriteDialogPicture: the picture of a dialog, as
// "<dir>/<template id>-<caption>.png". The file written; *why for a failure.
std::vector<std::string> sht_WriteDialogPicture(HWND dialog, DWORD templateId, const std::string& dir,
                                                std::string* why);
