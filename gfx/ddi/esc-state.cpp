// The escape state of a device context, set up when the context is made.
#include "common/ddd.h"
#include "common/fmap.h"
#include "doc.h"
#include "pdev.h"

// esc_InitState: settings version, setting 4103 and colour-device flag; the
// protocol off and every override unset. context: a context with its
// settings and database. Returns 1, 0 when table 5 is unreadable (255).
int esc_InitState(PdevContext* context) {
  if (!context) return 0;
  EscapeState& s = context->escape;
  DriverDevmode* dm = pdev_Devmode(context);
  DWORD version = doc_GetSettingsVersion(context, dm, context->printerData);
  s.settingsVersion = doc_GetEscapeSettingsVersion(version, dm, context->printerData);
  s.setting4103 = static_cast<DWORD>(fmap_GetTyped(dm, context->printerData, 4103, CMN_TYPE_FLAGS));
  BYTE colour = 255;
  if (context->mainFile && ddd_ReadTable(context->mainFile, 5, 1, 0, &colour) != DDD_OK) colour = 255;
  if (colour == 255) return 0;
  s.colourDevice = colour == 2 ? 1 : 0;
  s.enabled = 0;
  s.overridesApplied = 0;
  s.pagesPerSheetOverride = -1;
  s.orderOverride = -1;
  s.override294 = -1;
  s.override321 = -1;
  s.override296 = -1;
  s.duplexOverride = -1;
  s.colourMode = 0xFFFF;
  s.colourModeActive = 0;
  return 1;
}
