// Fax job options carried over a reset.
#include "common/fmap.h"
#include "doc.h"

// doc_CopyJobOptions: copies the fax options 376, 377, 379, 380, 381 and the
// texts 374 and 375 from the old devmode into the new one.
void doc_CopyJobOptions(DriverDevmode* newDevmode, DriverDevmode* oldDevmode) {
  if (!newDevmode || !oldDevmode) return;
  for (DDMID id : {DDMID(376), DDMID(377), DDMID(379), DDMID(380), DDMID(381)}) {
    ULONG_PTR v = fmap_GetTyped(oldDevmode, nullptr, id, CMN_TYPE_SHORT);
    fmap_SetTyped(newDevmode, nullptr, id, CMN_TYPE_SHORT, static_cast<int>(static_cast<SHORT>(v)));
  }
  for (DDMID id : {DDMID(374), DDMID(375)}) {
    const WCHAR* text = reinterpret_cast<const WCHAR*>(fmap_GetTyped(oldDevmode, nullptr, id, CMN_TYPE_WSTR));
    if (text) fmap_SetTyped(newDevmode, nullptr, id, CMN_TYPE_WSTR, text);
  }
}
