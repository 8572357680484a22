// The hosts: an application's print dialog, the printers folder's Printing
// Preferences and Printer Properties, and a plain sheet of pages.
#include <cstring>

#include "sht-private.h"

namespace {

// A host's top-level window, destroyed with the guard.
struct HostWindow {
  HWND window = nullptr;
  explicit HostWindow(const std::u16string& title) {
    // A second registration of the class fails harmlessly.
    WNDCLASSW cls{};
    // The window needs no behaviour of its own, as it serves as the owner of the sheets and
    // dialogs.
    cls.lpfnWndProc = DefWindowProcW;
    cls.lpszClassName = u"ShtHostWindow";
    RegisterClassW(&cls);
    window = CreateWindowExW(0, u"ShtHostWindow", title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480,
                             nullptr, nullptr, nullptr, nullptr);
  }
  ~HostWindow() {
    // The window may already be gone by the time the guard ends, so the handle is tested before it
    // is destroyed.
    if (window != nullptr && IsWindow(window)) DestroyWindow(window);
  }
};

struct Printer {
  HANDLE handle = nullptr;
  ~Printer() {
    if (handle != nullptr) ClosePrinter(handle);
  }
};

// A module loaded by file name for the host's call, and one export.
struct Module {
  HMODULE module = nullptr;
  ~Module() {
    if (module != nullptr) FreeLibrary(module);
  }
  // Gives null both when the module did not load and when it lacks the export, so a caller can
  // make one test for the two.
  void* Get(const char* name) const {
    return module != nullptr ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
  }
};

// Records the failure and nothing more: the caller must return by itself, and ok and answer keep
// their values.
void local_Fail(ShtRun* run, const std::string& why) { run->result->failures.push_back(why); }

// The printer's configuration module, as its driver information names it.
bool local_LoadConfig(HANDLE printer, Module* config) {
  DWORD needed = 0;
  // The first call has no buffer and serves to learn the size. If needed stays below the fixed
  // record, there is no driver information to fetch.
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_2W)) return false;
  std::vector<BYTE> info(needed, 0);
  if (!GetPrinterDriverW(printer, nullptr, 2, info.data(), needed, &needed)) return false;
  DRIVER_INFO_2W driver{};
  memcpy(&driver, info.data(), sizeof driver);
  if (driver.pConfigFile == nullptr || driver.pConfigFile[0] == 0) return false;
  // The file name points into info, so the library is loaded while that buffer still lives. The
  // caller's Module then owns the handle and frees it.
  config->module = LoadLibraryW(driver.pConfigFile);
  return config->module != nullptr;
}

// The printer's stored default devmode (level 2), empty when it has none.
std::vector<BYTE> local_StoredDevmode(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return {};
  std::vector<BYTE> info(needed, 0);
  if (!GetPrinterW(printer, 2, info.data(), needed, &needed)) return {};
  PRINTER_INFO_2W record{};
  memcpy(&record, info.data(), sizeof record);
  if (record.pDevMode == nullptr) return {};
  DEVMODEW head{};
  memcpy(&head, record.pDevMode, sizeof head);
  const auto* bytes = reinterpret_cast<const BYTE*>(record.pDevMode);
  // A devmode is its public part followed by the driver's private bytes: dmSize 220 and
  // dmDriverExtra 100 make 320 bytes to copy.
  const size_t size = static_cast<size_t>(head.dmSize) + head.dmDriverExtra;
  if (bytes < info.data() || bytes + size > info.data() + info.size()) return {};
  return std::vector<BYTE>(bytes, bytes + size);
}

// The driver's devmode: its size, and its default (or the merge of in).
LONG local_DriverSize(HWND window, HANDLE printer, std::u16string* name) {
  // With a mode of 0 the call shows no dialog and returns the bytes a full devmode needs, private
  // part included; a negative value is an error.
  return DocumentPropertiesW(window, printer, name->data(), nullptr, nullptr, 0);
}

std::vector<BYTE> local_DriverDevmode(HWND window, HANDLE printer, std::u16string* name) {
  const LONG size = local_DriverSize(window, printer, name);
  if (size <= 0) return {};
  std::vector<BYTE> out(static_cast<size_t>(size), 0);
  // No input devmode and no prompt flag, so the driver fills the buffer with its defaults without
  // showing a dialog.
  if (DocumentPropertiesW(window, printer, name->data(), reinterpret_cast<PDEVMODEW>(out.data()), nullptr,
                          DM_OUT_BUFFER) <= 0)
    return {};
  return out;
}

// The folder's own top callback: it nests the driver's sheet.
struct FolderSheet {
  std::u16string title;
  PFNPROPSHEETUI child = nullptr;
  LPARAM childInit = 0;
};

LONG CALLBACK local_FolderCallback(PPROPSHEETUI_INFO info, LPARAM lParam) {
  auto* sheet = reinterpret_cast<FolderSheet*>(info->lParamInit);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      // The driver's callback is added as a child with its own init value. A zero handle means
      // that it could not be added, and the negative answer then reports that the start failed.
      return info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PFNPROPSHEETUIW,
                                   reinterpret_cast<LPARAM>(sheet->child), sheet->childInit) != 0
                 ? 1
                 : -1;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
      header->Flags = 0;  // Apply stays
      header->pTitle = sheet->title.data();
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
      // Passes the nested sheet's result on as the result of the folder's own level.
      info->Result = static_cast<ULONG_PTR>(reinterpret_cast<const SETRESULT_INFO*>(lParam)->Result);
      return 1;
    default:
      return 1;
  }
}

// CommonPropertySheetUIW of the library loaded by name, with owner.
LONG local_RunCommonSheet(ShtRun* run, HWND owner, PFNPROPSHEETUI callback, LPARAM lParam) {
  Module library;
  library.module = LoadLibraryW(u"compstui.dll");
  auto common = reinterpret_cast<PFN_CommonPropertySheetUIW>(library.Get("CommonPropertySheetUIW"));
  if (common == nullptr) {
    local_Fail(run, "the common property-sheet library compstui.dll cannot be loaded");
    return -1;
  }
  DWORD result = 0;
  // The call returns when the sheet has closed, and library is released after that. Freed any
  // earlier, the code would vanish under the open sheet. The callers judge by the returned value,
  // so result is not read.
  return common(owner, callback, lParam, &result);
}

LONG local_RunFolderSheet(ShtRun* run, HWND folder, FolderSheet* sheet) {
  return local_RunCommonSheet(run, folder, local_FolderCallback, reinterpret_cast<LPARAM>(sheet));
}

// The folder's sheet: the configuration module's callback (export)
// nested under the folder's own, titled name + suffix. False when the
// module has no such export.
bool local_FolderSheet(ShtRun* run, HWND folder, HANDLE printer, const std::u16string& name, const char* exportName,
                       const std::u16string& suffix, LPARAM childInit) {
  // Declared ahead of the sheet and freed at the end of the function, because the export runs
  // inside this module for as long as the sheet is open.
  Module config;
  void* entry = local_LoadConfig(printer, &config) ? config.Get(exportName) : nullptr;
  if (entry == nullptr) {
    local_Fail(run, std::string("the printer's configuration module has no ") + exportName);
    return false;
  }
  FolderSheet sheet;
  sheet.title = name + suffix;
  sheet.child = reinterpret_cast<PFNPROPSHEETUI>(entry);
  sheet.childInit = childInit;
  run->result->answer = local_RunFolderSheet(run, folder, &sheet);
  run->result->ok = run->result->answer == CPSUI_OK;
  // True means that the sheet was attempted, not that it was accepted: after a cancel this is
  // still true while ok is false.
  return true;
}

void local_Preferences(ShtRun* run, HANDLE printer, std::u16string* name) {
  const ShtHostTexts& texts = run->request->texts;
  HostWindow folder(texts.folderTitle);
  std::vector<BYTE> stored = local_StoredDevmode(printer);
  const LONG size = local_DriverSize(folder.window, printer, name);
  // Zeroed so that an untouched buffer can be told apart later by its dmSize of 0. When the size
  // query fails the buffer is empty, and the header gets a null pdmOut with cbOut 0.
  std::vector<BYTE> out(size > 0 ? static_cast<size_t>(size) : 0, 0);
  // The header holds plain pointers to name, stored and out, so none of them may be resized or
  // destroyed before the sheet has returned.
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = printer;
  header.pszPrinterName = name->data();
  header.pdmIn = stored.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(stored.data());
  header.pdmOut = out.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(out.data());
  header.cbOut = static_cast<DWORD>(out.size());
  header.fMode = DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT | DM_USER_DEFAULT;
  // Records the starting settings before the sheet can change anything. With no stored devmode the
  // driver's default is reported, while pdmIn stays null.
  run->result->devmodeIn = stored.empty() ? local_DriverDevmode(folder.window, printer, name) : stored;
  if (!local_FolderSheet(run, folder.window, printer, *name, "DrvDocumentPropertySheets", texts.prefsSuffix,
                         reinterpret_cast<LPARAM>(&header)))
    return;
  if (run->result->ok) run->result->devmodeOut = out;
  // The folder keeps what the sheet last handed back (at OK or Apply) as
  // the user's default devmode, which the next sheet and print start from.
  DEVMODEW head{};
  if (out.size() >= sizeof head) memcpy(&head, out.data(), sizeof head);
  // This point is also reached after a cancel, since an earlier Apply may have filled out. A
  // dmSize of 0 means that nothing was handed back; otherwise both parts must fit, so 220 + 100
  // needs at least 320 bytes.
  if (head.dmSize == 0 || static_cast<size_t>(head.dmSize) + head.dmDriverExtra > out.size()) return;
  // Level 9 is the default devmode of the current user, so the printer's shared default from level
  // 2 stays as it was.
  PRINTER_INFO_9W user{reinterpret_cast<PDEVMODEW>(out.data())};
  if (!SetPrinterW(printer, 9, reinterpret_cast<LPBYTE>(&user), 0))
    local_Fail(run, "the user's default devmode cannot be stored (error " + std::to_string(GetLastError()) + ")");
}

void local_Device(ShtRun* run, HANDLE printer, std::u16string* name) {
  const ShtHostTexts& texts = run->request->texts;
  HostWindow folder(texts.folderTitle);
  // The user may change the printer's data when a write of it goes through.
  const DWORD one = 1;
  // Tests the right by really writing a DWORD of 1 under this value name, so the value remains in
  // the printer's data afterwards. A refused write makes the sheet open with DPS_NOPERMISSION.
  const bool writable = SetPrinterDataW(printer, const_cast<LPWSTR>(u"Permission"), REG_DWORD,
                                        reinterpret_cast<LPBYTE>(const_cast<DWORD*>(&one)), sizeof one) == ERROR_SUCCESS;
  DEVICEPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.Flags = writable ? 0 : DPS_NOPERMISSION;
  header.hPrinter = printer;
  header.pszPrinterName = name->data();
  // The returned bool can be dropped, as a missing export has already been recorded and there is
  // no devmode to collect here.
  local_FolderSheet(run, folder.window, printer, *name, "DrvDevicePropertySheets", texts.deviceSuffix,
                    reinterpret_cast<LPARAM>(&header));
}

void local_Application(ShtRun* run, HANDLE printer, std::u16string* name) {
  HostWindow application(run->request->texts.appTitle);
  std::vector<BYTE> in = run->request->devmodeIn;
  // An application asks the driver's size once: the default it fetched
  // has that size.
  const bool fetched = in.empty();
  if (fetched) in = local_DriverDevmode(application.window, printer, name);
  // A devmode from the request may differ in size from the driver's, so the driver is asked in
  // that case. It is also asked when the fetch gave nothing, and then a size of 0 or less ends the
  // run below.
  const LONG size = fetched && !in.empty() ? static_cast<LONG>(in.size())
                                           : local_DriverSize(application.window, printer, name);
  if (size <= 0) {
    local_Fail(run, "the printer's configuration module gives no devmode size");
    return;
  }
  std::vector<BYTE> out(static_cast<size_t>(size), 0);
  run->result->devmodeIn = in;
  // With an empty in the pointer is null, and the driver starts from its own defaults. The dialog
  // is modal, so out is complete when the call returns.
  run->result->answer = DocumentPropertiesW(application.window, printer, name->data(),
                                            reinterpret_cast<PDEVMODEW>(out.data()),
                                            in.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(in.data()),
                                            DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT);
  run->result->ok = run->result->answer == IDOK;
  // After a cancel devmodeOut is left alone, so the contents of out do not pass for accepted
  // settings.
  if (run->result->ok) run->result->devmodeOut = out;
}

}  // namespace

void sht_OpenHost(ShtRun* run) {
  const ShtRequest& request = *run->request;
  // The common and plain sheets need no printer, so they are dealt with before one is opened.
  if (request.host == SHT_HOST_COMMON) {
    if (request.common == nullptr) {
      local_Fail(run, "a common sheet needs its callback");
      return;
    }
    HostWindow folder(request.texts.folderTitle);
    run->result->answer = local_RunCommonSheet(run, folder.window, request.common, request.commonInit);
    run->result->ok = run->result->answer == CPSUI_OK;
    return;
  }
  if (request.host == SHT_HOST_PLAIN) {
    if (request.plain == nullptr) {
      local_Fail(run, "a plain sheet needs its header");
      return;
    }
    run->result->answer = static_cast<LONG>(PropertySheetW(request.plain));
    // A cancelled sheet returns 0 and a failed one -1, so both leave ok false, with answer telling
    // them apart.
    run->result->ok = run->result->answer == 1;
    return;
  }
  Printer printer;
  // A copy, because the printer calls take a pointer to writable characters and the request is
  // const. The Printer guard above closes the handle after the chosen host has returned.
  std::u16string name = request.printer;
  if (!OpenPrinterW(name.data(), &printer.handle, nullptr)) {
    local_Fail(run, "no printer \"" + sht_Narrow(name) + "\" is installed");
    return;
  }
  switch (request.host) {
    case SHT_HOST_APP: local_Application(run, printer.handle, &name); break;
    case SHT_HOST_PREFS: local_Preferences(run, printer.handle, &name); break;
    case SHT_HOST_DEVICE: local_Device(run, printer.handle, &name); break;
    default: local_Fail(run, "unknown host"); break;
  }
}
