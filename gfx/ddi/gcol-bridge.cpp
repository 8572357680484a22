// The colour context's binding of colorbridge: the bridge file and the
// colour library it carries come from the driver data's file list; any
// miss leaves the enhancement off without a message.
#include "common/devmode-save.h"
#include "common/text.h"
#include "gcol.h"

namespace {

// Driver-data file list elements.
constexpr DWORD kColourLibraryFile = 1;
constexpr DWORD kBridgeFile = 4;

template <typename T>
T local_Export(HMODULE module, const char* name) {
  return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Loads the bridge (once) and resolves its seven exports; false on any miss,
// with no entry point kept. The module stays loaded until the context goes.
bool local_BindBridge(ColourContext* context, const WCHAR* bridgePath) {
  ColourBridgeBinding& bridge = context->bridge;
  if (!bridge.module && bridgePath) bridge.module = LoadLibraryW(bridgePath);
  if (!bridge.module) return false;
  ColourBridgeBinding bound{};
  bound.module = bridge.module;
  bound.load = local_Export<GCOL_QCE_LOAD>(bridge.module, "QCE_LoadQCE32");
  bound.release = local_Export<GCOL_QCE_FREE>(bridge.module, "QCE_FreeQCE32");
  bound.begin = local_Export<GCOL_QCE_BEGIN>(bridge.module, "QCE_CreateParam_Begin32");
  bound.param = local_Export<GCOL_QCE_PARAM>(bridge.module, "QCE_CreateParam32");
  bound.end = local_Export<GCOL_QCE_END>(bridge.module, "QCE_CreateParam_End32");
  bound.remove = local_Export<GCOL_QCE_DELETE>(bridge.module, "QCE_DeleteParam32");
  bound.convert = local_Export<GCOL_QCE_CONVERT>(bridge.module, "QCE_ColorConvert32");
  if (!bound.load || !bound.release || !bound.begin || !bound.param || !bound.end || !bound.remove ||
      !bound.convert)
    return false;
  bridge = bound;
  return true;
}

}  // namespace

// gcol_LoadColourBridge: binds colorbridge and opens the colour library through it.
// context (null: -1); bridgePath, libraryPath: file names (null: enhancement stays off). Returns 0.
int gcol_LoadColourBridge(ColourContext* context, const WCHAR* bridgePath, const WCHAR* libraryPath) {
  if (!context) return -1;
  if (context->qce) return 0;
  if (!local_BindBridge(context, bridgePath) || !libraryPath) return 0;
  context->qce = context->bridge.load(libraryPath);
  return 0;
}

// gcol_BindColourBridge: gcol_LoadColourBridge with the file names of the printer's driver data.
// context (null: -1), printer. Returns 0; a missing file or export leaves the enhancement off.
int gcol_BindColourBridge(ColourContext* context, HANDLE printer) {
  if (!context) return -1;
  if (context->qce) return 0;
  WCHAR* bridgePath = ddd_GetDLLName(printer, kBridgeFile);
  const bool bound = local_BindBridge(context, bridgePath);
  cmn_SafeGlobalFree(bridgePath);
  if (!bound) return 0;
  // The colour library's name is asked for only once the bridge is complete.
  WCHAR* libraryPath = ddd_GetDLLName(printer, kColourLibraryFile);
  if (libraryPath) context->qce = context->bridge.load(libraryPath);
  cmn_SafeGlobalFree(libraryPath);
  return 0;
}

// gcol_ReleaseColourBridge: deletes the parameter set, frees the bridge's
// context and unloads colorbridge. context (null: nothing).
void gcol_ReleaseColourBridge(ColourContext* context) {
  if (!context) return;
  if (context->qce) {
    context->bridge.remove(context->qce);
    context->bridge.release(context->qce);
    context->qce = nullptr;
  }
  if (context->bridge.module) FreeLibrary(context->bridge.module);
  context->bridge = ColourBridgeBinding{};
}
