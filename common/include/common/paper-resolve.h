// Paper and form resolution: keeping the paper code, the paper size and the
// form name of a devmode consistent with the driver's papers, the spooler's
// forms and the 20 custom paper slots.
#pragma once

#include "common/ddm-types.h"
#include "common/values.h"

struct DdmSession;

// Characters of a custom slot's default name buffer (30 bytes), terminator
// included.
constexpr int PAPER_SLOT_NAME_CHARS = 15;

// The paper code of a user size without a form.
constexpr WORD PAPER_CODE_USER = 256;

// Methods of ddm_ResolvePaper.
constexpr DWORD PAPER_BY_NUMBER = 2;
constexpr DWORD PAPER_BY_SIZE = 4;
constexpr DWORD PAPER_BY_SIZE_ALT = 8;
constexpr DWORD PAPER_BY_NAME = 0x10000;

// A custom slot's paper as the settings hold it; name points into the settings.
struct CustomPaperEntry {
  WORD paperCode;
  WORD width;
  WORD length;
  const WCHAR* name;
  WORD widthType;
  WORD lengthType;
  WORD nameType;
};

// The paper a resolution works on: a paper code or form number, the size in
// 0.1 mm and a name. A result's name is owned (ddm_FreePaperTarget).
struct PaperTarget {
  WORD code;
  WORD width;
  WORD length;
  WCHAR* name;
};

// ddm_FindCustomPaperSlot: whether the value (of the type) is one of the 20
// custom paper codes; then the slot's width, length and name DDMIDs and its
// default name (nameBuffer: PAPER_SLOT_NAME_CHARS; outs may be null).
// Returns 1, or 0 when no slot matches.
BOOL ddm_FindCustomPaperSlot(const void* value, WORD type, DDMID* widthId, DDMID* lengthId, DDMID* nameId,
                             WCHAR* nameBuffer);

// ddm_GetCustomPaper: the custom slot of the value with its width, length and
// name read from the settings. Returns 1, or 0 for no slot or a failed read.
BOOL ddm_GetCustomPaper(DriverDevmode* devmode, PrinterDataBuffer* printerData, const void* value, WORD type,
                        CustomPaperEntry* entry, WCHAR* nameBuffer);

// ddm_IsCustomFormName: whether name begins with a slot's name: mode 1 the
// current names (5929-5948), mode 2 the default names. Returns 1, or 0 (also
// for other modes, a null name and read failures).
BOOL ddm_IsCustomFormName(DriverDevmode* devmode, PrinterDataBuffer* printerData, const WCHAR* name, int mode);

// ddm_ResolvePaper: finds the paper of a target by size, form number or name
// (flags PAPER_BY_*). Returns 1 with *result filled (its name owned, or
// null), else 0 with *result cleared.
BOOL ddm_ResolvePaper(DdmSession* session, DriverDevmode* devmode, PrinterDataBuffer* printerData, HANDLE printer,
                      const PaperTarget* target, PaperTarget* result, DWORD flags);

// ddm_FreePaperTarget: frees a result's name and clears it (null ignored).
void ddm_FreePaperTarget(PaperTarget* target);

// ddm_FixPaperSelection: resolves the source's paper and writes it into the
// target, or into the source without a target. Returns 1 or 0.
BOOL ddm_FixPaperSelection(DdmSession* session, DriverDevmode* target, DriverDevmode* source,
                           PrinterDataBuffer* printerData, HANDLE printer, DWORD flags);

// ddm_SyncFormName: sets dmFormName from the paper code, then fixes the
// selection. Returns 1 or 0.
BOOL ddm_SyncFormName(DdmSession* session, HANDLE printer, DriverDevmode* devmode, PrinterDataBuffer* printerData);

// ddm_CopyPaperFromPrinterDefaults: takes DDMIDs 8, 9, 10 and 19 from the
// printer's default devmode. Returns 1, or 0 at the first failure.
BOOL ddm_CopyPaperFromPrinterDefaults(DdmSession* session, HANDLE printer, DriverDevmode* devmode,
                                      PrinterDataBuffer* printerData);
