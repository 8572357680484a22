// The context over the colour library and its one parameter set: the
// library is loaded by file name and its entry points are looked up the
// first time a call needs them.
#include <array>

#include "qce-local.h"

namespace {

#define QCE_ENTRY_NAME(name) #name,
constexpr std::array<const char*, QCE_SLOT_COUNT> kEntryNames = {CIL_FOR_EACH_ENTRY(QCE_ENTRY_NAME)};
#undef QCE_ENTRY_NAME

constexpr SHORT kFailed = -1;
constexpr SHORT kBadMode = -3;

// The entry point of a slot, fetched and cached on first use.
template <typename T>
T local_Entry(QceContext* context, QceEntry slot) {
  if (!context->entries[slot]) context->entries[slot] = GetProcAddress(context->library, kEntryNames[slot]);
  return reinterpret_cast<T>(reinterpret_cast<void (*)()>(context->entries[slot]));
}

bool local_ModeKnown(BYTE mode) { return mode >= 1 && mode <= 6; }

// Checks common to the calls that need a parameter set: -1 without a
// context, library or handle, then -3 for a mode the set was not begun with.
SHORT local_CheckSet(const QceContext* context) {
  if (!context || !context->library || !context->handle) return kFailed;
  if (!local_ModeKnown(context->mode)) return kBadMode;
  return 0;
}

SHORT local_Result(int32_t value) { return static_cast<SHORT>(value); }

}  // namespace

void* qce_Alloc(SIZE_T bytes) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!memory) return nullptr;
  void* address = GlobalLock(memory);
  if (!address) GlobalFree(memory);
  return address;
}

void qce_Release(void* address) {
  if (!address) return;
  HGLOBAL memory = GlobalHandle(address);
  if (!memory) return;
  GlobalUnlock(memory);
  GlobalFree(memory);
}

// QCE_LoadQCE32: makes a context and loads the colour library.
// libraryPath: the library's file name (null: null). Returns the context, or null (nothing stays allocated).
DRV_EXPORT QceContext* QCE_LoadQCE32(const WCHAR* libraryPath) {
  if (!libraryPath) return nullptr;
  auto* context = static_cast<QceContext*>(qce_Alloc(sizeof(QceContext)));
  if (!context) return nullptr;
  context->library = LoadLibraryW(libraryPath);
  if (!context->library) {
    qce_Release(context);
    return nullptr;
  }
  return context;
}

// QCE_FreeQCE32: unloads the colour library and frees the context; an open
// parameter set and the image blocks are the caller's. context (null: 0). Returns 0.
DRV_EXPORT SHORT QCE_FreeQCE32(QceContext* context) {
  if (!context) return 0;
  if (context->library) FreeLibrary(context->library);
  qce_Release(context);
  return 0;
}

// QCE_CreateParam_Begin32: begins a parameter set in a mode (low byte, 1 to 6).
// An open set is deleted first. Returns the Init call's result, -1, or -3 (the new handle stays).
DRV_EXPORT SHORT QCE_CreateParam_Begin32(QceContext* context, WORD mode) {
  if (!context || !context->library) return kFailed;
  if (context->handle) {
    auto remove = local_Entry<CIL_HANDLE_CALL>(context, QCE_SLOT_cil_Delete_Handle);
    if (remove) remove(context->handle);
    context->handle = nullptr;
    context->mode = 0;
  }
  auto create = local_Entry<CIL_CREATE_HANDLE>(context, QCE_SLOT_cil_Create_Handle);
  if (!create) return kFailed;
  CIL_HANDLE handle = create();
  if (!handle) return kFailed;
  context->handle = handle;
  context->mode = 0;
  const BYTE wanted = static_cast<BYTE>(mode & 0xFF);
  if (!local_ModeKnown(wanted)) return kBadMode;
  auto init = local_Entry<CIL_HANDLE_CALL>(
      context, wanted == 2 ? QCE_SLOT_cil_Create_QCE_CB_Param_Init : QCE_SLOT_cil_Create_QCE_YC_Param_Init);
  if (!init) return kFailed;
  context->mode = wanted;
  return local_Result(init(handle));
}

// QCE_CreateParam32: hands one image to the analysis of the parameter set.
// pixels: rows of width × 3 bytes (null: -1). Returns the library's result, -1 or -3.
DRV_EXPORT SHORT QCE_CreateParam32(QceContext* context, const BYTE* pixels, WORD width, WORD height) {
  if (!pixels) return kFailed;
  if (const SHORT check = local_CheckSet(context)) return check;
  auto param = local_Entry<CIL_PARAM_CALL>(
      context, context->mode == 2 ? QCE_SLOT_cil_Create_QCE_CB_Param : QCE_SLOT_cil_Create_QCE_YC_Param);
  if (!param) return kFailed;
  return local_Result(param(context->handle, pixels, width, height));
}

// QCE_CreateParam_End32: ends the analysis; modes 3 to 6 first select the
// library's mode 0 to 3. context (null: -1). Returns the library's result, -1 or -3.
DRV_EXPORT SHORT QCE_CreateParam_End32(QceContext* context) {
  if (const SHORT check = local_CheckSet(context)) return check;
  if (context->mode == 2) {
    auto finish = local_Entry<CIL_HANDLE_CALL>(context, QCE_SLOT_cil_Create_QCE_CB_Param_Finish);
    return finish ? local_Result(finish(context->handle)) : kFailed;
  }
  if (context->mode >= 3) {
    auto setMode = local_Entry<CIL_MODE_CALL>(context, QCE_SLOT_cil_SetQCEMode);
    if (!setMode) return kFailed;
    const SHORT selected = local_Result(setMode(context->handle, context->mode - 3));
    if (selected != 0) return selected;
  }
  auto finish = local_Entry<CIL_HANDLE_CALL>(context, QCE_SLOT_cil_Create_QCE_YC_Param_Finish);
  return finish ? local_Result(finish(context->handle)) : kFailed;
}

// QCE_DeleteParam32: deletes the library's parameter set and forgets it.
// context (null: -1). Returns the library's result, or -1 without library or entry point.
DRV_EXPORT SHORT QCE_DeleteParam32(QceContext* context) {
  if (!context || !context->library) return kFailed;
  auto remove = local_Entry<CIL_HANDLE_CALL>(context, QCE_SLOT_cil_Delete_Handle);
  if (!remove) return kFailed;
  const SHORT result = local_Result(remove(context->handle));
  context->handle = nullptr;
  context->mode = 0;
  return result;
}

#if !defined(COLORBRIDGE_WITHOUT_CONVERT)
// QCE_ColorConvert32: converts one image with the parameter set.
// source, target: rows of width × 3 bytes (null: -1). Returns the library's result, -1 or -3.
DRV_EXPORT SHORT QCE_ColorConvert32(QceContext* context, const BYTE* source, BYTE* target, WORD width,
                                    WORD height) {
  if (!source || !target) return kFailed;
  if (const SHORT check = local_CheckSet(context)) return check;
  auto correct = local_Entry<CIL_CORRECT_CALL>(
      context, context->mode == 2 ? QCE_SLOT_cil_QCE_CB_Correct : QCE_SLOT_cil_QCE_YC_Correct);
  if (!correct) return kFailed;
  return local_Result(correct(context->handle, source, target, width, height));
}
#endif

// The exports by ordinal, for callers that bind them that way.
#define QCE_ORDINAL_ROW(ordinal, name) {ordinal, #name},
DRV_EXPORT const DrvOrdinalExport drv_ordinal_exports[] = {QCE_FOR_EACH_ENTRY(QCE_ORDINAL_ROW){0, nullptr}};
#undef QCE_ORDINAL_ROW
