// The end of a document's escape overrides: the settings the application
// overrode are put back into the context's settings.
#include "doc-sides.h"
#include "esc.h"

// esc_RestoreSettings: restores the overridden settings of a context.
// 0 (also when nothing was overridden), -1 without context.
int esc_RestoreSettings(PdevContext* context) {
  if (!context) return -1;
  return esc_RestoreInto(pdev_Devmode(context), &context->escape);
}
