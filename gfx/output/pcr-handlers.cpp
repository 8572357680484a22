// The command handlers: each reads its command's operands, converts them
// to what the back-end adapter takes and calls it. Arrays and blocks travel
// in temporary blocks of the session's counting allocator.
#include <cstring>

#include "hba.h"
#include "hbif.h"
#include "ost.h"
#include "pcr.h"
#include "pcw.h"

namespace {

constexpr const WCHAR* kStoreDataError = u"Store Data Error";

// A temporary block of the session, given back on every path.
struct TempBlock {
  OutputStream* stream;
  void* data = nullptr;
  TempBlock(OutputStream* s, size_t size) : stream(s) {
    if (size) data = CD_MALLOC(s, &s->liveAllocations, size);
  }
  ~TempBlock() { CD_FREE(stream, &stream->liveAllocations, data); }
  TempBlock(const TempBlock&) = delete;
  TempBlock& operator=(const TempBlock&) = delete;
  template <class T>
  T* as() const {
    return static_cast<T*>(data);
  }
};

// Counts the operand bytes a handler consumed.
struct Operands {
  PageCodeReader* reader;
  DWORD start;
  explicit Operands(PageCodeReader* r) : reader(r), start(r->consumed) {}
  int done() const { return static_cast<int>(reader->consumed - start); }
};

// A block the command announces must lie in what is left of the stretch;
// otherwise the command is cut off.
bool local_Fits(PageCodeReader* reader, unsigned long long size) {
  if (size <= pcr_Remaining(reader)) return true;
  if (reader->error == PCR_OK) reader->error = PCR_END_OF_DATA;
  return false;
}

// An operand that no writer can produce makes the command malformed.
int local_Malformed(PageCodeReader* reader) {
  if (reader->error == PCR_OK) reader->error = PCR_MALFORMED;
  return -1;
}

int local_ReadI16(PageCodeReader* reader, LONG* value) {
  WORD v = 0;
  if (pcr_ReadU16(reader, &v) != 0) return -1;
  *value = static_cast<SHORT>(v);
  return 0;
}

int local_ReadFloats(PageCodeReader* reader, float* v, DWORD n) {
  for (DWORD i = 0; i < n; ++i)
    if (pcr_ReadFloat(reader, &v[i]) != 0) return -1;
  return 0;
}

// A colour operand: kind 3 one gray byte widened to RGB, kind 4 red, green,
// blue as 0xRRGGBB.
int local_ReadColour(PageCodeReader* reader, BYTE* kind, DWORD* colour) {
  if (pcr_ReadByte(reader, kind) != 0) return -1;
  if (*kind == 3) return pcr_ReadGray(reader, colour);
  if (*kind == 4) return pcr_ReadU24(reader, colour);
  return local_Malformed(reader);
}

// Consumes n bytes that nothing uses.
int local_Skip(PageCodeReader* reader, unsigned long long n) {
  BYTE scratch[256];
  while (n > 0) {
    const DWORD piece = n < sizeof scratch ? static_cast<DWORD>(n) : static_cast<DWORD>(sizeof scratch);
    if (pcr_ReadBytes(reader, scratch, piece) != 0) return -1;
    n -= piece;
  }
  return 0;
}

// The result of a handler: the operand count, or -1 when the call failed.
int local_Called(const Operands& ops, int called) { return called == 0 ? ops.done() : -1; }

// ------------------------------------------------------------ shared forms

int local_None(OutputStream* stream, PageCodeReader* reader, int (*call)(OutputStream*)) {
  Operands ops(reader);
  return local_Called(ops, call(stream));
}

int local_Byte(OutputStream* stream, PageCodeReader* reader, int (*call)(OutputStream*, BYTE)) {
  Operands ops(reader);
  BYTE v = 0;
  if (pcr_ReadByte(reader, &v) != 0) return -1;
  return local_Called(ops, call(stream, v));
}

int local_Six(OutputStream* stream, PageCodeReader* reader, int (*call)(OutputStream*, const float*)) {
  Operands ops(reader);
  float v[6];
  if (local_ReadFloats(reader, v, 6) != 0) return -1;
  return local_Called(ops, call(stream, v));
}

int local_Five(OutputStream* stream, PageCodeReader* reader, int (*call)(OutputStream*, const float*)) {
  Operands ops(reader);
  float v[5];
  if (local_ReadFloats(reader, v, 5) != 0) return -1;
  return local_Called(ops, call(stream, v));
}

int local_Unsupported(const WCHAR* text) {
  if (text) hbif_ErrorSink(0, text, kStoreDataError, MB_OK);
  return -1;
}

// AN and An after the origin.
int local_HatchRest(OutputStream* stream, PageCodeReader* reader, const Operands& ops, LONG x, LONG y) {
  BYTE target = 0, kind = 0, hatch = 0, backgroundMode = 0, backgroundKind = 0;
  DWORD colour = 0, backgroundColour = 0;
  if (pcr_ReadByte(reader, &target) != 0 || local_ReadColour(reader, &kind, &colour) != 0 ||
      pcr_ReadByte(reader, &hatch) != 0 || pcr_ReadByte(reader, &backgroundMode) != 0 ||
      local_ReadColour(reader, &backgroundKind, &backgroundColour) != 0)
    return -1;
  return local_Called(ops, hba_SetHatchPattern(stream, x, y, target, kind, colour, hatch, backgroundMode,
                                               backgroundKind, backgroundColour));
}

// AO and Ao after the origin: the background becomes the session's, then the pattern.
int local_MaskRest(OutputStream* stream, PageCodeReader* reader, const Operands& ops, LONG x, LONG y) {
  BYTE target = 0, kind = 0, one = 0, backgroundMode = 0, backgroundKind = 0;
  DWORD colour = 0, backgroundColour = 0;
  WORD width = 0, height = 0;
  if (pcr_ReadByte(reader, &target) != 0 || local_ReadColour(reader, &kind, &colour) != 0 ||
      pcr_ReadByte(reader, &one) != 0 || pcr_ReadU16(reader, &width) != 0 || pcr_ReadU16(reader, &height) != 0)
    return -1;
  const DWORD rowBytes = (static_cast<DWORD>(width) + 7) / 8 * height;
  if (!local_Fits(reader, rowBytes)) return -1;
  TempBlock rows(stream, rowBytes);
  if (rowBytes && !rows.data) return -1;
  if (pcr_ReadBytes(reader, rows.data, rowBytes) != 0 || pcr_ReadByte(reader, &backgroundMode) != 0 ||
      local_ReadColour(reader, &backgroundKind, &backgroundColour) != 0)
    return -1;
  const BYTE backgroundTarget = stream->backend ? stream->backend->backgroundTarget : 0;
  if (hba_SetBackground(stream, backgroundTarget, backgroundKind, backgroundMode, backgroundColour) != 0) return -1;
  return local_Called(ops,
                      hba_SetMaskPattern(stream, x, y, target, kind, colour, width, height, rows.as<const BYTE>()));
}

// DC and DD: consumed; DC also sets the session's background colour value.
int local_DeviceText(OutputStream* stream, PageCodeReader* reader, bool keepColour) {
  Operands ops(reader);
  float x = 0, y = 0;
  BYTE b = 0;
  WORD n = 0, length = 0, w = 0, kind = 0;
  if (pcr_ReadFloat(reader, &x) != 0 || pcr_ReadFloat(reader, &y) != 0 || pcr_ReadByte(reader, &b) != 0 ||
      pcr_ReadU16(reader, &n) != 0 || local_Skip(reader, 4ull * n) != 0 || pcr_ReadU16(reader, &length) != 0 ||
      local_Skip(reader, length) != 0 || pcr_ReadByte(reader, &b) != 0 || pcr_ReadU16(reader, &w) != 0 ||
      pcr_ReadU16(reader, &w) != 0 || pcr_ReadU16(reader, &kind) != 0)
    return -1;
  DWORD colour = 0;
  if (kind == 3 ? pcr_ReadGray(reader, &colour) != 0 : pcr_ReadU24(reader, &colour) != 0) return -1;
  if (pcr_ReadU16(reader, &w) != 0 || local_Skip(reader, 16) != 0) return -1;
  if (keepColour) {
    // No call reaches the back end; a missing session changes nothing.
    hba_SetBackgroundColour(stream, colour);
    if (stream->backend) stream->backend->lastValueCount = n;
  }
  return ops.done();
}

}  // namespace

// ----------------------------------------------------------------- group A

// pcr_CmdAa: plays Aa, the transform (HB_SetAxis).
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdAa(OutputStream* stream, PageCodeReader* reader) { return local_Six(stream, reader, hba_SetAxis); }

// pcr_CmdAB: plays AB, a 16-bit rectangle clip.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdAB(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  LONG v[4];
  for (LONG& value : v)
    if (local_ReadI16(reader, &value) != 0) return -1;
  return local_Called(ops, hba_SetRectangleClip(stream, v[0], v[1], v[2], v[3]));
}

// pcr_CmdAb: plays Ab, a float rectangle clip, truncated toward zero.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdAb(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  float v[4];
  if (local_ReadFloats(reader, v, 4) != 0) return -1;
  return local_Called(ops, hba_SetRectangleClip(stream, pcw_TruncToLong(v[0]), pcw_TruncToLong(v[1]),
                                                pcw_TruncToLong(v[2]), pcw_TruncToLong(v[3])));
}

// pcr_CmdAC: plays AC, a clip to the path.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdAC(OutputStream* stream, PageCodeReader* reader) { return local_None(stream, reader, hba_ClipPath); }

// pcr_CmdAD: plays AD, a 16-bit line width.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdAD(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  WORD width = 0;
  if (pcr_ReadU16(reader, &width) != 0) return -1;
  return local_Called(ops, hba_SetLineWidth(stream, width));
}

// pcr_CmdAd: plays Ad, a float line width.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdAd(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  float width = 0;
  if (pcr_ReadFloat(reader, &width) != 0) return -1;
  return local_Called(ops, hba_SetLineWidthF(stream, width));
}

// pcr_CmdAE: plays AE, the line cap.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdAE(OutputStream* stream, PageCodeReader* reader) { return local_Byte(stream, reader, hba_SetLineCap); }
// pcr_CmdAF: plays AF, the line join.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdAF(OutputStream* stream, PageCodeReader* reader) { return local_Byte(stream, reader, hba_SetLineJoin); }
// pcr_CmdAG: plays AG, a byte miter limit.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdAG(OutputStream* stream, PageCodeReader* reader) { return local_Byte(stream, reader, hba_SetMiterLimit); }

// pcr_CmdAg: plays Ag, a float miter limit.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdAg(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  float limit = 0;
  if (pcr_ReadFloat(reader, &limit) != 0) return -1;
  return local_Called(ops, hba_SetMiterLimitF(stream, limit));
}

// pcr_CmdAH: plays AH, a line type with 16-bit dashes.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdAH(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  BYTE type = 0;
  if (pcr_ReadByte(reader, &type) != 0) return -1;
  if (type != 6) return local_Called(ops, hba_SetLineType(stream, type, 0, 0, nullptr));
  WORD offset = 0;
  BYTE n = 0;
  if (pcr_ReadU16(reader, &offset) != 0 || pcr_ReadByte(reader, &n) != 0) return -1;
  TempBlock dashes(stream, sizeof(WORD) * n);
  if (n && !dashes.data) return -1;
  if (pcr_ReadU16Array(reader, dashes.as<WORD>(), n) != 0) return -1;
  return local_Called(ops, hba_SetLineType(stream, type, offset, n, dashes.as<const WORD>()));
}

// pcr_CmdAh: plays Ah, a line type with float dashes.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdAh(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  BYTE type = 0;
  if (pcr_ReadByte(reader, &type) != 0) return -1;
  if (type != 6) return local_Called(ops, hba_SetLineTypeF(stream, type, 0.0f, 0, nullptr));
  float offset = 0;
  BYTE n = 0;
  if (pcr_ReadFloat(reader, &offset) != 0 || pcr_ReadByte(reader, &n) != 0) return -1;
  TempBlock dashes(stream, sizeof(float) * n);
  if (n && !dashes.data) return -1;
  if (local_ReadFloats(reader, dashes.as<float>(), n) != 0) return -1;
  return local_Called(ops, hba_SetLineTypeF(stream, type, offset, n, dashes.as<const float>()));
}

// pcr_CmdAI: plays AI, the stroke adjustment.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdAI(OutputStream* stream, PageCodeReader* reader) { return local_Byte(stream, reader, hba_AdjustStroke); }
// pcr_CmdAJ: plays AJ, the fill mode.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdAJ(OutputStream* stream, PageCodeReader* reader) { return local_Byte(stream, reader, hba_SetFillMode); }
// pcr_CmdAK: plays AK, the draw mode.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdAK(OutputStream* stream, PageCodeReader* reader) { return local_Byte(stream, reader, hba_SetDrawMode); }

// pcr_CmdAL: plays AL, the raster operation.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdAL(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  BYTE selector = 0;
  DWORD rop = 0;
  if (pcr_ReadByte(reader, &selector) != 0 || pcr_ReadU32(reader, &rop) != 0) return -1;
  return local_Called(ops, hba_SetRopMode(stream, selector, rop));
}

// pcr_CmdAM: plays AM, a solid colour.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdAM(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  BYTE target = 0, kind = 0;
  DWORD colour = 0;
  if (pcr_ReadByte(reader, &target) != 0 || local_ReadColour(reader, &kind, &colour) != 0) return -1;
  return local_Called(ops, hba_SetSolidColor(stream, target, kind, colour));
}

// pcr_CmdAN: plays AN, a hatch pattern at a 16-bit origin.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdAN(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  LONG x = 0, y = 0;
  if (local_ReadI16(reader, &x) != 0 || local_ReadI16(reader, &y) != 0) return -1;
  return local_HatchRest(stream, reader, ops, x, y);
}

// pcr_CmdAn: plays An, a hatch pattern at a float origin.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdAn(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  float x = 0, y = 0;
  if (pcr_ReadFloat(reader, &x) != 0 || pcr_ReadFloat(reader, &y) != 0) return -1;
  return local_HatchRest(stream, reader, ops, pcw_TruncToLong(x), pcw_TruncToLong(y));
}

// pcr_CmdAO: plays AO, a 1-bit pattern at a 16-bit origin.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdAO(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  LONG x = 0, y = 0;
  if (local_ReadI16(reader, &x) != 0 || local_ReadI16(reader, &y) != 0) return -1;
  return local_MaskRest(stream, reader, ops, x, y);
}

// pcr_CmdAo: plays Ao, a 1-bit pattern at a float origin.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdAo(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  float x = 0, y = 0;
  if (pcr_ReadFloat(reader, &x) != 0 || pcr_ReadFloat(reader, &y) != 0) return -1;
  return local_MaskRest(stream, reader, ops, pcw_TruncToLong(x), pcw_TruncToLong(y));
}

// pcr_CmdAP: plays AP, a raster pattern (over 65,535 bytes: failed).
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdAP(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  LONG x = 0, y = 0;
  BYTE target = 0, kind = 0, bits = 0, one = 0;
  WORD width = 0, height = 0;
  DWORD n = 0;
  if (local_ReadI16(reader, &x) != 0 || local_ReadI16(reader, &y) != 0 || pcr_ReadByte(reader, &target) != 0 ||
      pcr_ReadByte(reader, &kind) != 0 || pcr_ReadByte(reader, &bits) != 0 || pcr_ReadU16(reader, &width) != 0 ||
      pcr_ReadU16(reader, &height) != 0 || pcr_ReadByte(reader, &one) != 0 || pcr_ReadU32(reader, &n) != 0)
    return -1;
  // The back end's count is 16 bits: a larger pattern is a failed command.
  if (n > HBA_RASTER_PATTERN_LIMIT) return -1;
  if (!local_Fits(reader, n)) return -1;
  TempBlock pixels(stream, n);
  if (n && !pixels.data) return -1;
  if (pcr_ReadBytes(reader, pixels.data, n) != 0) return -1;
  return local_Called(ops, hba_SetRasterPattern(stream, x, y, target, kind, bits, width, height, one, n,
                                                pixels.as<const BYTE>()));
}

// pcr_CmdAQ: plays AQ, unsupported: fails with its text.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdAQ(OutputStream*, PageCodeReader*) { return local_Unsupported(u"BC Command"); }

// pcr_CmdAR: plays AR, the clip removed.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdAR(OutputStream* stream, PageCodeReader* reader) { return local_None(stream, reader, hba_InitClip); }

// ----------------------------------------------------------------- group B

// pcr_CmdBA: plays BA, a path started.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdBA(OutputStream* stream, PageCodeReader* reader) { return local_None(stream, reader, hba_InitPath); }

// pcr_CmdBB: plays BB, a move to a 16-bit point.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdBB(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  LONG x = 0, y = 0;
  if (local_ReadI16(reader, &x) != 0 || local_ReadI16(reader, &y) != 0) return -1;
  return local_Called(ops, hba_MovePoint(stream, static_cast<float>(x), static_cast<float>(y)));
}

// pcr_CmdBb: plays Bb, a move to a float point.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdBb(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  float x = 0, y = 0;
  if (pcr_ReadFloat(reader, &x) != 0 || pcr_ReadFloat(reader, &y) != 0) return -1;
  return local_Called(ops, hba_MovePoint(stream, x, y));
}

// pcr_CmdBC: plays BC, the figure closed.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdBC(OutputStream* stream, PageCodeReader* reader) { return local_None(stream, reader, hba_ClosePath); }
// pcr_CmdBD: plays BD, the path drawn.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdBD(OutputStream* stream, PageCodeReader* reader) { return local_None(stream, reader, hba_DrawPath); }

// pcr_CmdBP: plays BP, lines to 16-bit points.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdBP(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  WORD n = 0;
  if (pcr_ReadU16(reader, &n) != 0) return -1;
  if (!local_Fits(reader, 4ull * n)) return -1;
  TempBlock xy(stream, sizeof(LONG) * 2 * n);
  if (n && !xy.data) return -1;
  LONG* values = xy.as<LONG>();
  for (DWORD i = 0; i < 2u * n; ++i)
    if (local_ReadI16(reader, &values[i]) != 0) return -1;
  return local_Called(ops, hba_AddLinePath(stream, n, values));
}

// pcr_CmdBp: plays Bp, lines to float points.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdBp(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  WORD n = 0;
  if (pcr_ReadU16(reader, &n) != 0) return -1;
  if (!local_Fits(reader, 8ull * n)) return -1;
  TempBlock xy(stream, sizeof(float) * 2 * n);
  if (n && !xy.data) return -1;
  if (local_ReadFloats(reader, xy.as<float>(), 2u * n) != 0) return -1;
  return local_Called(ops, hba_AddLinePathF(stream, n, xy.as<const float>()));
}

// pcr_CmdBu: plays Bu, Bezier segments (none: no call).
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdBu(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  WORD n = 0;
  if (pcr_ReadU16(reader, &n) != 0) return -1;
  // No segments: nothing for the back end, as when written directly.
  if (n == 0) return ops.done();
  if (!local_Fits(reader, 24ull * n)) return -1;
  TempBlock v(stream, sizeof(float) * 6 * n);
  if (!v.data) return -1;
  if (local_ReadFloats(reader, v.as<float>(), 6u * n) != 0) return -1;
  return local_Called(ops, hba_AddBezierPath(stream, n, v.as<const float>()));
}

// pcr_CmdBV: plays BV, a 16-bit rectangle path.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdBV(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  LONG a = 0, b = 0;
  if (local_ReadI16(reader, &a) != 0 || local_ReadI16(reader, &b) != 0) return -1;
  return local_Called(ops, hba_AddRectanglePath(stream, static_cast<float>(a), static_cast<float>(b)));
}

// pcr_CmdBv: plays Bv, a float rectangle path.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdBv(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  float a = 0, b = 0;
  if (pcr_ReadFloat(reader, &a) != 0 || pcr_ReadFloat(reader, &b) != 0) return -1;
  return local_Called(ops, hba_AddRectanglePath(stream, a, b));
}

// pcr_CmdBr: plays Br, an elliptic arc path.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdBr(OutputStream* stream, PageCodeReader* reader) {
  return local_Six(stream, reader, hba_AddEllipseArcPath);
}
// pcr_CmdBs: plays Bs, an elliptic chord path.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdBs(OutputStream* stream, PageCodeReader* reader) {
  return local_Six(stream, reader, hba_AddEllipseChordPath);
}
// pcr_CmdBo: plays Bo, an elliptic pie path.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdBo(OutputStream* stream, PageCodeReader* reader) {
  return local_Six(stream, reader, hba_AddEllipsePiePath);
}
// pcr_CmdBw: plays Bw, a rounded-rectangle path.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdBw(OutputStream* stream, PageCodeReader* reader) {
  return local_Six(stream, reader, hba_AddRoundRectanglePath);
}

// pcr_CmdB0: plays B0, unsupported: fails without a text.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdB0(OutputStream*, PageCodeReader*) { return local_Unsupported(nullptr); }

// ----------------------------------------------------------------- group C

// pcr_CmdCA: plays CA, a polyline of 16-bit values, as floats.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdCA(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  WORD n = 0;
  if (pcr_ReadU16(reader, &n) != 0) return -1;
  const DWORD values = 2u * n + 2;
  if (!local_Fits(reader, 2ull * values)) return -1;
  TempBlock v(stream, sizeof(float) * values);
  if (!v.data) return -1;
  float* out = v.as<float>();
  for (DWORD i = 0; i < values; ++i) {
    LONG value = 0;
    if (local_ReadI16(reader, &value) != 0) return -1;
    out[i] = static_cast<float>(value);
  }
  return local_Called(ops, hba_DrawLine(stream, n, out));
}

// pcr_CmdCa: plays Ca, a polyline of floats.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdCa(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  WORD n = 0;
  if (pcr_ReadU16(reader, &n) != 0) return -1;
  const DWORD values = 2u * n + 2;
  if (!local_Fits(reader, 4ull * values)) return -1;
  TempBlock v(stream, sizeof(float) * values);
  if (!v.data) return -1;
  if (local_ReadFloats(reader, v.as<float>(), values) != 0) return -1;
  return local_Called(ops, hba_DrawLine(stream, n, v.as<const float>()));
}

// pcr_CmdCG: plays CG, a 16-bit rectangle.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdCG(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  LONG v[4];
  for (LONG& value : v)
    if (local_ReadI16(reader, &value) != 0) return -1;
  return local_Called(ops, hba_DrawRectangle(stream, static_cast<float>(v[0]), static_cast<float>(v[1]),
                                             static_cast<float>(v[2]), static_cast<float>(v[3])));
}

// pcr_CmdCg: plays Cg, a float rectangle.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdCg(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  float v[4];
  if (local_ReadFloats(reader, v, 4) != 0) return -1;
  return local_Called(ops, hba_DrawRectangle(stream, v[0], v[1], v[2], v[3]));
}

// pcr_CmdCb: plays Cb, a circular arc.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdCb(OutputStream* stream, PageCodeReader* reader) { return local_Five(stream, reader, hba_DrawCircleArc); }
// pcr_CmdCc: plays Cc, an elliptic arc.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdCc(OutputStream* stream, PageCodeReader* reader) { return local_Six(stream, reader, hba_DrawEllipseArc); }
// pcr_CmdCd: plays Cd, an elliptic chord.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdCd(OutputStream* stream, PageCodeReader* reader) {
  return local_Six(stream, reader, hba_DrawEllipseChord);
}
// pcr_CmdCe: plays Ce, a circular pie.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdCe(OutputStream* stream, PageCodeReader* reader) { return local_Five(stream, reader, hba_DrawCirclePie); }

// pcr_CmdCf: plays Cf, a Bezier curve.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdCf(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  WORD n = 0;
  float x = 0, y = 0;
  if (pcr_ReadU16(reader, &n) != 0 || pcr_ReadFloat(reader, &x) != 0 || pcr_ReadFloat(reader, &y) != 0) return -1;
  if (!local_Fits(reader, 24ull * n)) return -1;
  TempBlock v(stream, sizeof(float) * 6 * n);
  if (n && !v.data) return -1;
  if (local_ReadFloats(reader, v.as<float>(), 6u * n) != 0) return -1;
  return local_Called(ops, hba_DrawBezier(stream, n, x, y, v.as<const float>()));
}

// pcr_CmdCh: plays Ch, a rounded rectangle.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdCh(OutputStream* stream, PageCodeReader* reader) {
  return local_Six(stream, reader, hba_DrawRoundRectangle);
}
// pcr_CmdCj: plays Cj, an elliptic pie.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdCj(OutputStream* stream, PageCodeReader* reader) { return local_Six(stream, reader, hba_DrawEllipsePie); }

// pcr_CmdCComma: plays C,, a run list, decoded into the data sink.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdCComma(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  WORD n = 0;
  if (pcr_ReadU16(reader, &n) != 0) return -1;
  TempBlock runs(stream, sizeof(SHORT) * 3 * n);
  if (n && !runs.data) return -1;
  SHORT* out = runs.as<SHORT>();
  DWORD decoded = 0;
  SHORT x1 = 0, y = 0, x2 = 0;
  for (; decoded < n; ++decoded) {
    SHORT t[3];
    if (pcr_ReadVintTriple(reader, t) < 0) {
      if (reader->error != PCR_END_OF_DATA) return -1;
      break;
    }
    if (decoded == 0) {
      x1 = t[0];
      y = t[1];
      x2 = static_cast<SHORT>(x1 + t[2]);
    } else {
      x1 = static_cast<SHORT>(x1 + t[0]);
      y = static_cast<SHORT>(y + t[1]);
      x2 = static_cast<SHORT>(x2 + t[0] + t[2]);
    }
    out[3 * decoded] = x1;
    out[3 * decoded + 1] = y;
    out[3 * decoded + 2] = x2;
  }
  pcw_DiscardData(stream, static_cast<DWORD>(sizeof(SHORT) * 3 * decoded), out);
  return ops.done();
}

// pcr_CmdCBang: plays C!, unsupported: fails with its text.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdCBang(OutputStream*, PageCodeReader*) { return local_Unsupported(u"LR Command"); }

// pcr_CmdCp: plays Cp, an image mask with its rows.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdCp(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  ImageMaskDescriptor mask{};
  if (pcr_ReadFloat(reader, &mask.x) != 0 || pcr_ReadFloat(reader, &mask.y) != 0 ||
      pcr_ReadU16(reader, &mask.width) != 0 || pcr_ReadU16(reader, &mask.height) != 0 ||
      pcr_ReadByte(reader, &mask.polarity) != 0 || local_ReadFloats(reader, mask.transform, 6) != 0 ||
      pcr_ReadU32(reader, &mask.byteCount) != 0)
    return -1;
  if (!local_Fits(reader, mask.byteCount)) return -1;
  TempBlock rows(stream, mask.byteCount);
  if (mask.byteCount && !rows.data) return -1;
  if (pcr_ReadBytes(reader, rows.data, mask.byteCount) != 0) return -1;
  return local_Called(ops, hba_DrawImageMask(stream, &mask, rows.data));
}

// pcr_CmdCq: plays Cq, an image with its mask and image rows (no source: nothing drawn).
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdCq(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  ImageDescriptor image{};
  if (pcr_ReadFloat(reader, &image.x) != 0 || pcr_ReadFloat(reader, &image.y) != 0 ||
      local_ReadFloats(reader, image.transform, 6) != 0 || pcr_ReadU16(reader, &image.width) != 0 ||
      pcr_ReadU16(reader, &image.height) != 0 || pcr_ReadByte(reader, &image.maskKind) != 0)
    return -1;
  if (image.maskKind == 2 && (pcr_ReadByte(reader, &image.reserved) != 0 || pcr_ReadU32(reader, &image.maskBytes) != 0))
    return -1;
  if (pcr_ReadByte(reader, &image.sourceKind) != 0) return -1;
  // Without a source the command ends here and draws nothing.
  if (image.sourceKind != 2) return ops.done();
  if (pcr_ReadByte(reader, &image.pixelFormat) != 0) return -1;
  TempBlock palette(stream, 0);
  if (image.pixelFormat >= 8 && image.pixelFormat <= 11) {
    if (pcr_ReadByte(reader, &image.paletteEntryBits) != 0 || pcr_ReadU16(reader, &image.paletteEntries) != 0 ||
        pcr_ReadU16(reader, &image.paletteBytes) != 0)
      return -1;
    if (!local_Fits(reader, image.paletteBytes)) return -1;
    if (image.paletteBytes) {
      palette.data = CD_MALLOC(stream, &stream->liveAllocations, image.paletteBytes);
      if (!palette.data) return -1;
    }
    if (pcr_ReadBytes(reader, palette.data, image.paletteBytes) != 0) return -1;
    image.palette = palette.as<const BYTE>();
  }
  if (pcr_ReadByte(reader, &image.formatByte) != 0 || pcr_ReadByte(reader, &image.bitsPerComponent) != 0 ||
      pcr_ReadByte(reader, &image.dataKind) != 0 || pcr_ReadU32(reader, &image.imageBytes) != 0)
    return -1;
  const unsigned long long total = static_cast<unsigned long long>(image.maskBytes) + image.imageBytes;
  if (!local_Fits(reader, total)) return -1;
  TempBlock rows(stream, static_cast<size_t>(total));
  if (total && !rows.data) return -1;
  if (pcr_ReadBytes(reader, rows.data, static_cast<DWORD>(total)) != 0) return -1;
  const BYTE* maskRows = image.maskKind == 2 && image.maskBytes ? rows.as<const BYTE>() : nullptr;
  const BYTE* imageRows = image.imageBytes ? rows.as<const BYTE>() + image.maskBytes : nullptr;
  return local_Called(ops, hba_DrawImage(stream, &image, maskRows, imageRows));
}

// ----------------------------------------------------------------- group D

// pcr_CmdDE: plays DE, a device-font data block.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdDE(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  float x = 0, y = 0;
  DWORD value = 0;
  BYTE head[8];
  if (pcr_ReadFloat(reader, &x) != 0 || pcr_ReadFloat(reader, &y) != 0 || pcr_ReadU32(reader, &value) != 0 ||
      pcr_ReadBytes(reader, head, 8) != 0)
    return -1;
  const DWORD size = static_cast<DWORD>(head[4]) | static_cast<DWORD>(head[5]) << 8 |
                     static_cast<DWORD>(head[6]) << 16 | static_cast<DWORD>(head[7]) << 24;
  if (size < 8) return local_Malformed(reader);
  if (!local_Fits(reader, size - 8ull)) return -1;
  TempBlock block(stream, size);
  if (!block.data) return -1;
  std::memcpy(block.data, head, 8);
  if (pcr_ReadBytes(reader, block.as<BYTE>() + 8, size - 8) != 0) return -1;
  return local_Called(ops, hba_DrawDataFont(stream, x, y, value, block.data));
}

// pcr_CmdDA: plays DA, consumed only.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdDA(OutputStream*, PageCodeReader* reader) {
  Operands ops(reader);
  BYTE n = 0;
  if (local_Skip(reader, 20 + 8) != 0 || pcr_ReadByte(reader, &n) != 0 || local_Skip(reader, n + 2u) != 0) return -1;
  return ops.done();
}

// pcr_CmdDC: plays DC, consumed; its colour becomes the background colour value.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdDC(OutputStream* stream, PageCodeReader* reader) { return local_DeviceText(stream, reader, true); }
// pcr_CmdDD: plays DD, consumed only.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdDD(OutputStream* stream, PageCodeReader* reader) { return local_DeviceText(stream, reader, false); }

// pcr_CmdDH: plays DH, consumed: its block is skipped.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdDH(OutputStream*, PageCodeReader* reader) {
  Operands ops(reader);
  DWORD first = 0, length = 0;
  if (pcr_ReadU32(reader, &first) != 0 || pcr_ReadU32(reader, &length) != 0) return -1;
  if (length < 4) return local_Malformed(reader);
  if (!local_Fits(reader, length - 4ull)) return -1;
  if (local_Skip(reader, length - 4ull) != 0) return -1;
  return ops.done();
}

// pcr_CmdDI: plays DI, consumed with a temporary 8-byte block.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdDI(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  TempBlock scratch(stream, 8);
  if (!scratch.data) return -1;
  if (pcr_ReadBytes(reader, scratch.data, 8) != 0) return -1;
  return ops.done();
}

// pcr_CmdDb: plays Db, unsupported: fails with its text.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdDb(OutputStream*, PageCodeReader*) { return local_Unsupported(u"EF Command"); }
// pcr_CmdDF: plays DF, unsupported: fails with its text.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdDF(OutputStream*, PageCodeReader*) { return local_Unsupported(u"FE Command"); }
// pcr_CmdDL: plays DL, unsupported: fails with its text.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdDL(OutputStream*, PageCodeReader*) { return local_Unsupported(u"HL Command"); }
// pcr_CmdDM: plays DM, unsupported: fails with its text.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdDM(OutputStream*, PageCodeReader*) { return local_Unsupported(u"HS Command"); }

// ----------------------------------------------------------------- group E

// pcr_CmdEA: plays EA, a job start and its smoothing mode.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdEA(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  BYTE mode = 0;
  WORD a = 0, b = 0;
  if (pcr_ReadByte(reader, &mode) != 0 || pcr_ReadU16(reader, &a) != 0 || pcr_ReadU16(reader, &b) != 0) return -1;
  return local_Called(ops, hba_StartJob(stream, mode, a, b));
}

// pcr_CmdEB: plays EB, the job end.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdEB(OutputStream* stream, PageCodeReader* reader) { return local_None(stream, reader, hba_EndJob); }

// pcr_CmdEc: plays Ec, a page start from the recorded records, with the current printer handle.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdEc(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  TempBlock records(stream, 48 + HBIF_PRINTER_INFO_BYTES + 20);
  if (!records.data) return -1;
  BYTE* a48 = records.as<BYTE>();
  BYTE* info = a48 + 48;
  BYTE* b20 = info + HBIF_PRINTER_INFO_BYTES;
  if (pcr_ReadBytes(reader, a48, 48) != 0 || pcr_ReadBytes(reader, info, HBIF_PRINTER_INFO_BYTES) != 0 ||
      pcr_ReadBytes(reader, b20, 20) != 0)
    return -1;
  return local_Called(ops, hba_StartPageRecords(stream, b20, info, a48));
}

// pcr_CmdED: plays ED, the page end.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdED(OutputStream* stream, PageCodeReader* reader) { return local_None(stream, reader, hba_EndPage); }

// ----------------------------------------------------------------- group F

// pcr_CmdFA: plays FA, the pattern resolution (its first byte unused).
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdFA(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  BYTE unused = 0;
  WORD resolution = 0;
  if (pcr_ReadByte(reader, &unused) != 0 || pcr_ReadU16(reader, &resolution) != 0) return -1;
  return local_Called(ops, hba_SetPatternResolution(stream, resolution));
}

// pcr_CmdFB: plays FB, the page shown.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdFB(OutputStream* stream, PageCodeReader* reader) { return local_None(stream, reader, hba_ShowPage); }

// pcr_CmdFF: plays FF, the graphics mode flags.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdFF(OutputStream* stream, PageCodeReader* reader) {
  Operands ops(reader);
  BYTE flags = 0;
  if (pcr_ReadByte(reader, &flags) != 0) return -1;
  return local_Called(ops, hba_SetGraphicsMode(stream, (flags >> 2) & 1, flags & 1));
}

// pcr_CmdFa: plays Fa, unsupported: fails with its text.
// stream, reader. Returns the operand bytes consumed, or -1.
int pcr_CmdFa(OutputStream*, PageCodeReader*) { return local_Unsupported(u"PR Command"); }
