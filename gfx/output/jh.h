// The job's header and trailer as counted buffers for the back end, the
// prepared header block an application hands over, and the job comment.
#pragma once

#include "common/pesc.h"
#include "pdev.h"

// The block of prepared headers kept from escape 0x5025: its bytes as the
// application sent them (offsets stay offsets from the block's start) and
// their count. Record and bytes live on the process heap (GetProcessHeap):
// they move to the new context of a reset; jh_FreeHeaderBlock frees them.
struct PjlHeaderBlock {
  DWORD size;
  BYTE* bytes;
};

constexpr DWORD JH_UEL_BYTES = 9;
constexpr DWORD JH_COMMENT_PIECE = 255;
constexpr DWORD JH_NAME_BYTES = 261;

constexpr DWORD JH_ALL_COPIES = 0xFFFFFFFFu;
int jh_CheckHeaderBlock(const BYTE* bytes, DWORD size, DWORD copy, BOOL attributeForm);

int jh_WriteJobHeaderOrTrailer(PdevContext* context, BOOL header, DWORD copy);
int jh_PatchBookletTotal(DddFile* main, DddFile* linked, WORD value, DWORD offset, BYTE* header, DWORD length,
                         BOOL attributeForm);
int jh_PatchSecondSideStart(DddFile* main, DddFile* linked, WORD value, DWORD offset, BYTE* header, DWORD length);

DWORD jh_GetTrailerSize(void);
DWORD jh_WriteTrailer(BYTE* buffer);
DWORD jh_GetUelSize(void);
DWORD jh_WriteUel(BYTE* buffer);
DWORD jh_GetTrailerEndSize(void);
DWORD jh_WriteTrailerEnd(BYTE* buffer);

// jh_FreeHeaderBlock: frees the prepared header block the job keeps.
void jh_FreeHeaderBlock(PdevContext* context);

int jh_SendJobComment(PdevContext* context, const WCHAR* text, DWORD mode);
int jh_SendEmptyCommentIfAny(PdevContext* context);

// From the page replay: the counting pass and the sides of a booklet.
int doc_CountDuplexSheets(PdevContext* context);
WORD doc_BookletSides(WORD first, WORD last, DWORD separateCover);
