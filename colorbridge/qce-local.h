// What the files of colorbridge share: the context and block records and
// the one allocation pair they are made with.
#pragma once

#include "cil_api.h"
#include "platform/platform.h"
#include "qce_api.h"

// Slots of the colour library's entry points in the context, in the order
// of its entry-point list.
enum QceEntry {
#define QCE_ENTRY_SLOT(name) QCE_SLOT_##name,
  CIL_FOR_EACH_ENTRY(QCE_ENTRY_SLOT)
#undef QCE_ENTRY_SLOT
  QCE_SLOT_COUNT
};
static_assert(QCE_SLOT_COUNT == CIL_ENTRY_COUNT);

struct QceContext {
  HMODULE library;
  CIL_HANDLE handle;  // the library's parameter set, null when none
  BYTE mode;          // 1 to 6 once a parameter set was begun, else 0
  QceImgBlock* blocks;
  FARPROC entries[QCE_SLOT_COUNT];  // null until first use
};

struct QceImgBlock {
  DWORD data1Size;
  BYTE* data1;
  DWORD data2Size;
  BYTE* data2;
  DWORD pixelSize;
  BYTE* pixels;
  BYTE* cursor;  // write position in the pixel buffer
  QceImgBlock* next;
};

// Zero-filled moveable memory, locked; null without memory.
void* qce_Alloc(SIZE_T bytes);
// Unlocks and frees a block qce_Alloc gave (null: nothing).
void qce_Release(void* address);
