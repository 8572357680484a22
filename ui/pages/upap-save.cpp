// Storing the user-paper dialog's slots: the spooler's forms, then the
// printer's data read fresh and written back, then the sheet's settings.
#include <string>

#include "common/defaults.h"
#include "common/devmode-save.h"
#include "common/migrate.h"
#include "page-helpers.h"
#include "ui-utils.h"
#include "ui.h"
#include "upap.h"

namespace {

// Stores the chain of user paper slots under numbered settings, with one shared routine that takes
// a writer for either sizes or names. The routine reads the printer's data into a temporary
// buffer, applies the writer to every slot there, saves it if permitted, and then runs the same
// writer on the sheet's own data. Saving sizes first updates the spooler's forms, so a refused
// form ends the save before any size is stored. The buffer is zeroed on allocation and freed on
// every way out; its pointer is null when memory runs out.
struct LocalBuffer {
  PrinterDataBuffer* data = static_cast<PrinterDataBuffer*>(GlobalAlloc(GPTR, UI_PRINTERDATA_BYTES));
  ~LocalBuffer() {
    if (data) GlobalFree(data);
  }
};

// What a save writes for one slot.
using SlotWriter = bool (*)(const UserPaperEntry* slot, int i, DriverDevmode* devmode, PrinterDataBuffer* printerData);

bool local_WriteSize(const UserPaperEntry* slot, int i, DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  DdmValue width{};
  DdmValue length{};
  width.u16 = slot->width;
  length.u16 = slot->length;
  // The slot index is added to the first id: slot 3 uses 5892 for its width and 5912 for its
  // length. Twenty slots exactly fill the range between the two first ids. A refused width skips
  // the length.
  return ddm_SetValueChecked(static_cast<DDMID>(UPAP_FIRST_WIDTH_ID + i), devmode, printerData, 2, CMN_TYPE_WORD,
                             &width) &&
         ddm_SetValueChecked(static_cast<DDMID>(UPAP_FIRST_LENGTH_ID + i), devmode, printerData, 2, CMN_TYPE_WORD,
                             &length);
}

bool local_WriteName(const UserPaperEntry* slot, int i, DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  // 30 bytes are 15 characters, less one for the terminator, so 14 can be stored.
  constexpr size_t kChars = UPAP_NAME_BYTES / 2 - 1;
  std::u16string stored(kChars + 1, u'\0');
  const std::u16string_view name = slot->paperName ? slot->paperName : u"";
  // The target is all zeros, so a short name is padded and a longer one is cut to 14 characters,
  // terminated either way.
  name.substr(0, kChars).copy(stored.data(), kChars);
  DdmValue text{};
  text.text = stored.c_str();
  return ddm_SetValueChecked(static_cast<DDMID>(UPAP_FIRST_NAME_ID + i), devmode, printerData, UPAP_NAME_BYTES,
                             CMN_TYPE_WSTR, &text);
}

// Every slot into a fresh copy of the printer's data, stored, and then
// into the sheet's settings. Nothing of the sheet changes when the
// printer's data cannot be written.
bool local_Store(const ControlContext* context, HANDLE printer, const UserPaperEntry* first, SlotWriter write) {
  LONG permission = ctx_HasPermission(context);
  DdmSession* session = ctx_GetDriverData(context);
  LocalBuffer fresh;
  if (!fresh.data || !session || !dm_InitFromPrinterData(printer, fresh.data, session)) return false;
  int i = 0;
  for (const UserPaperEntry* e = first; e; e = e->next, ++i) {
    if (!write(e, i, context->devmode, fresh.data)) return false;
  }
  // Without permission the printer's data is not written, yet the slots still go into the sheet's
  // settings below.
  if (permission && !dm_SaveSettings(printer, fresh.data, session, true)) return false;
  // The index restarts with the chain, because it selects the setting id for each slot.
  i = 0;
  for (const UserPaperEntry* e = first; e; e = e->next, ++i) {
    if (!write(e, i, context->devmode, context->printerData)) return false;
  }
  return true;
}

}  // namespace

BOOL upap_SaveForms(const ControlContext* context, const UserPaperEntry* first) {
  if (!first || !first->mayWriteRegistry) return TRUE;
  UiPrinter printer;
  if (!pg_OpenPrinterFull(ctx_GetWindow(context), &printer)) return FALSE;
  // If a later step fails, the forms already set in the spooler stay changed.
  if (!upap_SetForms(printer.handle, first)) return FALSE;
  return local_Store(context, printer.handle, first, local_WriteSize);
}

BOOL upap_SaveNames(const ControlContext* context, const UserPaperEntry* first) {
  if (!first) return TRUE;
  UiPrinter printer;
  if (!pg_OpenPrinterFull(ctx_GetWindow(context), &printer)) return FALSE;
  return local_Store(context, printer.handle, first, local_WriteName);
}
