// Job information: the block of ANSI texts the document monitor receives,
// with the job's mode code, job name and fax destination texts.
#include <cstring>
#include <string>

#include "common/ddd.h"
#include "common/fax.h"
#include "common/jobinfo.h"
#include "common/pjl.h"
#include "common/spl.h"
#include "common/text.h"
#include "platform/platform.h"

namespace {

constexpr char kUnknownUser[] = "UnknownUser";
#if defined(DRV_MODULE_GFX)
// The id of the separator text depends on the module being built, so source->resources has to be
// that module's own string table.
constexpr UINT kJobNameSeparator = 12;
#else
constexpr UINT kJobNameSeparator = 5144;
#endif
constexpr UINT kFaxOthersLong = 5139;
constexpr UINT kFaxOthersShort = 5140;
constexpr UINT kFaxNumberMoreLong = 5141;
constexpr UINT kFaxNumberMore = 5142;
constexpr UINT kFaxNumberPrefix = 5143;

// The longest prefix of whole characters within limit bytes.
std::string local_Cut(const std::string& ansi, size_t limit) {
  // Steps over whole characters, so a double-byte one is never split: with limit 3, two
  // double-byte characters (4 bytes) are cut to the first one, 2 bytes. A lead byte at the very
  // end counts as a single byte. IsDBCSLeadByte goes by the system ANSI code page, so the text
  // must be in that code page.
  size_t i = 0;
  while (i < ansi.size()) {
    size_t w = (IsDBCSLeadByte(static_cast<BYTE>(ansi[i])) && i + 1 < ansi.size()) ? 2 : 1;
    if (i + w > limit) break;
    i += w;
  }
  return ansi.substr(0, i);
}

// Copies text into the block at offset, cut to limit bytes (terminator
// behind it, inside the field).
void local_Put(JobInfoBlock* block, DWORD offset, const std::string& text, size_t limit) {
  // The limit does not count the terminator, so the field at offset needs limit + 1 bytes: 256 for
  // a limit of 255.
  std::string cut = local_Cut(text, limit);
  memcpy(block->bytes + offset, cut.data(), cut.size());
  block->bytes[offset + cut.size()] = 0;
}

bool local_String(HMODULE resources, UINT id, std::string* out) {
  WCHAR text[256] = {};
  // LoadStringW returns 0 for a missing string as well as an empty one, so both count as failure,
  // and out is left unchanged.
  if (!resources || LoadStringW(resources, id, text, 256) <= 0) return false;
  *out = pjl_ToAnsi(text);
  return true;
}

std::string local_Format(const std::string& pattern, int value) {
  char text[512];
  // The pattern comes from the string resources and may use no more than one integer conversion,
  // since only one argument is passed.
  wsprintfA(text, pattern.c_str(), value);
  return text;
}

std::string local_UserName(const JobInfoSource* source, const PjlJobContext* context) {
  WCHAR text[512];
  // The low 16 bits of setting 5127 choose the source of the name: 1 or 4 take setting 5121, 5 or
  // 6 take setting 5150. Anything else falls through to the name the caller gave and then to the
  // logged-on user. A text setting may come back empty; job_FillJobInfo replaces that with
  // kUnknownUser.
  LONG kind = pjl_GetNumber(context, 5127) & 0xFFFF;
  if (kind == 1 || kind == 4) {
    pjl_GetTextSetting(context, 5121, text, 512);
    return pjl_ToAnsi(text);
  }
  if (kind == 5 || kind == 6) {
    pjl_GetTextSetting(context, 5150, text, 512);
    return pjl_ToAnsi(text);
  }
  if (source->userName) return pjl_ToAnsi(source->userName);
  WCHAR name[65];
  // The account name is asked for up to four times, 1 ms apart, as long as it reads SYSTEM. If it
  // stays so, the unknown user is reported.
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (attempt) Sleep(1);
    // GetUserNameW writes the length back into size, so it must be set again for each attempt. A
    // name that does not fit in 65 characters fails the call.
    DWORD size = 65;
    if (!GetUserNameW(name, &size)) return kUnknownUser;
    if (plat_wcscmp(name, u"SYSTEM") != 0) return pjl_ToAnsi(name);
  }
  return kUnknownUser;
}

bool local_FaxTexts(const JobInfoSource* source, JobInfoBlock* block) {
  FaxDestination d;
  if (!fax_GetDestination(source->faxData, source->faxSize, source->faxIndex, &d)) return false;
  DWORD c = source->faxCount;
  // The name is first cut to 32 bytes to judge its length and then to 30 for output, so the test
  // for a long name below does not see the second cut.
  std::string converted = local_Cut(pjl_ToAnsi(d.name), 32);
  std::string name = local_Cut(converted, 30);
  if (c > 1) {
    bool longName = converted.size() >= 25;
    std::string pattern;
    if (!local_String(source->resources, longName ? kFaxOthersLong : kFaxOthersShort, &pattern)) return false;
    // The pattern is given the number of further destinations, so 3 recipients show the first name
    // and a count of 2.
    std::string more = local_Format(pattern, static_cast<int>(c - 1));
    if (longName) {
      // The count goes at byte 20, or 19 when a double-byte character
      // straddles those places.
      size_t at = local_Cut(name, 20).size();
      name = name.substr(0, at) + more;
    } else {
      // A short name has at most 24 bytes here and stays whole, with the count behind it. The
      // 32-byte limit of local_Put bounds the result whatever length the pattern has.
      name += more;
    }
  }
  local_Put(block, JOB_OFF_FAXNAME, name, 32);

  std::string number;
  if (d.addressKind == 1 && !local_String(source->resources, kFaxNumberPrefix, &number)) return false;
  // The prefix counts towards the 31 bytes, so a prefixed number keeps fewer of its own digits.
  number = local_Cut(number + pjl_ToAnsi(d.number), 31);
  if (c > 1) {
    std::string tail;
    // From 29 bytes on, the number is cut to 25 to make room for the long tail. One of 28 bytes
    // stays whole, which leaves 4 bytes for the short tail before local_Put cuts at 32.
    if (number.size() >= 29) {
      if (!local_String(source->resources, kFaxNumberMoreLong, &tail)) return false;
      number = local_Cut(number, 25) + tail;
    } else {
      if (!local_String(source->resources, kFaxNumberMore, &tail)) return false;
      number += tail;
    }
  }
  local_Put(block, JOB_OFF_FAXNUMBER, number, 32);
  return true;
}

// The option text of the setting's current value, cut at a carriage return.
std::string local_OptionText(const JobInfoSource* source, const PjlJobContext* context, DDMID id) {
  if (!source->session) return {};
  WORD type = 0;
  DWORD size = 0;
  BYTE value[8];
  // pjl_GetSetting reports success as 0, unlike the BOOL functions here. A setting that cannot be
  // read gives an empty text, not an error.
  if (pjl_GetSetting(context, id, &type, &size, value) != 0) return {};
  WCHAR* text = nullptr;
  std::string out;
  if (ddd_GetItemText(&source->session->main, &source->session->linked, id, value, &text) == DDD_OK && text)
    out = pjl_ToAnsi(text);
  ddd_FreeMemory(text);
  size_t cr = out.find('\r');
  // For an option text "A\rB" only "A" is kept.
  if (cr != std::string::npos) out.resize(cr);
  return out;
}

std::string local_ItemText(const JobInfoSource* source, DDMID id) {
  if (!source->session) return {};
  WCHAR* text = nullptr;
  std::string out;
  // Unlike local_OptionText, this passes no current value and keeps the text beyond a carriage
  // return.
  if (ddd_GetItemText(&source->session->main, &source->session->linked, id, nullptr, &text) == DDD_OK && text)
    out = pjl_ToAnsi(text);
  ddd_FreeMemory(text);
  return out;
}

}  // namespace

#if !defined(DRV_MODULE_GFX)
// job_IsMonitorActive: no document monitor in this module.
// Always 0.
int job_IsMonitorActive(void) { return 0; }
#endif

namespace {
// Used by job_SendJobInfo in the graphics module, which answers 0 as long as no sender is
// installed.
JobMonitorSender g_monitorSender = nullptr;
}

// job_SetMonitorSender: installs the module's document-monitor sender.
// Null removes it.
void job_SetMonitorSender(JobMonitorSender sender) { g_monitorSender = sender; }

// job_SendJobInfo: the module's sender of job information.
// User-interface module: 1; graphics module: the sender's session handle.
ULONG_PTR job_SendJobInfo(const JobInfoRecord* record, char* jobIdOut) {
#if defined(DRV_MODULE_GFX)
  return g_monitorSender ? g_monitorSender(record, jobIdOut) : 0;
#else
  (void)record;
  (void)jobIdOut;
  // jobIdOut is left untouched in this module.
  return 1;
#endif
}

// job_FillJobInfo: the job's block and record.
// Returns 1, or 0 for a null argument or a failing fax text.
BOOL job_FillJobInfo(const JobInfoSource* source, JobInfoBlock* block, JobInfoRecord* record) {
  if (!source || !block || !record) return FALSE;
  // Clearing the block makes each field that is not filled below, such as a missing document name,
  // read as an empty text.
  memset(block, 0, sizeof *block);
  memset(record, 0, sizeof *record);
  PjlJobContext context{};
  context.devmode = source->devmode;
  context.printerData = source->printerData;

  std::string printer, port;
  if (source->printerName) printer = pjl_ToAnsi(source->printerName);
  if (source->portName) port = pjl_ToAnsi(source->portName);
  // The spooler is asked only when the name or the port is missing, and its answer fills just the
  // missing one; what the caller supplied is kept.
  if ((!source->printerName || !source->portName) && source->printer) {
    auto* info = static_cast<PRINTER_INFO_2W*>(spl_GetPrinterInfo(source->printer, 2));
    if (info) {
      if (!source->printerName) printer = pjl_ToAnsi(info->pPrinterName);
      if (!source->portName) port = pjl_ToAnsi(info->pPortName);
      cmn_SafeGlobalFree(reinterpret_cast<HGLOBAL>(info));
    }
  }
  local_Put(block, JOB_OFF_PRINTER, printer, 255);
  local_Put(block, JOB_OFF_PORT, port, 259);
  std::string user = local_UserName(source, &context);
  local_Put(block, JOB_OFF_USER, user.empty() ? std::string(kUnknownUser) : user, 64);
  if (source->documentName) local_Put(block, JOB_OFF_DOCUMENT, pjl_ToAnsi(source->documentName), 260);

  // Fax data alone does not make a fax job: a value of 1 in setting 381 turns it back into an
  // ordinary one.
  bool fax = source->faxData && pjl_GetNumber(&context, 381) != 1;
  if (fax) {
    record->faxFlag = 1;
    record->mode = pjl_GetNumber(&context, 1800) == 1 ? 6 : 1;
    // Block and record are already partly filled at this point, so a caller must not use them
    // after a 0.
    if (!local_FaxTexts(source, block)) return FALSE;
    record->faxName = reinterpret_cast<const char*>(block->bytes + JOB_OFF_FAXNAME);
    record->faxNumber = reinterpret_cast<const char*>(block->bytes + JOB_OFF_FAXNUMBER);
  } else {
    std::string name;
    // Setting 336 is tested first and wins over 334: when it is 1, the mode is 8 whatever 334
    // holds.
    if (pjl_GetNumber(&context, 336) == 1) {
      record->mode = 8;
      WCHAR text[512];
      pjl_GetTextSetting(&context, 338, text, 512);
      name = pjl_ToAnsi(text);
    } else {
      LONG kind = pjl_GetNumber(&context, 334);
      if (kind == 3) {
        record->mode = 9;
        std::string separator;
        if (!local_String(source->resources, kJobNameSeparator, &separator)) return FALSE;
        WCHAR text[512];
        pjl_GetTextSetting(&context, 435, text, 512);
        // The job name is the item's own text, the separator and the setting's current text, in
        // that order.
        name = local_ItemText(source, 435) + separator + pjl_ToAnsi(text);
      } else {
        // Kinds 1, 2 and 4 become modes 3, 4 and 5, and the rest become 0. Hour and minute are
        // read for kind 4 alone and otherwise stay 0.
        record->mode = kind == 1 ? 3 : kind == 2 ? 4 : kind == 4 ? 5 : 0;
        if (kind == 4) {
          record->hour = static_cast<BYTE>(pjl_GetNumber(&context, 451));
          record->minute = static_cast<BYTE>(pjl_GetNumber(&context, 452));
        }
        name = local_OptionText(source, &context, 266);
      }
    }
    local_Put(block, JOB_OFF_JOBNAME, name, 80);
    // Set for ordinary jobs only. A fax job leaves jobName null, just as this branch leaves
    // faxName and faxNumber null.
    record->jobName = reinterpret_cast<const char*>(block->bytes + JOB_OFF_JOBNAME);
    record->finishing = pjl_GetNumber(&context, 320) != 0;
  }
  // The record's texts are pointers into the block, not copies, so it is valid only while the
  // block lives.
  record->port = reinterpret_cast<const char*>(block->bytes + JOB_OFF_PORT);
  record->document = reinterpret_cast<const char*>(block->bytes + JOB_OFF_DOCUMENT);
  record->printer = reinterpret_cast<const char*>(block->bytes + JOB_OFF_PRINTER);
  record->user = reinterpret_cast<const char*>(block->bytes + JOB_OFF_USER);
  // This is a writable pointer to a zeroed field, so the job id reads as empty until something is
  // stored there.
  record->jobId = reinterpret_cast<char*>(block->bytes + JOB_OFF_JOBID);
  return TRUE;
}

// job_BuildJobInfo: builds the job information and sends it.
// Returns 0 in the user-interface module, else the sender's answer.
ULONG_PTR job_BuildJobInfo(const JobInfoSource* source, char* jobIdOut) {
  if (!jobIdOut || !source) return 0;
  auto* block = static_cast<JobInfoBlock*>(GlobalAlloc(GPTR, sizeof(JobInfoBlock)));
  if (!block) return 0;
  JobInfoRecord record;
  ULONG_PTR result = 0;
  if (job_FillJobInfo(source, block, &record)) {
    ULONG_PTR sent = job_SendJobInfo(&record, jobIdOut);
#if defined(DRV_MODULE_GFX)
    result = sent;
#else
    (void)sent;
#endif
  }
  // The block may be freed only after the sender has returned, because the record points into it.
  // A sender must copy whatever it wants to keep.
  cmn_SafeGlobalFree(reinterpret_cast<HGLOBAL>(block));
  return result;
}
