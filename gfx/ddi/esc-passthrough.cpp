// The sub-functions the application escapes offer, and escape 4210: a
// compressed picture handed over in chunks of one numbered sequence.
#include <algorithm>

#include "doc-sides.h"
#include "esc.h"
#include "gcol.h"
#include "gfx-bodies.h"
#include "hba.h"
#include "pl.h"
#include "pws.h"

namespace {

constexpr WORD kPassThrough = 0x1102;
constexpr WORD kColourMode = 0x1103;
constexpr WORD kLayout = 0x1104;

constexpr EscapeSubFunction kSubFunctions[] = {
    {0x1101, PESC_QUERY, 0x3000000, {15, 0xFF00, 0xFF00}},
    {kPassThrough, PESC_IMAGE_PASSTHROUGH, 0x3000000, {0, 0, 0}},
    {kColourMode, PESC_SET_MODE, 0x3010000, {31, 0, 0}},
    {kLayout, PESC_LAYOUT_CONTROL, 0x3000000, {0x31F, 0x8B, 0}},
    {0x1105, 4213, 0x3000000, {0, 0, 0}},
    {0x1106, 4215, 0x3000000, {0, 0, 0}},
    {0x1107, 4215, 0x3000000, {0, 0, 0}},
};
static_assert(sizeof kSubFunctions / sizeof kSubFunctions[0] == 7);

// Byte positions of the chunk header and the picture description.
constexpr size_t kTotalLength = 0;
constexpr size_t kDescription = 8;
constexpr size_t kDataTotal = 12;
constexpr size_t kChunkOffset = 16;
constexpr size_t kChunkLength = 20;
constexpr size_t kSequenceId = 24;
constexpr size_t kRotation = 26;
constexpr size_t kClip = 28;

constexpr size_t kDescriptionBytes = 32;
constexpr size_t kClipBytes = 8;
constexpr size_t kBitmapHeaderBytes = 40;

constexpr DWORD kJpeg = 4;
constexpr DWORD kPng = 5;

// The chunk and where its records lie, once every check has passed.
struct Chunk {
  WORD id;
  DWORD offset;
  DWORD length;
  DWORD total;
  WORD rotation;
  uint64_t description;
  uint64_t info;
  uint64_t clip;  // 0: none
  uint64_t data;
};

// A record of size bytes at offset, wholly inside the first limit bytes.
bool local_Fits(uint64_t offset, uint64_t size, uint64_t limit) {
  return offset != 0 && offset <= limit && limit - offset >= size;
}

// The checks that run before the chunk is counted: the escape's result
// when it is refused, kUsable when it may be counted.
constexpr ULONG kUsable = 0x7FFFFFFFu;

ULONG local_CheckChunk(std::span<const std::byte> in, Chunk* chunk) {
  if (in.size() < ESC_CHUNK_HEADER_BYTES) return ESC_FAIL;
  const uint64_t limit = std::min<uint64_t>(pesc_Get32(in, kTotalLength), in.size());
  const uint64_t description = pesc_Get32(in, kDescription);
  if (!local_Fits(description, kDescriptionBytes, limit)) return esc_Code(-5);
  if (pesc_Get32(in, description + 28) != ESC_SRCCOPY) return 0;
  if (pesc_Get16(in, description + 12) != 0 || pesc_Get16(in, description + 14) != 0) return esc_Code(-5);
  const WORD rotation = pesc_Get16(in, kRotation);
  if (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270) return esc_Code(-5);
  const uint64_t info = pesc_Get32(in, description + 24);
  if (!local_Fits(info, kBitmapHeaderBytes, limit)) return esc_Code(-5);
  const LONG width = static_cast<LONG>(pesc_Get32(in, info + 4));
  const LONG height = static_cast<LONG>(pesc_Get32(in, info + 8));
  if (width != pesc_Get16(in, description + 16) || height != pesc_Get16(in, description + 18)) return esc_Code(-5);
  const WORD bits = pesc_Get16(in, info + 14);
  const DWORD compression = pesc_Get32(in, info + 16);
  if (compression != kJpeg && compression != kPng) return ESC_FAIL;
  if (compression == kPng && bits != 8 && bits != 24) return ESC_FAIL;
  if (compression == kPng && bits == 8) {
    const DWORD used = pesc_Get32(in, info + 32);
    const uint64_t entries = used >= 1 && used <= 255 ? used : 256;
    if (!local_Fits(info, kBitmapHeaderBytes + 4 * entries, limit)) return esc_Code(-5);
  }
  const uint64_t clip = pesc_Get32(in, kClip);
  if (clip != 0 && !local_Fits(clip, kClipBytes, limit)) return esc_Code(-5);
  chunk->length = pesc_Get32(in, kChunkLength);
  const uint64_t data = pesc_Get32(in, description + 20);
  if (!local_Fits(data, chunk->length, limit)) return esc_Code(-5);
  if (chunk->length > ESC_CHUNK_LIMIT) return esc_Code(-4);
  chunk->id = pesc_Get16(in, kSequenceId);
  chunk->offset = pesc_Get32(in, kChunkOffset);
  chunk->total = pesc_Get32(in, kDataTotal);
  chunk->rotation = rotation;
  chunk->description = description;
  chunk->info = info;
  chunk->clip = clip;
  chunk->data = data;
  return kUsable;
}

void local_CloseSequence(EscapeState& s) {
  s.currentSequenceId = 0;
  s.sequenceTotal = 0;
  s.sequenceReceived = 0;
}

// Counts the chunk into its sequence: the sequence id, or 0 when refused.
WORD local_Accept(EscapeState& s, const Chunk& chunk) {
  if (s.currentSequenceId == 0) {
    if (chunk.offset != 0 || chunk.id != 0) {
      local_CloseSequence(s);
      return 0;
    }
    WORD id = static_cast<WORD>(s.lastSequenceId + 1);
    if (id > ESC_LAST_SEQUENCE_ID) id = 1;
    s.lastSequenceId = id;
    s.currentSequenceId = id;
    s.sequenceTotal = chunk.total;
    s.sequenceReceived = 0;
  } else if (chunk.id != s.currentSequenceId) {
    local_CloseSequence(s);
    return 0;
  }
  if (chunk.offset != s.sequenceReceived) return 0;
  const WORD id = s.currentSequenceId;
  const uint64_t received = static_cast<uint64_t>(s.sequenceReceived) + chunk.length;
  if (received > s.sequenceTotal) {
    // Closed, so that the next picture can start.
    local_CloseSequence(s);
    return 0;
  }
  s.sequenceReceived = static_cast<DWORD>(received);
  if (received == s.sequenceTotal) local_CloseSequence(s);
  return id;
}

// The image command of a picture: position, the rotation's transform with
// the scale, and the stream's format and palette.
void local_Describe(std::span<const std::byte> in, const Chunk& chunk, ImageDescriptor* image, BYTE palette[768]) {
  const uint64_t d = chunk.description;
  const uint64_t info = chunk.info;
  const WORD width = pesc_Get16(in, d + 16);
  const WORD height = pesc_Get16(in, d + 18);
  const WORD destWidth = pesc_Get16(in, d + 8);
  const WORD destHeight = pesc_Get16(in, d + 10);
  float sx = 1.0f, sy = 1.0f;
  if (destWidth && destHeight) {
    sx = static_cast<float>(width) / static_cast<float>(destWidth);
    sy = static_cast<float>(height) / static_cast<float>(destHeight);
  }
  const float w = width, h = height;
  float* m = image->transform;
  switch (chunk.rotation) {
    case 90: m[0] = 0; m[1] = -sy; m[2] = sx; m[3] = 0; m[4] = 0; m[5] = h; break;
    case 180: m[0] = -sx; m[1] = 0; m[2] = 0; m[3] = -sy; m[4] = w; m[5] = h; break;
    case 270: m[0] = 0; m[1] = sy; m[2] = -sx; m[3] = 0; m[4] = w; m[5] = 0; break;
    default: m[0] = sx; m[1] = 0; m[2] = 0; m[3] = sy; m[4] = 0; m[5] = 0; break;
  }
  image->x = static_cast<SHORT>(pesc_Get16(in, d + 4));
  image->y = static_cast<SHORT>(pesc_Get16(in, d + 6));
  image->width = width;
  image->height = height;
  image->maskKind = 1;
  image->sourceKind = 2;
  image->formatByte = 1;
  image->bitsPerComponent = 8;
  image->imageBytes = chunk.total;
  const WORD bits = pesc_Get16(in, info + 14);
  if (pesc_Get32(in, info + 16) == kJpeg) {
    image->pixelFormat = 5;
    image->dataKind = 4;
    return;
  }
  image->dataKind = 8;
  if (bits != 8) {
    image->pixelFormat = 4;
    return;
  }
  const DWORD used = pesc_Get32(in, info + 32);
  const WORD entries = used >= 1 && used <= 255 ? static_cast<WORD>(used) : 256;
  for (WORD i = 0; i < entries; ++i)
    for (int k = 0; k < 3; ++k) palette[3 * i + k] = static_cast<BYTE>(in[info + kBitmapHeaderBytes + 4 * i + k]);
  image->pixelFormat = 11;
  image->paletteEntryBits = 8;
  image->paletteEntries = entries;
  image->paletteBytes = static_cast<WORD>(3 * entries);
  image->palette = palette;
}

// esc_SendPassThroughImage and the clip and ROP of a picture's first chunk.
int local_StartPicture(PdevContext* context, std::span<const std::byte> in, const Chunk& chunk) {
  PdlWriterState* writer = context->writer;
  if (chunk.clip) {
    RECTL rect{static_cast<SHORT>(pesc_Get16(in, chunk.clip)), static_cast<SHORT>(pesc_Get16(in, chunk.clip + 2)),
               static_cast<SHORT>(pesc_Get16(in, chunk.clip + 4)), static_cast<SHORT>(pesc_Get16(in, chunk.clip + 6))};
    if (pws_SetRectangleClip(writer, &rect) != 0) return -1;
  } else {
    LayoutRecord layout{};
    if (pws_InitClip(writer) != 0 || pl_GetLayoutParams(&layout, &context->page) != 0) return -1;
    RECTL rect{0, 0, static_cast<LONG>(layout.sheetWidth) + 1, static_cast<LONG>(layout.sheetHeight) + 1};
    if (pws_SetRectangleClip(writer, &rect) != 0) return -1;
  }
  const BYTE rop = static_cast<BYTE>(pesc_Get32(in, chunk.description + 28) >> 16);
  if (pws_SetRopMode(writer, 2, rop) != 0) return -1;
  ImageDescriptor image{};
  BYTE palette[768] = {};
  local_Describe(in, chunk, &image, palette);
  return pws_DrawImage(writer, &image) == 0 ? 0 : -1;
}

}  // namespace

// esc_LookupSubFunction: whether a sub-function is offered to applications.
// context, code, row (null: not copied). 0 supported (row copied), -1 not.
int esc_LookupSubFunction(PdevContext* context, WORD code, EscapeSubFunction* row) {
  if (!context) return -1;
  const EscapeState& s = context->escape;
  if (code == kPassThrough && pdev_GetOption32(context, 1333) != 0) return -1;
  for (const EscapeSubFunction& r : kSubFunctions) {
    if (r.code != code) continue;
    if (s.settingsVersion < ESC_VERSION_LOW || s.settingsVersion > ESC_VERSION_HIGH ||
        s.settingsVersion < r.minimumVersion)
      return -1;
    if (code == kColourMode && !s.colourDevice) return -1;
    if (row) {
      *row = r;
      if (code == kLayout && s.setting4103 == 0) row->values[0] &= ~DWORD{0xC};
    }
    return 0;
  }
  return -1;
}

// esc_FlushImagesForEscape: flushes the image queue before a chunk.
// context. 1, or -1 when the flush failed (or without context).
int esc_FlushImagesForEscape(PdevContext* context) {
  if (!context) return -1;
  return imq_Flush(context, 0) == 0 ? 1 : -1;
}

// esc_ImagePassThrough: escape 4210. call: a chunk of a picture. The
// sequence id; 0 when not offered or not a plain copy; 0xFFFFFFFF for a
// short buffer, an unsupported stream or a failed step; -4 when the chunk
// does not fit the sequence; -5 for a malformed buffer.
ULONG esc_ImagePassThrough(EscapeCall& call) {
  PdevContext* context = call.context;
  if (!context->escape.enabled || esc_LookupSubFunction(context, kPassThrough, nullptr) != 0) return 0;
  Chunk chunk{};
  const ULONG checked = local_CheckChunk(call.in, &chunk);
  if (checked != kUsable) return checked;
  if (doc_EnsurePageBody(context) == -1) return ESC_FAIL;
  const WORD id = local_Accept(context->escape, chunk);
  if (id == 0) return esc_Code(-4);
  if (esc_FlushImagesForEscape(context) != 1) return ESC_FAIL;
  if (chunk.offset == 0 && local_StartPicture(context, call.in, chunk) != 0) return ESC_FAIL;
  const BYTE* data = reinterpret_cast<const BYTE*>(call.in.data()) + chunk.data;
  if (chunk.length && pws_WriteImageRows(context->writer, data, chunk.length) != 0) return ESC_FAIL;
  if (!doc_IsPageColourSettled(context)) doc_MarkPageColour(context);
  pcs_Invalidate(&context->pageState.colours);
  return id;
}
