// The start and end of a sheet over the module's static build, with a host
// of the test's own in place of the sheet library: the sheet's mode and
// permission from its header, the pages handed to the host, a page the
// host refuses, and nothing left behind when the start fails.
#include <vector>

#include "platform/compstui.h"
#include "pvc-previews.h"
#include "sheet.h"
#include "ui.h"
#include "uicore-inner.h"

namespace {

// The host: takes each page until the refused one (0: none), and destroys
// the pages it took when the sheet's start failed, as the library does.
struct FakeHost {
  int refuse = 0;
  int calls = 0;
  std::vector<HPROPSHEETPAGE> taken;
  std::vector<HPROPSHEETPAGE> refused;
};
FakeHost* g_host = nullptr;

LONG_PTR CALLBACK local_Host(HANDLE, UINT function, LPARAM page, LPARAM) {
  if (function != CPSFUNC_ADD_HPROPSHEETPAGE) return 0;
  auto handle = reinterpret_cast<HPROPSHEETPAGE>(page);
  if (++g_host->calls == g_host->refuse) {
    g_host->refused.push_back(handle);
    return 0;
  }
  g_host->taken.push_back(handle);
  return page;
}

class SheetInnerTest : public UiInnerTest {
 protected:
  void SetUp() override {
    UiInnerTest::SetUp();
    g_host = &host_;
  }
  void TearDown() override {
    g_host = nullptr;
    UiInnerTest::TearDown();
  }
  PROPSHEETUI_INFO info(WORD reason, const void* header) {
    PROPSHEETUI_INFO i{};
    i.cbSize = sizeof i;
    i.Version = 0x100;
    i.Reason = reason;
    i.hComPropSheet = reinterpret_cast<HANDLE>(&host_);
    i.pfnComPropSheet = local_Host;
    i.lParamInit = reinterpret_cast<LPARAM>(header);
    return i;
  }
  void dropTaken() {
    for (HPROPSHEETPAGE page : host_.taken) EXPECT_TRUE(DestroyPropertySheetPage(page));
    host_.taken.clear();
  }
  FakeHost host_;
};

TEST_F(SheetInnerTest, ModeAndPermissionFollowTheHeader) {
  struct Case {
    const char* name;
    LONG kind;
    DWORD fMode;  // document sheets
    WORD flags;   // device sheets
    SHORT mode;
    DWORD permission;
    size_t pages;
  };
  const Case cases[] = {
      {"application", UI_SHEET_KIND_DOCUMENT, DM_COPY | DM_PROMPT, 0, UI_SHEET_DOCUMENT, 1, 4},
      {"user default", UI_SHEET_KIND_DOCUMENT, DM_COPY | DM_PROMPT | DM_USER_DEFAULT, 0, UI_SHEET_USER_DEFAULT, 1, 4},
      {"no permission", UI_SHEET_KIND_DOCUMENT, DM_COPY | DM_PROMPT | DM_NOPERMISSION, 0, UI_SHEET_DOCUMENT, 0, 4},
      {"device", UI_SHEET_KIND_DEVICE, 0, 0, UI_SHEET_DEVICE, 1, 2},
      {"read-only device", UI_SHEET_KIND_DEVICE, 0, DPS_NOPERMISSION, UI_SHEET_DEVICE, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_ = FakeHost{};
    DOCUMENTPROPERTYHEADER document{sizeof document, 0, printer_, const_cast<LPWSTR>(kInnerPrinter), nullptr,
                                    nullptr, 0, c.fMode};
    DEVICEPROPERTYHEADER device{sizeof device, c.flags, printer_, const_cast<LPWSTR>(kInnerPrinter)};
    const void* header = c.kind == UI_SHEET_KIND_DOCUMENT ? static_cast<const void*>(&document) : &device;
    PROPSHEETUI_INFO i = info(PROPSHEETUI_REASON_INIT, header);
    i.Result = 7;
    ASSERT_EQ(ui_PropSheetHandler(c.kind, &i, 0, header), 1);
    auto* session = reinterpret_cast<SheetSession*>(i.UserData);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(i.Result, 0u);
    const UiState* state = session->uiState;
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->sheetMode, c.mode);
    EXPECT_EQ(state->permission, c.permission);
    EXPECT_EQ(state->printer, printer_);
    EXPECT_EQ(std::u16string(state->printerName), kInnerPrinter);
    EXPECT_NE(state->portName, nullptr);
    EXPECT_NE(state->driverString30, nullptr);
    EXPECT_NE(state->favorites, nullptr);
    EXPECT_NE(state->session, nullptr);
    EXPECT_NE(state->pageTable, nullptr);
    EXPECT_EQ(state->jobMonitor, 0u);
    EXPECT_EQ(state->hostCallback, reinterpret_cast<void*>(local_Host));
    // The pages the host took are the state's page handles, in order.
    ASSERT_EQ(host_.taken.size(), c.pages);
    for (size_t p = 0; p < c.pages; ++p) EXPECT_EQ(state->pageHandles[p], host_.taken[p]) << p;
    EXPECT_EQ(state->pageHandles[c.pages], nullptr);

    PROPSHEETUI_INFO end = info(PROPSHEETUI_REASON_DESTROY, header);
    end.UserData = i.UserData;
    EXPECT_EQ(ui_PropSheetHandler(c.kind, &end, 0, header), 1);
    EXPECT_EQ(end.UserData, 0u);
    dropTaken();
  }
}

TEST_F(SheetInnerTest, AFailedStartLeavesNothing) {
  DOCUMENTPROPERTYHEADER document{sizeof document, 0, printer_, const_cast<LPWSTR>(kInnerPrinter), nullptr,
                                  nullptr, 0, DM_COPY | DM_PROMPT};
  const DWORD windows = plat_WindowCount();
  const DWORD pens = plat_GdiLiveCount(PLAT_GDI_PEN), brushes = plat_GdiLiveCount(PLAT_GDI_BRUSH);
  const DWORD fonts = plat_GdiLiveCount(PLAT_GDI_FONT), regions = plat_GdiLiveCount(PLAT_GDI_REGION);
  for (int refuse : {1, 2, 4}) {
    SCOPED_TRACE(refuse);
    host_ = FakeHost{};
    host_.refuse = refuse;
    PROPSHEETUI_INFO i = info(PROPSHEETUI_REASON_INIT, &document);
    EXPECT_EQ(ui_PropSheetHandler(UI_SHEET_KIND_DOCUMENT, &i, 0, &document), -1);
    EXPECT_EQ(i.UserData, 0u);
    // Adding stops at the refused page, which the module destroyed.
    EXPECT_EQ(host_.calls, refuse);
    EXPECT_EQ(host_.taken.size(), static_cast<size_t>(refuse - 1));
    ASSERT_EQ(host_.refused.size(), 1u);
    EXPECT_FALSE(DestroyPropertySheetPage(host_.refused[0]));
    dropTaken();
  }
  // Without a host, a header or a printer nothing starts.
  host_ = FakeHost{};
  PROPSHEETUI_INFO i = info(PROPSHEETUI_REASON_INIT, &document);
  i.pfnComPropSheet = nullptr;
  EXPECT_EQ(ui_PropSheetHandler(UI_SHEET_KIND_DOCUMENT, &i, 0, &document), -1);
  i = info(PROPSHEETUI_REASON_INIT, nullptr);
  EXPECT_EQ(ui_PropSheetHandler(UI_SHEET_KIND_DOCUMENT, &i, 0, nullptr), -1);
  document.hPrinter = nullptr;
  i = info(PROPSHEETUI_REASON_INIT, &document);
  EXPECT_EQ(ui_PropSheetHandler(UI_SHEET_KIND_DOCUMENT, &i, 0, &document), -1);
  EXPECT_EQ(host_.calls, 0);
  EXPECT_EQ(plat_WindowCount(), windows);
  EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_PEN), pens);
  EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_BRUSH), brushes);
  EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_FONT), fonts);
  EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_REGION), regions);
}

TEST_F(SheetInnerTest, SessionsOfAPrinterAndWithoutOne) {
  SheetSession* session = ui_CreateSession(printer_, nullptr);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->owner, nullptr);
  EXPECT_EQ(session->parent, nullptr);
  ASSERT_NE(session->current, nullptr);
  EXPECT_NE(session->current->devmode, nullptr);
  EXPECT_NE(session->initial, nullptr);
  // The driver data is the sheet's to open at its start.
  EXPECT_EQ(session->uiState->session, nullptr);
  ui_DestroySession(session);
  ui_DestroySession(nullptr);
  EXPECT_EQ(ui_CreateSession(nullptr, nullptr), nullptr);
  EXPECT_EQ(ui_PageCallback(nullptr, PSPCB_CREATE, nullptr), 1u);
}


// A page closed while active gets no deactivation; the colour sample it
// loaded at its activation goes with the sheet's end. The blocks live
// before the sheet are those left after it.
INT_PTR CALLBACK local_PlainPage(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

TEST_F(SheetInnerTest, TheColourSampleOfAPageClosedWhileActiveGoesWithTheSheet) {
  const DWORD blocks = plat_GlobalLiveCount();
  SheetSession* session = ui_CreateSession(printer_, nullptr);
  ASSERT_NE(session, nullptr);
  // A template without controls: style (WS_POPUP), extended style, no
  // items, 100 x 80 units, no menu, class or title.
  alignas(4) const WORD shape[] = {0, 0x8000, 0, 0, 0, 0, 0, 100, 80, 0, 0, 0};
  HWND page = CreateDialogIndirectParamW(nullptr, shape, nullptr, local_PlainPage, 0);
  ASSERT_NE(page, nullptr);
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(session));
  ASSERT_EQ(pvc_LoadColourCache(page), 0);
  EXPECT_NE(session->uiState->colourPictureCache, nullptr);
  DestroyWindow(page);
  EXPECT_NE(session->uiState->colourPictureCache, nullptr);
  ui_DestroySession(session);
  EXPECT_EQ(plat_GlobalLiveCount(), blocks);
  UiState empty{};
  EXPECT_FALSE(pvc_FreeColourCache(&empty));
  EXPECT_FALSE(pvc_FreeColourCache(nullptr));
}

}  // namespace
