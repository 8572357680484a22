// The start of the manual-duplex guide: once the job exists in the spooler
// the guide program named by the driver data is started with the job's
// identifier, the language of the driver's texts, the paper source, the
// printer name and the duplex setting on its command line. The job never
// waits for it, and a missing program or a failed start does not fail it.
#include <cstring>
#include <string>

#include "common/devmode-save.h"
#include "common/migrate.h"
#include "common/module.h"
#include "common/session.h"
#include "common/spl.h"
#include "common/text.h"
#include "docev.h"

namespace {

constexpr DWORD kGuideFileEntry = 14;
constexpr UINT kLanguageString = 5146;
constexpr int kLanguageChars = 4;
constexpr size_t kPrinterNameChars = 256;
constexpr DDMID kPaperSource = 265;
constexpr DDMID kDuplex = 16;

// The option names the guide looks for in its argument text.
constexpr const char16_t* kOptionNames[] = {u"ID:", u"LOCALE:", u"TRAY:", u"DUPLEX:", u"PNAME:"};

WCHAR local_Upper(WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - u'a' + u'A') : c; }

bool local_Contains(const std::u16string& text, const char16_t* word) {
  const size_t n = std::char_traits<char16_t>::length(word);
  for (size_t i = 0; i + n <= text.size(); ++i) {
    size_t k = 0;
    while (k < n && local_Upper(text[i + k]) == word[k]) ++k;
    if (k == n) return true;
  }
  return false;
}

// A printer name the guide would read options from: a "/" and an option
// name anywhere in it.
bool local_ChangesTheOptions(const std::u16string& name) {
  if (name.find(u'/') == std::u16string::npos) return false;
  for (const char16_t* word : kOptionNames)
    if (local_Contains(name, word)) return true;
  return false;
}

std::u16string local_Decimal(long long value) {
  WCHAR text[24] = {};
  wsprintfW(text, u"%I64d", value);
  return text;
}

}  // namespace

// docev_LaunchDuplexAid: starts the guide for job jobId. Returns 1 (also
// when no program is named, the name is refused or the start fails), -1
// without a context, when the settings or the printer data cannot be had or
// the printer's name cannot be read.
int docev_LaunchDuplexAid(HANDLE printer, HDC dc, DWORD jobId) {
  JobEventContext* context = docev_FindContext(printer);
  if (!context) return DOCEV_FAIL;
  if (docev_Escape(dc, PESC_GET_SETTINGS, 0, nullptr, PESC_SETTINGS_BYTES, context->devmode) <= 0)
    return DOCEV_FAIL;
  {
    DdmSession* session = ddm_OpenSession(printer);
    const BOOL filled = session && dm_InitFromPrinterData(printer, docev_PrinterData(context), session);
    if (session) ddm_CloseSession(session);
    if (!filled) return DOCEV_FAIL;
  }
  WCHAR* program = ddd_GetDLLName(printer, kGuideFileEntry);
  WCHAR language[kLanguageChars + 1] = {};
  if (HMODULE resources = cmn_GetResourceModule())
    LoadStringW(resources, kLanguageString, language, kLanguageChars + 1);
  LONG tray = 0;
  LONG duplex = 0;
  docev_ReadNumber(docev_Devmode(context), docev_PrinterData(context), kPaperSource, &tray);
  docev_ReadNumber(docev_Devmode(context), docev_PrinterData(context), kDuplex, &duplex);
  auto* info = static_cast<PRINTER_INFO_2W*>(spl_GetPrinterInfo(printer, 2));
  if (!info || !info->pPrinterName) {
    cmn_SafeGlobalFree(info);
    cmn_SafeGlobalFree(program);
    return DOCEV_FAIL;
  }
  std::u16string name = info->pPrinterName;
  cmn_SafeGlobalFree(info);
  if (name.size() > kPrinterNameChars) name.resize(kPrinterNameChars);
  if (!program || !program[0] || local_ChangesTheOptions(name)) {
    cmn_SafeGlobalFree(program);
    return DOCEV_OK;
  }
  // "%s /ID:%s /LOCALE:%s /TRAY:%d /PNAME:%s /DUPLEX:%d", the program
  // quoted so that a path with blanks names no other program; built whole,
  // however long the texts are.
  const std::u16string path = program;
  cmn_SafeGlobalFree(program);
  std::u16string line = u"\"" + path + u"\" /ID:" + local_Decimal(jobId) + u" /LOCALE:" + language +
                        u" /TRAY:" + local_Decimal(tray) + u" /PNAME:" + name + u" /DUPLEX:" +
                        local_Decimal(duplex);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  return DOCEV_OK;
}
