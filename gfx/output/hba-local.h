// What the adapter files share: the bound session of a stream.
#pragma once

#include "hba.h"
#include "hbif.h"
#include "ost.h"

// The session of a stream as the adapters call it: all three set, or the
// adapter answers -1 without a call.
struct HbaBound {
  BackendJobBlock* block;
  const HbFunctionTable* table;
  HB_HANDLE handle;
};

inline bool hba_GetBound(OutputStream* stream, HbaBound* out) {
  if (!stream || !stream->backend || !stream->backend->functions || !stream->backend->handle) return false;
  out->block = stream->backend;
  out->table = stream->backend->functions;
  out->handle = stream->backend->handle;
  return true;
}

// Colour bytes of a 0xRRGGBB value: kind 4 red, green, blue; kind 3 the
// low byte. Any other kind is refused.
inline bool hba_ColourBytes(BYTE kind, DWORD colour, BYTE out[4]) {
  out[0] = out[1] = out[2] = out[3] = 0;
  if (kind == 4) {
    out[0] = static_cast<BYTE>(colour >> 16);
    out[1] = static_cast<BYTE>(colour >> 8);
    out[2] = static_cast<BYTE>(colour);
    return true;
  }
  if (kind == 3) {
    out[0] = static_cast<BYTE>(colour);
    return true;
  }
  return false;
}
