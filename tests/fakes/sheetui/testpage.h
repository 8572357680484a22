// A recording property page for the sheet tests: its dialog procedure
// answers the frame's notifications from a table (a page can be told to
// refuse kill-active or apply, to skip or jump), tells the frame of a
// change (PSM_CHANGED) when a control changes or on activation, and
// records what it got. The page record's lParam points to a TpgPage.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

// One answer: the page answers code with answer, times times (0: always).
struct TpgAnswer {
  UINT code = 0;
  LRESULT answer = 0;
  int times = 0;
};

struct TpgPage;
// Called for every notification after the answer is chosen (may change it).
typedef void (*TpgNotifyHook)(TpgPage* page, HWND window, UINT code, const PSHNOTIFY* notify, LRESULT* answer);
// Called for WM_INITDIALOG (after the page is set up) and WM_COMMAND.
typedef void (*TpgMessageHook)(TpgPage* page, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct TpgPage {
  DWORD templateId = 0;
  std::vector<TpgAnswer> answers;
  bool changedOnSetActive = false;  // PSM_CHANGED at every PSN_SETACTIVE
  bool changedOnEdit = true;        // PSM_CHANGED when a control reports a change
  TpgNotifyHook onNotify = nullptr;
  TpgMessageHook onMessage = nullptr;
  void* context = nullptr;
  // What the page got.
  const PROPSHEETPAGEW* initRecord = nullptr;  // WM_INITDIALOG's lParam
  LPARAM initParam = 0;                         // that record's lParam field
  std::vector<UINT> codes;                      // notification codes in order
  HWND window = nullptr;
};

// tpg_PageProc: the page's dialog procedure.
INT_PTR CALLBACK tpg_PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// tpg_Answer: sets (replaces) the answer of page to code.
void tpg_Answer(TpgPage* page, UINT code, LRESULT answer, int times = 0);

// tpg_CodeName: "SETACTIVE", "KILLACTIVE", ... for a PSN_* code ("INIT" for
// 0, the number otherwise); tpg_CodeOf: the code of a name (0 when unknown).
std::string tpg_CodeName(UINT code);
UINT tpg_CodeOf(const std::string& name);

// tpg_Record: a page record (dwSize 96) of the template in module with
// tpg_PageProc and page as lParam.
PROPSHEETPAGEW tpg_Record(HINSTANCE module, DWORD templateId, TpgPage* page, DWORD flags = 0);
