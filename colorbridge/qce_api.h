// colorbridge's exports, as the graphics module binds them by name: a
// context over the outside colour-enhancement library with one parameter
// set, the conversion, and a small store of image blocks.
//
// Results are 16-bit: 0 success, -1 failure (no context, library, handle,
// argument or entry point), -3 a mode outside 1 to 6; the colour library's
// own results are passed on unchanged.
#pragma once

#include "platform/wintypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QceContext QceContext;
typedef struct QceImgBlock QceImgBlock;

#define QCE_FOR_EACH_ENTRY(X)                                                                                 \
  X(1, QCE_LoadQCE32) X(2, QCE_FreeQCE32) X(3, QCE_CreateParam_Begin32) X(4, QCE_CreateParam32)              \
  X(5, QCE_CreateParam_End32) X(6, QCE_DeleteParam32) X(7, QCE_ColorConvert32) X(20, QCE_CreateImgBlock32) \
  X(21, QCE_GetHeadImgBlock32) X(22, QCE_GetNextImgBlock32) X(23, QCE_StoreData32)                         \
  X(24, QCE_GetStoredData32) X(25, QCE_ClearStoredData32)

typedef QceContext* (*QCE_LOADQCE32)(const WCHAR* libraryPath);
typedef SHORT (*QCE_FREEQCE32)(QceContext* context);
typedef SHORT (*QCE_CREATEPARAM_BEGIN32)(QceContext* context, WORD mode);
typedef SHORT (*QCE_CREATEPARAM32)(QceContext* context, const BYTE* pixels, WORD width, WORD height);
typedef SHORT (*QCE_CREATEPARAM_END32)(QceContext* context);
typedef SHORT (*QCE_DELETEPARAM32)(QceContext* context);
typedef SHORT (*QCE_COLORCONVERT32)(QceContext* context, const BYTE* source, BYTE* target, WORD width, WORD height);
typedef QceImgBlock* (*QCE_CREATEIMGBLOCK32)(QceContext* context, WORD width, WORD height);
typedef QceImgBlock* (*QCE_GETHEADIMGBLOCK32)(QceContext* context);
typedef QceImgBlock* (*QCE_GETNEXTIMGBLOCK32)(QceImgBlock* block);
typedef SHORT (*QCE_STOREDATA32)(QceImgBlock* block, WORD type, const void* data, DWORD length);
typedef LONG (*QCE_GETSTOREDDATA32)(QceImgBlock* block, WORD type, void* buffer, DWORD length, DWORD* outLength,
                                    LONG position);
typedef SHORT (*QCE_CLEARSTOREDDATA32)(QceContext* context);

#ifdef __cplusplus
}
#endif
