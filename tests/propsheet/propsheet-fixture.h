// What the property-sheet tests share: the test pages' resource module,
// a sheet run with steps inside its modal loop, the frame's log as text,
// and the live counts that must come back to where they started.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "machine-fixture.h"
#include "platform/platform.h"
#include "testpage.h"

class SheetTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // PropertySheetW with inside called in the sheet's modal loop (frame as
  // argument); inside should end the sheet. The sheet's answer.
  INT_PTR RunSheet(const PROPSHEETHEADERW& header, const std::function<void(HWND frame)>& inside);

  // Starts a script whose one step runs inside in the next property sheet
  // opened on this thread; EndScript ends it (steps left are an error).
  void BeginSheetScript(std::function<void(HWND frame)> inside);
  void EndScript() { plat_ScriptEnd(); }

  // A header of records (PSH_PROPSHEETPAGE) owned by the fixture, packed
  // one after another by their dwSize as a caller's array of them is.
  PROPSHEETHEADERW Header(const std::vector<PROPSHEETPAGEW>& pages, DWORD flags = 0, UINT start = 0);

  // The frame's log since the last call (or the start), one entry a line:
  // "<page> INIT" or "<page> <CODE> <lParam> <answer>".
  std::vector<std::string> TakeLog();

  HMODULE module_ = nullptr;  // sheetui.rsb

 private:
  std::vector<BYTE> records_;
  std::function<void(HWND)> inside_;
  DWORD logSeen_ = 0;
  DWORD windowsBefore_ = 0;
  DWORD gdiBefore_ = 0;
  DWORD pagesBefore_ = 0;
};

// A sheet test on a machine made by prnhost install, with the test
// module and its resources in the driver folder and a printer "Sheet Test"
// that names c:\drv\sheetui.dll as its configuration module.
class InstalledSheetTest : public SheetTest {
 protected:
  void SetUp() override;
  // The lines of a log under <root>/log.
  std::vector<std::string> LogLines(const std::string& name);
  static constexpr const char16_t* kPrinter = u"Sheet Test";
};

// A visible top-level window of a plain class, titled title.
HWND test_OwnerWindow(LPCWSTR title);
// Buttons and tabs of a frame.
HWND test_Button(HWND frame, int id);
// The frame's tab control: chooses tab index as a person does.
bool test_ChooseTab(HWND frame, int index);
