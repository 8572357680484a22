// The outside colour-enhancement library's entry points, as colorbridge
// binds them by name. The stand-in in this folder implements them.
//
// Conventions: a handle is what cil_Create_Handle returned (0: none).
// Pixels are 24-bit, rows of width × 3 bytes, not padded. Results are 0 for
// success; the library's other values are passed on by its callers.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* CIL_HANDLE;

#define CIL_FOR_EACH_ENTRY(X)                                                                                \
  X(cil_Create_Handle) X(cil_Delete_Handle) X(cil_Create_QCE_YC_Param_Init) X(cil_Create_QCE_CB_Param_Init) \
  X(cil_Create_QCE_YC_Param) X(cil_Create_QCE_CB_Param) X(cil_Create_QCE_YC_Param_Finish)                   \
  X(cil_Create_QCE_CB_Param_Finish) X(cil_QCE_YC_Correct) X(cil_QCE_CB_Correct) X(cil_SetQCEMode)
#define CIL_ENTRY_COUNT 11

CIL_HANDLE cil_Create_Handle(void);
int32_t cil_Delete_Handle(CIL_HANDLE h);
int32_t cil_Create_QCE_YC_Param_Init(CIL_HANDLE h);
int32_t cil_Create_QCE_CB_Param_Init(CIL_HANDLE h);
int32_t cil_Create_QCE_YC_Param(CIL_HANDLE h, const uint8_t* pixels, uint16_t width, uint16_t height);
int32_t cil_Create_QCE_CB_Param(CIL_HANDLE h, const uint8_t* pixels, uint16_t width, uint16_t height);
int32_t cil_Create_QCE_YC_Param_Finish(CIL_HANDLE h);
int32_t cil_Create_QCE_CB_Param_Finish(CIL_HANDLE h);
int32_t cil_QCE_YC_Correct(CIL_HANDLE h, const uint8_t* source, uint8_t* target, uint16_t width, uint16_t height);
int32_t cil_QCE_CB_Correct(CIL_HANDLE h, const uint8_t* source, uint8_t* target, uint16_t width, uint16_t height);
int32_t cil_SetQCEMode(CIL_HANDLE h, int32_t mode);

typedef CIL_HANDLE (*CIL_CREATE_HANDLE)(void);
typedef int32_t (*CIL_HANDLE_CALL)(CIL_HANDLE h);
typedef int32_t (*CIL_PARAM_CALL)(CIL_HANDLE h, const uint8_t* pixels, uint16_t width, uint16_t height);
typedef int32_t (*CIL_CORRECT_CALL)(CIL_HANDLE h, const uint8_t* source, uint8_t* target, uint16_t width,
                                    uint16_t height);
typedef int32_t (*CIL_MODE_CALL)(CIL_HANDLE h, int32_t mode);

#ifdef __cplusplus
}
#endif
