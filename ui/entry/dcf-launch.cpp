// The device page's launch actions: the printer's own local tool, when the
// model registered one and the printer is on a language-monitor port, or
// the printer's web page at the network address devconfig finds.
#include <cstring>

#include "../../devconfig/adc_api.h"  // devconfig's interface
#include "common/ddd.h"
#include "common/module.h"
#include "common/spl.h"
#include "common/text.h"
#include "common/ui-state.h"
#include "dcf.h"

namespace {

constexpr UINT kToolKeyString = 9400;
constexpr UINT kToolModelsString = 9401;
constexpr UINT kToolValueString = 9402;
constexpr int kRegistryTextChars = 254;

std::u16string local_Resource(UINT id) {
  WCHAR text[kRegistryTextChars + 1] = {};
  HMODULE resources = cmn_GetResourceModule();
  if (!resources || LoadStringW(resources, id, text, kRegistryTextChars + 1) <= 0) return {};
  text[kRegistryTextChars] = 0;
  return text;
}

// A dotted IPv4 address: four numbers 0-255 of at most three digits.
bool local_IsIpv4(const std::string& text) {
  int parts = 0;
  size_t i = 0;
  while (parts < 4) {
    size_t digits = 0;
    int value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 3) {
      value = value * 10 + (text[i] - '0');
      ++i;
      ++digits;
    }
    if (digits == 0 || value > 255) return false;
    ++parts;
    if (parts < 4) {
      if (i >= text.size() || text[i] != '.') return false;
      ++i;
    }
  }
  return i == text.size();
}

}  // namespace

// dcf_FindNetworkAddress: the address devconfig reports in mode 2 with the
// stored address as its try address. 1 with *address, else 0.
BOOL dcf_FindNetworkAddress(HWND page, DdmSession* session, const WCHAR* storedAddress, const WCHAR* modelName,
                            std::string* address) {
  UiState* state = ui_GetUiState(page);
  if (!state || !session || !address) return FALSE;
  if (!state->portName) ui_LoadPortName(state);
  DcfOpenArgs args;
  if (!dcf_BuildOpenArgs(session, state->portName ? state->portName : u"", modelName ? modelName : u"", &args))
    return FALSE;
  const std::string tryAddress = dcf_ToAnsi(storedAddress ? storedAddress : u"");
  AdcDevice* device = dcf_OpenSession(page, &args, DCF_MODE_ADDRESS, tryAddress.c_str());
  if (!device) return FALSE;
  char text[ADC_STRING_BUFFER + 1] = {};
  const bool read = dcf_CallGetValueString(device, ADC_KEY_NETWORKADDRESS, 0, text) == ADC_SUCCESS;
  dcf_CallCloseDevice(device);
  if (!read) return FALSE;
  text[ADC_STRING_BUFFER] = 0;
  *address = text;
  return TRUE;
}

// dcf_LaunchLocalTool: the tool registered for the model (key 9400 +
// 9401 + model name under HKLM; its path is value 9402 of key 9400),
// started as "<path>" /L:<printer> with its window shown. 1 started.
BOOL dcf_LaunchLocalTool(HANDLE printer, DdmSession* session) {
  if (!printer || !session) return FALSE;
  const std::u16string key = local_Resource(kToolKeyString);
  const std::u16string models = local_Resource(kToolModelsString);
  const std::u16string valueName = local_Resource(kToolValueString);
  if (key.empty() || valueName.empty()) return FALSE;
  DddHeaderRecord* header = nullptr;
  if (ddd_ReadHeader(&session->main, &header) != DDD_OK || !header) return FALSE;
  const std::u16string model(header->modelName, plat_wcsnlen(header->modelName, 64));
  DddRecord* record = header;
  ddd_FreeRecord(&record, 1);
  HKEY modelKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (key + models + model).c_str(), 0, KEY_READ, &modelKey) != ERROR_SUCCESS)
    return FALSE;
  RegCloseKey(modelKey);
  HKEY toolKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &toolKey) != ERROR_SUCCESS) return FALSE;
  WCHAR path[MAX_PATH + 1] = {};
  DWORD type = 0, size = sizeof(path) - sizeof(WCHAR);
  const LSTATUS status = RegQueryValueExW(toolKey, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
  RegCloseKey(toolKey);
  if (status != ERROR_SUCCESS || type != REG_SZ || !path[0]) return FALSE;
  auto* info = static_cast<PRINTER_INFO_2W*>(spl_GetPrinterInfo(printer, 2));
  if (!info) return FALSE;
  const std::u16string name = info->pPrinterName ? info->pPrinterName : u"";
  cmn_SafeGlobalFree(info);
  // A quote in the name would end the tool's path argument early.
  if (name.empty() || name.find(u'"') != std::u16string::npos) return FALSE;
  std::u16string line = u"\"" + std::u16string(path) + u"\" /L:" + name;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(path, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return FALSE;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return TRUE;
}

// dcf_OpenWebPage: see the header. The page's stored network address
// (0x2011) is devconfig's first try; only a dotted IPv4 address goes into
// the web page's address.
BOOL dcf_OpenWebPage(ControlContext* context) {
  if (!context) return FALSE;
  HWND page = ctx_GetWindow(context);
  UiState* state = ui_GetUiState(page);
  DdmSession* session = ctx_GetDriverData(context);
  if (!state || !session) return FALSE;
  if (state->printer && dcf_UsesLanguageMonitor(state->printer) && dcf_LaunchLocalTool(state->printer, session))
    return TRUE;
  SettingValue stored{}, model{};
  if (!ctx_GetSettingValue(context, DCF_NETWORK_ADDRESS, &stored) || !ctx_GetSettingValue(context, DCF_MODEL_NAME, &model) ||
      stored.type != CMN_TYPE_WSTR || model.type != CMN_TYPE_WSTR)
    return FALSE;
  std::string address;
  if (!dcf_FindNetworkAddress(page, session, stored.value.text, model.value.text, &address) || !local_IsIpv4(address))
    return FALSE;
  std::u16string url = u"http://";
  for (char c : address) url += static_cast<char16_t>(c);
  url += u"/";
  const auto answer = reinterpret_cast<INT_PTR>(ShellExecuteW(page, u"open", url.c_str(), nullptr, nullptr, SW_SHOW));
  return answer > 32;
}
