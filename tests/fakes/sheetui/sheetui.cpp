// The test user-interface module sheetui.dll: a printer's configuration
// module with the sheet entry points of the driver's own module and
// synthetic pages, for the tests of the common property-sheet library, the
// spooler's calls and the printers folder's hosts.
//
// The document sheet has the pages 1001 (copies in edit 1101, orientation
// in combo 1102), 1002 (paper in list 1201, collate in check box 1202) and
// 1003 (a sub-dialog, a message box and a file dialog behind buttons); the
// device sheet has page 1004 (check box 1401 and edit 1402, stored as the
// printer data "SheetUiDuplex" and "SheetUiName"). Values go into the
// sheet's devmode through the field map as soon as a control changes;
// the first page to see PSN_APPLY reports CPSUI_OK for the first page
// handle (CPSFUNC_SET_RESULT), and SET_RESULT copies the devmode to pdmOut
// as the header's mode asks.
//
// Every entry point and page event appends a line to <root>/log/sheetui.log.
// <root>/log/sheetui.ctl, read at each INIT, tells pages how to answer:
//   "<template> <CODE> <answer> [times]"   e.g. "1001 KILLACTIVE 1 1"
//   "<template> changed"                   PSM_CHANGED at every activation
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fieldmap/fieldmap.h"
#include "platform/compstui.h"
#include "platform/platform.h"
#include "testpage.h"

namespace {

// Size of every devmode this module builds, merges or copies out, and the answer to a size query.
// It covers the public DEVMODEW plus the private bytes that dmDriverExtra accounts for.
constexpr DWORD kDevmodeBytes = DMA_DEVMODE_BYTES;
// Field ids handed to the field map by local_Read and local_Write, so the module itself needs no
// offsets into the devmode.
constexpr WORD kIdOrientation = 7;
constexpr WORD kIdPaper = 8;
constexpr WORD kIdCopies = 12;
constexpr WORD kIdCollate = 18;
// The index is the row in list 1201, so this array and kPaperNames must keep the same order: row 2
// stores 11 and shows "A5". The count 3 is also written out in local_Show, local_Command and
// DrvDeviceCapabilities, and has to change with the array.
constexpr short kPapers[] = {9, 1, 11};  // A4, Letter, A5
constexpr const char16_t* kPaperNames[] = {u"A4", u"Letter", u"A5"};

// Set by DllMain at process attach and cleared at detach. Without the field map the two function
// pointers stay null, and then local_Read gives 0 and local_Write does nothing.
HMODULE g_resources = nullptr;
HMODULE g_fieldmap = nullptr;
PFN_dma_GetValue g_getValue = nullptr;
PFN_dma_SetValue g_setValue = nullptr;

// Works on UTF-16 units, so a character outside ASCII becomes one '?' and a surrogate pair becomes
// two.
std::string local_Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// Opens, appends and closes for each line, so a line has left the stdio buffer before the next
// step runs. A folder or file that can't be opened loses the line without failing the caller.
void local_Log(const std::string& line) {
  const std::string folder = std::string(plat_GetMachineRoot()) + "/log";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  FILE* file = fopen((folder + "/sheetui.log").c_str(), "ab");
  if (file == nullptr) return;
  fprintf(file, "%s\n", line.c_str());
  fclose(file);
}

// One open sheet of the module.
struct SuiSheet {
  // Selects which of the two header pointers below is set; the other stays null. Both headers
  // belong to the caller and must outlive the sheet, because title, copy-out and printer handle
  // are read from them later.
  bool device = false;
  DOCUMENTPROPERTYHEADER* document = nullptr;
  DEVICEPROPERTYHEADER* deviceHeader = nullptr;
  std::vector<BYTE> devmode;
  // Held through unique_ptr so a TpgPage keeps its address while the vector grows; that address
  // goes into the page's property-sheet record.
  std::vector<std::unique_ptr<TpgPage>> pages;
  // In the order of pages. The first entry is the handle that SET_RESULT is reported for; freeing
  // the sheet does not destroy these handles, since the library has accepted them.
  std::vector<HPROPSHEETPAGE> handles;
  HANDLE hComPropSheet = nullptr;
  PFNCOMPROPSHEET pfnComPropSheet = nullptr;
  bool stepDone = false;  // the first page has seen this apply
  // Values of the device page. They live outside the devmode and reach the printer through
  // local_StoreDevice.
  bool duplex = false;
  std::u16string name;
};

// Relies on local_Init having put the sheet into the page's context before the page is created.
SuiSheet* local_SheetOf(TpgPage* page) { return static_cast<SuiSheet*>(page->context); }

// Returns 0 when the field map is absent, the devmode is too short or the lookup fails, so a
// caller can't tell these from a stored 0. The value is cut to 16 bits.
WORD local_Read(const std::vector<BYTE>& devmode, WORD id) {
  WORD type = 0;
  DWORD size = 0;
  uint64_t value = 0;
  if (g_getValue == nullptr || devmode.size() < kDevmodeBytes) return 0;
  if (g_getValue(id, const_cast<BYTE*>(devmode.data()), nullptr, &type, &size, &value, nullptr) != DMA_RC_OK) return 0;
  return static_cast<WORD>(value);
}

// Stores a 16-bit value. It silently leaves the devmode alone when the field map is absent or the
// buffer is too short, and the map's own result is not checked.
void local_Write(std::vector<BYTE>* devmode, WORD id, int value) {
  if (g_setValue == nullptr || devmode->size() < kDevmodeBytes) return;
  const SHORT number = static_cast<SHORT>(value);
  g_setValue(id, devmode->data(), nullptr, 2, sizeof number, &number);
}

// The module's default devmode: the printer's name, portrait, A4, one copy.
std::vector<BYTE> local_DefaultDevmode(LPCWSTR printer) {
  std::vector<BYTE> bytes(kDevmodeBytes, 0);
  DEVMODEW dm{};
  // Copies at most 31 units into the 32-unit name; the zeroed structure supplies the terminator. A
  // null printer leaves the name empty.
  for (size_t i = 0; printer != nullptr && printer[i] != 0 && i + 1 < 32; ++i) dm.dmDeviceName[i] = printer[i];
  dm.dmSpecVersion = 0x0401;
  dm.dmSize = sizeof(DEVMODEW);
  // Makes dmSize + dmDriverExtra equal kDevmodeBytes, the sum local_Merge demands, so a devmode
  // made here is accepted when it comes back as input.
  dm.dmDriverExtra = static_cast<WORD>(kDevmodeBytes - sizeof(DEVMODEW));
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLLATE;
  // The header has to go in before the field writes. Copied afterwards, it would overwrite
  // whatever they had put into the public part.
  memcpy(bytes.data(), &dm, sizeof dm);
  local_Write(&bytes, kIdOrientation, 1);
  local_Write(&bytes, kIdPaper, 9);
  local_Write(&bytes, kIdCopies, 1);
  local_Write(&bytes, kIdCollate, 0);
  return bytes;
}

// A devmode of the module's own size merges whole; others are ignored.
void local_Merge(std::vector<BYTE>* devmode, const DEVMODEW* in) {
  if (in == nullptr || in->dmSize != sizeof(DEVMODEW) || in->dmSize + in->dmDriverExtra != kDevmodeBytes) return;
  memcpy(devmode->data(), in, kDevmodeBytes);
}

void local_CopyOut(const std::vector<BYTE>& devmode, DOCUMENTPROPERTYHEADER* header) {
  if (header->pdmOut == nullptr) return;
  // A cbOut of 0 counts as a full-size buffer and a larger one is capped at kDevmodeBytes. A
  // smaller one gets a cut copy: with cbOut 100, the first 100 bytes.
  const size_t bytes = header->cbOut == 0 || header->cbOut >= kDevmodeBytes ? kDevmodeBytes : header->cbOut;
  memcpy(header->pdmOut, devmode.data(), bytes);
}

// Combo boxes and list boxes answer different messages for the selected row, so the window class
// picks the message. With nothing selected the result is -1, which callers have to handle.
int local_Selected(HWND control) {
  WCHAR name[32];
  GetClassNameW(control, name, 32);
  const bool combo = std::u16string_view(name) == u"ComboBox";
  return static_cast<int>(SendMessageW(control, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0));
}

// The pages' controls show the sheet's devmode.
void local_Show(SuiSheet* sheet, HWND window) {
  SetDlgItemInt(window, 1101, local_Read(sheet->devmode, kIdCopies), FALSE);
  // Orientation 2 is row 1; any other value, including the 0 of a failed read, shows row 0.
  SendDlgItemMessageW(window, 1102, CB_SETCURSEL, local_Read(sheet->devmode, kIdOrientation) == 2 ? 1 : 0, 0);
  const short paper = static_cast<short>(local_Read(sheet->devmode, kIdPaper));
  // A paper that is not in kPapers matches no row, and the list keeps the selection it had.
  for (int i = 0; i < 3; ++i)
    if (kPapers[i] == paper) SendDlgItemMessageW(window, 1201, LB_SETCURSEL, i, 0);
  CheckDlgButton(window, 1202, local_Read(sheet->devmode, kIdCollate) != 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(window, 1401, sheet->duplex ? BST_CHECKED : BST_UNCHECKED);
}

// Procedure of the modal sub-dialog. The button id passed to EndDialog becomes the return value of
// DialogBoxParamW in local_Command, so the log shows the same choice from both sides.
INT_PTR CALLBACK local_DetailsProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    WCHAR text[64];
    GetDlgItemTextW(window, 1511, text, 64);
    local_Log("details " + std::string(LOWORD(wParam) == IDOK ? "OK" : "Cancel") + " \"" + local_Narrow(text) + "\"");
    EndDialog(window, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// Takes a control's new value into the sheet at once. Nothing is read from the controls at
// PSN_APPLY, so a control missing here would never reach the result.
void local_Command(SuiSheet* sheet, HWND window, WPARAM wParam) {
  const WORD id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == 1101 && code == EN_CHANGE) {
    BOOL ok = FALSE;
    const UINT copies = GetDlgItemInt(window, 1101, &ok, FALSE);
    // An empty or non-numeric edit clears ok and keeps the last count. Replacing 5 by 12 passes
    // through empty, 1 and 12, and the devmode holds 5, 1 and 12 in turn.
    if (ok) local_Write(&sheet->devmode, kIdCopies, static_cast<int>(copies));
  } else if (id == 1102 && code == CBN_SELCHANGE) {
    // The reverse of local_Show: row 1 stores 2, while row 0 and no selection both store 1.
    local_Write(&sheet->devmode, kIdOrientation, local_Selected(GetDlgItem(window, 1102)) == 1 ? 2 : 1);
  } else if (id == 1201 && code == LBN_SELCHANGE) {
    const int row = local_Selected(GetDlgItem(window, 1201));
    // The range check also drops the -1 that local_Selected returns when no row is selected.
    if (row >= 0 && row < 3) local_Write(&sheet->devmode, kIdPaper, kPapers[row]);
  } else if (id == 1202 && code == BN_CLICKED) {
    local_Write(&sheet->devmode, kIdCollate, IsDlgButtonChecked(window, 1202) == BST_CHECKED ? 1 : 0);
  } else if (id == 1401 && code == BN_CLICKED) {
    sheet->duplex = IsDlgButtonChecked(window, 1401) == BST_CHECKED;
  } else if (id == 1402 && code == EN_CHANGE) {
    WCHAR text[64];
    GetDlgItemTextW(window, 1402, text, 64);
    sheet->name = text;
  } else if (id == 1302 && code == BN_CLICKED) {
    // Blocks until local_DetailsProc ends the dialog. The answer is IDOK or IDCANCEL, or -1 if the
    // dialog could not be created.
    const INT_PTR answer = DialogBoxParamW(g_resources, MAKEINTRESOURCEW(1501), window, local_DetailsProc, 0);
    local_Log("details answer " + std::to_string(answer));
  } else if (id == 1303 && code == BN_CLICKED) {
    const int answer = MessageBoxW(window, u"Check the settings", u"Warning", MB_OKCANCEL | MB_ICONWARNING);
    local_Log("warning answer " + std::to_string(answer));
    SetDlgItemTextW(window, 1301, answer == IDOK ? u"confirmed" : u"declined");
  } else if (id == 1304 && code == BN_CLICKED) {
    // Must start as an empty string, because the file dialog takes its initial file name from this
    // same buffer. nMaxFile counts characters, not bytes.
    WCHAR file[260] = u"";
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window;
    dialog.lpstrFile = file;
    dialog.nMaxFile = 260;
    // FALSE stands for a cancelled dialog and for a failed one alike, and both are logged as
    // cancelled.
    const BOOL chosen = GetOpenFileNameW(&dialog);
    local_Log("browse " + std::string(chosen ? "\"" + local_Narrow(file) + "\"" : "cancelled"));
    if (chosen) SetDlgItemTextW(window, 1301, file);
  }
}

// Fills the lists at WM_INITDIALOG and leaves selecting to local_Show at PSN_SETACTIVE, which
// needs the rows to exist. The strings go to 1102 and 1201 whatever the page is; a page without
// these controls ignores them.
void local_PageMessage(TpgPage* page, HWND window, UINT message, WPARAM wParam, LPARAM) {
  SuiSheet* sheet = local_SheetOf(page);
  if (message == WM_INITDIALOG) {
    // The order fixes the row numbers that local_Show and local_Command translate: Portrait is row
    // 0, Landscape row 1.
    for (const char16_t* text : {u"Portrait", u"Landscape"})
      SendDlgItemMessageW(window, 1102, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    for (const char16_t* text : kPaperNames)
      SendDlgItemMessageW(window, 1201, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    local_Log("page " + std::to_string(page->templateId) + " INIT");
    return;
  }
  if (message == WM_COMMAND) local_Command(sheet, window, wParam);
}

// Logs the page event together with the answer already held in *answer, which is read here but not
// changed.
void local_PageNotify(TpgPage* page, HWND window, UINT code, const PSHNOTIFY* notify, LRESULT* answer) {
  SuiSheet* sheet = local_SheetOf(page);
  const std::string name = "page " + std::to_string(page->templateId) + " " + tpg_CodeName(code);
  if (code == PSN_SETACTIVE) {
    // Rearms the report, so the next PSN_APPLY after an activation sends a result again.
    sheet->stepDone = false;
    local_Show(sheet, window);
  } else if (code == PSN_APPLY) {
    local_Log(name + " " + std::to_string(notify->lParam) + " begin");
    // Several pages can get PSN_APPLY for one OK. The first one sets the flag and reports; the
    // others find it set and just log, so the devmode or printer data is not stored once per page.
    if (!sheet->stepDone && !sheet->handles.empty()) {
      sheet->stepDone = true;
      // The library answers this by calling the module's sheet function with
      // PROPSHEETUI_REASON_SET_RESULT before it returns. The log line written there therefore
      // falls between this page's "begin" and "end".
      const LONG_PTR delivered = sheet->pfnComPropSheet(sheet->hComPropSheet, CPSFUNC_SET_RESULT,
                                                        reinterpret_cast<LPARAM>(sheet->handles[0]), CPSUI_OK);
      local_Log(name + " SET_RESULT -> " + std::to_string(delivered));
    }
    local_Log(name + " end -> " + std::to_string(*answer));
    return;
  }
  local_Log(name + " -> " + std::to_string(*answer));
}

// At page creation a return of 0 would keep the page from being created, hence the constant 1.
UINT CALLBACK local_PageCallback(HWND, UINT, LPPROPSHEETPAGEW) { return 1; }

// The control file's lines for the sheet's pages.
void local_ReadControl(SuiSheet* sheet) {
  FILE* file = fopen((std::string(plat_GetMachineRoot()) + "/log/sheetui.ctl").c_str(), "rb");
  if (file == nullptr) return;
  char line[256];
  while (fgets(line, sizeof line, file) != nullptr) {
    unsigned templateId = 0;
    char word[32] = {};
    long answer = 0;
    int times = 0;
    // The number of fields read decides the line's use. "1001 KILLACTIVE 1 1" gives four and sets
    // answer 1 with times 1; without the last number, times is passed as 0; "1002 changed" gives
    // two and sets just the flag. A blank line leaves templateId at 0, which fits no page.
    const int fields = sscanf(line, "%u %31s %ld %d", &templateId, word, &answer, &times);
    for (auto& page : sheet->pages) {
      if (page->templateId != templateId) continue;
      if (fields >= 2 && std::string(word) == "changed") page->changedOnSetActive = true;
      if (fields >= 3 && tpg_CodeOf(word) != 0) tpg_Answer(page.get(), tpg_CodeOf(word), answer, fields >= 4 ? times : 0);
    }
  }
  fclose(file);
}

// Frees the sheet and its TpgPage objects, but no page handles. A null sheet is fine.
void local_FreeSheet(SuiSheet* sheet) { delete sheet; }

// Builds the sheet and hands its pages to the library one by one. Success returns 1 with the sheet
// in info->UserData, where the later reasons find it; failure returns -1 with the sheet freed and
// UserData not set.
LONG local_Init(PPROPSHEETUI_INFO info, bool device) {
  auto* sheet = new SuiSheet();
  sheet->device = device;
  sheet->hComPropSheet = info->hComPropSheet;
  sheet->pfnComPropSheet = info->pfnComPropSheet;
  LPCWSTR printer = nullptr;
  if (device) {
    sheet->deviceHeader = reinterpret_cast<DEVICEPROPERTYHEADER*>(info->lParamInit);
    printer = sheet->deviceHeader != nullptr ? sheet->deviceHeader->pszPrinterName : nullptr;
  } else {
    sheet->document = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit);
    printer = sheet->document != nullptr ? sheet->document->pszPrinterName : nullptr;
  }
  if ((device && sheet->deviceHeader == nullptr) || (!device && sheet->document == nullptr)) {
    delete sheet;
    return -1;
  }
  sheet->devmode = local_DefaultDevmode(printer);
  // The defaults come first, so an input that is absent or of another size still leaves a complete
  // devmode.
  if (!device && (sheet->document->fMode & DM_IN_BUFFER) != 0) local_Merge(&sheet->devmode, sheet->document->pdmIn);
  const std::vector<DWORD> templates = device ? std::vector<DWORD>{1004} : std::vector<DWORD>{1001, 1002, 1003};
  for (DWORD id : templates) {
    auto page = std::make_unique<TpgPage>();
    page->context = sheet;
    page->onMessage = local_PageMessage;
    page->onNotify = local_PageNotify;
    page->templateId = id;
    sheet->pages.push_back(std::move(page));
  }
  local_ReadControl(sheet);
  for (auto& page : sheet->pages) {
    PROPSHEETPAGEW record = tpg_Record(g_resources, page->templateId, page.get(), PSP_USECALLBACK | PSP_HASHELP);
    record.pfnCallback = local_PageCallback;
    HPROPSHEETPAGE handle = CreatePropertySheetPageW(&record);
    // A page that could not be created and one the library refused both end up as 0, so the single
    // test below handles both.
    const LONG_PTR added =
        handle != nullptr
            ? info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(handle), 0)
            : 0;
    if (added == 0) {
      // A refused handle stays ours; the ones accepted are the library's.
      if (handle != nullptr) DestroyPropertySheetPage(handle);
      local_FreeSheet(sheet);
      return -1;
    }
    sheet->handles.push_back(handle);
  }
  info->UserData = reinterpret_cast<ULONG_PTR>(sheet);
  info->Result = 0;
  return 1;
}

// Needs the sheet that INIT left in UserData. The title is the caller's own string, not a copy,
// and the flags remove the Apply button.
LONG local_InfoHeader(PPROPSHEETUI_INFO info, LPARAM lParam) {
  auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
  auto* sheet = reinterpret_cast<SuiSheet*>(info->UserData);
  if (header == nullptr || sheet == nullptr) return -1;
  header->Flags = PSUIHDRF_PROPTITLE | PSUIHDRF_NOAPPLYNOW;
  header->pTitle = sheet->device ? sheet->deviceHeader->pszPrinterName : sheet->document->pszPrinterName;
  header->hInst = g_resources;
  header->IconID = 100;
  return 1;
}

void local_StoreDevice(SuiSheet* sheet) {
  const bool permission = (sheet->deviceHeader->Flags & DPS_NOPERMISSION) == 0;
  local_Log(std::string("device store permission=") + (permission ? "yes" : "no"));
  if (!permission) return;
  const DWORD duplex = sheet->duplex ? 1 : 0;
  SetPrinterDataW(sheet->deviceHeader->hPrinter, const_cast<LPWSTR>(u"SheetUiDuplex"), REG_DWORD,
                  reinterpret_cast<LPBYTE>(const_cast<DWORD*>(&duplex)), sizeof duplex);
  // The size is in bytes and includes the terminator: the name "abc" is stored as (3 + 1) * 2 = 8
  // bytes.
  SetPrinterDataW(sheet->deviceHeader->hPrinter, const_cast<LPWSTR>(u"SheetUiName"), REG_SZ,
                  reinterpret_cast<LPBYTE>(sheet->name.data()), static_cast<DWORD>((sheet->name.size() + 1) * 2));
}

// Common dispatcher of both sheet entry points. The meaning of lParam depends on the reason: a
// header to fill for GET_INFO_HEADER, a SETRESULT_INFO for SET_RESULT. Unknown reasons get -1.
LONG local_Sheets(PPROPSHEETUI_INFO info, LPARAM lParam, bool device) {
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: return local_Init(info, device);
    case PROPSHEETUI_REASON_GET_INFO_HEADER: return local_InfoHeader(info, lParam);
    case PROPSHEETUI_REASON_SET_RESULT: {
      auto* sheet = reinterpret_cast<SuiSheet*>(info->UserData);
      const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
      if (sheet == nullptr || result == nullptr) return -1;
      // Any other result, such as cancel, leaves pdmOut and the printer data untouched, but is
      // still passed on through info->Result.
      if (result->Result == CPSUI_OK) {
        if (device) {
          local_StoreDevice(sheet);
        } else if ((sheet->document->fMode & (DM_COPY | DM_UPDATE)) != 0) {
          local_CopyOut(sheet->devmode, sheet->document);
        }
      }
      local_Log("SET_RESULT " + std::to_string(result->Result));
      info->Result = static_cast<ULONG_PTR>(result->Result);
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      local_FreeSheet(reinterpret_cast<SuiSheet*>(info->UserData));
      // Cleared so that a later call for this sheet finds null and gets -1 instead of using freed
      // memory.
      info->UserData = 0;
      return 1;
    default:
      return -1;
  }
}

// The document merge without a sheet.
LONG local_NoSheet(DOCUMENTPROPERTYHEADER* header) {
  if (header == nullptr) return -1;
  if (header->fMode == 0 || header->pdmOut == nullptr) return static_cast<LONG>(kDevmodeBytes);
  std::vector<BYTE> devmode = local_DefaultDevmode(header->pszPrinterName);
  if ((header->fMode & DM_IN_BUFFER) != 0) local_Merge(&devmode, header->pdmIn);
  if ((header->fMode & (DM_COPY | DM_UPDATE)) != 0) local_CopyOut(devmode, header);
  return 1;
}

// Returns the library's answer and puts the sheet's result into *result. If the library or its
// entry point is missing the answer is -1 and *result is 0. The library can be released straight
// away because the sheet is modal and has closed by then.
LONG local_CommonSheet(HWND window, PFNPROPSHEETUI callback, LPARAM lParam, LONG* result) {
  HMODULE library = LoadLibraryW(u"compstui.dll");
  auto entry = library != nullptr ? reinterpret_cast<PFN_CommonPropertySheetUIW>(
                                        reinterpret_cast<void*>(GetProcAddress(library, "CommonPropertySheetUIW")))
                                  : nullptr;
  DWORD reported = 0;
  const LONG answer = entry != nullptr ? entry(window, callback, lParam, &reported) : -1;
  if (library != nullptr) FreeLibrary(library);
  *result = static_cast<LONG>(reported);
  return answer;
}

// Pads to two hex digits, so mode 4 is logged as "0x04".
std::string local_Mode(DWORD mode) {
  char text[16];
  snprintf(text, sizeof text, "0x%02x", static_cast<unsigned>(mode));
  return text;
}

}  // namespace

// With a null info, lParam is the document header itself and no sheet is shown; otherwise its
// meaning follows info->Reason.
DRV_EXPORT LONG DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
  if (info == nullptr) {
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
    const LONG answer = local_NoSheet(header);
    local_Log("DrvDocumentPropertySheets null fMode=" + local_Mode(header != nullptr ? header->fMode : 0) +
              " cbOut=" + std::to_string(header != nullptr ? header->cbOut : 0) + " -> " + std::to_string(answer));
    return answer;
  }
  return local_Sheets(info, lParam, false);
}

// Unlike the document entry point it has no form without a sheet, so a null info is an error.
DRV_EXPORT LONG DrvDevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
  if (info == nullptr || (info->Reason == PROPSHEETUI_REASON_INIT && info->lParamInit == 0)) return -1;
  return local_Sheets(info, lParam, true);
}

DRV_EXPORT LONG DrvDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, PDEVMODEW output,
                                      PDEVMODEW input, DWORD mode) {
  // A size query returns here before anything is logged.
  if (mode == 0 || output == nullptr) return static_cast<LONG>(kDevmodeBytes);
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = printer;
  header.pszPrinterName = deviceName;
  header.pdmIn = input;
  header.pdmOut = output;
  // This interface carries no buffer size, so the caller's output must have room for
  // kDevmodeBytes, as the size query reports.
  header.cbOut = kDevmodeBytes;
  header.fMode = mode;
  LONG result = 0;
  if ((mode & DM_PROMPT) != 0) {
    // A negative answer means no sheet was shown and overrides the result. Otherwise the result
    // the sheet reported stands: CPSUI_OK is 1, cancel is 0.
    if (local_CommonSheet(window, DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), &result) < 0)
      result = -1;
  } else {
    result = local_NoSheet(&header);
  }
  local_Log("DrvDocumentProperties fMode=" + local_Mode(mode) + " -> " + std::to_string(result));
  // Translates to dialog ids: a positive result becomes 1 (IDOK), 0 becomes 2 (IDCANCEL), and a
  // negative error passes unchanged.
  return result > 0 ? 1 : result == 0 ? 2 : result;
}

DRV_EXPORT LONG DrvAdvancedDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, PDEVMODEW output,
                                              PDEVMODEW input) {
  const LONG answer = output != nullptr
                          ? DrvDocumentProperties(window, printer, deviceName, output, input, DM_COPY | DM_PROMPT | DM_ADVANCED)
                          : static_cast<LONG>(kDevmodeBytes);
  local_Log("DrvAdvancedDocumentProperties -> " + std::to_string(answer));
  // Turns the dialog id into success or not: 1 stays 1, while cancel (2) and errors (-1) become 0.
  // A call without an output buffer counts as success, although the log shows the size.
  return answer == 1 || output == nullptr ? 1 : 0;
}

DRV_EXPORT BOOL PrinterProperties(HWND window, HANDLE printer) {
  // Whether the user may change the printer's data decides the sheet's permission.
  const DWORD one = 1;
  // The probe is a real write: where it succeeds, the value "Permission" stays in the printer's
  // data.
  const bool writable = SetPrinterDataW(printer, const_cast<LPWSTR>(u"Permission"), REG_DWORD,
                                        reinterpret_cast<LPBYTE>(const_cast<DWORD*>(&one)), sizeof one) == ERROR_SUCCESS;
  DEVICEPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.Flags = writable ? 0 : DPS_NOPERMISSION;
  header.hPrinter = printer;
  LONG result = 0;
  const LONG shown = local_CommonSheet(window, DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&header), &result);
  local_Log("PrinterProperties -> " + std::to_string(shown));
  // Tells whether the sheet was shown, not how it was closed; cancelling also gives TRUE.
  return shown > 0 ? TRUE : FALSE;
}

// An unsupported capability keeps 0xFFFFFFFF, which the log prints as -1 through the cast to LONG.
DRV_EXPORT DWORD DrvDeviceCapabilities(HANDLE, LPWSTR deviceName, WORD capability, void* output, PDEVMODEW) {
  DWORD answer = 0xFFFFFFFFu;
  switch (capability) {
    case 2:  // DC_PAPERS
      // Without a buffer the caller just learns the count; with one it must have room for three
      // 16-bit values.
      if (output != nullptr) memcpy(output, kPapers, sizeof kPapers);
      answer = 3;
      break;
    case 17: answer = 90; break;  // DC_ORIENTATION
    case 18: answer = 99; break;  // DC_COPIES
    default: break;
  }
  local_Log("DrvDeviceCapabilities " + local_Narrow(deviceName != nullptr ? deviceName : u"") + " " +
            std::to_string(capability) + " -> " + std::to_string(static_cast<LONG>(answer)));
  return answer;
}

// The resource module and the field map of the module's word size, both
// found by bare name beside the module.
DRV_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    // Loaded as data, because just the dialogs and other resources are used. It is required:
    // without it attach returns FALSE and the module fails to load, whereas a missing field map is
    // tolerated.
    g_resources = LoadLibraryExW(u"sheetui.rsb", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    g_fieldmap = LoadLibraryW(sizeof(void*) == 8 ? u"fieldmap64.dll" : u"fieldmap32.dll");
    if (g_fieldmap != nullptr) {
      g_getValue = reinterpret_cast<PFN_dma_GetValue>(reinterpret_cast<void*>(GetProcAddress(g_fieldmap, "dma_GetValue")));
      g_setValue = reinterpret_cast<PFN_dma_SetValue>(reinterpret_cast<void*>(GetProcAddress(g_fieldmap, "dma_SetValue")));
    }
    return g_resources != nullptr ? TRUE : FALSE;
  }
  if (reason == DLL_PROCESS_DETACH) {
    if (g_fieldmap != nullptr) FreeLibrary(g_fieldmap);
    if (g_resources != nullptr) FreeLibrary(g_resources);
    // The function pointers point into the library just freed, so they are cleared along with the
    // handles.
    g_fieldmap = g_resources = nullptr;
    g_getValue = nullptr;
    g_setValue = nullptr;
  }
  return TRUE;
}
