// Synthetic pages of the engine tests: records over settings of the sample
// model whose own handlers log each call and answer a chosen result, the
// page list holding them, and a fixture that makes the sheet's state and
// session and opens the pages.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ctl-types.h"
#include "sheet-fixture.h"

constexpr LONG kSpyPageIndex = 40;
constexpr int kSpyRecordCount = 5;
constexpr DWORD kSpyPageTemplate = 39100;
constexpr DWORD kSpyDialogTemplate = 39110;

// Records: 1001 edit of 14 (label 2001), 1002 list of 16 (label 2002),
// 1012 picture list of 7 without a handler, 1003 check box of 274, 278 and
// 282 (label 2003, record flag bit 0), and a windowless record of 7.
extern const ControlRecord kSpyRecords[kSpyRecordCount];
extern const ControlList kSpyList;
extern const PageEntry kSpyEntry;
extern const PageProcedureParams kSpySubDialog;
extern const PageProcedureParams kSpyPage;

// A hook the spy asks first: its answer, or kSpyNoAnswer for the chosen one.
constexpr LONG kSpyNoAnswer = -9999;
using SpyHook =
    std::function<LONG(ControlContext* context, UINT message, UINT code, WPARAM wParam, const ControlRecord* record)>;

class SpySheetTest : public SheetTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The page of the sheet's page table (the synthetic page unless a test
  // brings its own).
  virtual const PageEntry* pageEntry() const { return &kSpyEntry; }
  // True: the table also holds the page's sub-entries, as the sheet's page
  // list does, so its sub-dialogs find their records.
  virtual bool withSubEntries() const { return false; }
  // Runs before the sheet's state is made (a test that needs another model
  // opens its printer here).
  virtual void preparePrinter() {}

  // The sub-dialog of the synthetic page, modeless over the fixture's
  // session; closeSubDialog releases its states and destroys it.
  HWND openSubDialog();
  void closeSubDialog(HWND dialog);

  // The spy's calls as "<MESSAGE> <control id>[@<page index>][ again]"
  // (WM_NOTIFY: the PSN code's name; the page index when not 40; "again"
  // for a re-activation), and the answer it gives for a message (and notification code).
  static std::vector<std::string> spyLines();
  static void spyClear();
  static void setAnswer(UINT message, UINT code, LONG answer);
  static void setHook(SpyHook hook);
  static std::u16string windowText(HWND window);
  // PSN_SETACTIVE to a page, as its sheet sends it.
  static void activatePage(HWND page);

  UiState state_{};
  SettingsSet set_{};
  SheetSession* sheet_ = nullptr;
};

// A file dialog of the tests: filter, title and extension strings 39020-
// 39023, the folder %ICM%, a name of at most 12 bytes (folder 60, path 100)
// stored in 1797, its folder in 1798 and the path in 1799; the name rules
// allow capitals only (message 39026) and names beginning with B are
// refused (message 39025).
FileDialogRecord spyFileDialog(WORD checkFlags);

// The result calls of a sheet's host (CPSFUNC_*), recorded by spyHost.
struct SpyHostCall {
  UINT function;
  LPARAM page;
  LPARAM result;
};
std::vector<SpyHostCall>& spyHostCalls();
LONG_PTR CALLBACK spyHost(HANDLE handle, UINT function, LPARAM lParam1, LPARAM lParam2);

// A sheet kind's whole page list shown by the plain host: the host's page
// handle 0x4711 and spyHost in the state, the page table, a session over
// the set makeSet gives, and the property-sheet pages bound to it under
// the header. spyOpenPlainSheet fails the test where a step fails;
// spyClosePlainSheet frees it all, the set too.
struct SpyPlainSheet {
  HANDLE handles[1] = {reinterpret_cast<HANDLE>(0x4711)};
  const PageEntry** pages = nullptr;
  LONG count = 0;
  SettingsSet set{};
  SheetSession* session = nullptr;
  PROPSHEETPAGEW* built = nullptr;
  LONG records = 0;
  PROPSHEETHEADERW header{};
};
void spyOpenPlainSheet(LONG kind, UiState* state, const std::function<SettingsSet()>& makeSet,
                       const char16_t* caption, SpyPlainSheet* sheet);
void spyClosePlainSheet(UiState* state, SpyPlainSheet* sheet);

// The synthetic sub-dialog open and shown, with a context of its page.
class SubDialogTest : public SpySheetTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  HWND dialog_ = nullptr;
  ControlContext context_{};
};
