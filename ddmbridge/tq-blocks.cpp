// The private blocks of a field-map session: their headers, and the N_Dev
// payload that travels behind the devmode as the field map's NonDevBlock.
#include <algorithm>

#include "ddm-internal.h"

namespace {

// Header lengths of the two block shapes, by driver version (0 or later).
DWORD local_HeaderLength(DWORD driverVersion, int shape) {
  const bool old = driverVersion == 0;
  return shape == DDM_BLOCK_NDEV ? (old ? 16u : 24u) : (old ? 12u : 20u);
}

}  // namespace

// local_GetRegDataHeaderInfo: header and payload length of a block; the
// payload-length field is the header's last u32. False for a null or short
// block, or one whose payload runs past its size.
bool local_GetRegDataHeaderInfo(DWORD driverVersion, int shape, const BYTE* block, DWORD size, DWORD* headerLength,
                                DWORD* payloadLength) {
  const DWORD header = local_HeaderLength(driverVersion, shape);
  if (!block || size < header) return false;
  const DWORD payload = ddm_Load32(block + header - 4);
  if (!ddm_Fits(size, header, payload)) return false;
  if (headerLength) *headerLength = header;
  if (payloadLength) *payloadLength = payload;
  return true;
}

// local_ExtractNonDev_DevData: the NonDevBlock behind the devmode goes back
// into the N_Dev block's payload. False when the N_Dev block is unusable or
// the devmode buffer does not hold that payload.
bool local_ExtractNonDev_DevData(DdmAccessRecord* record) {
  DWORD header = 0, payload = 0;
  if (!local_GetRegDataHeaderInfo(record->driverVersion, DDM_BLOCK_NDEV, record->nDev, record->nDevSize, &header,
                                  &payload))
    return false;
  if (!record->devmode || !ddm_Fits(ddm_BufferBytes(record->devmode), record->devmodeSize, payload)) return false;
  memcpy(record->nDev + header, static_cast<const BYTE*>(record->devmode) + record->devmodeSize, payload);
  return true;
}

// local_ReplaceNonDev_DevData: a new devmode buffer of the devmode followed
// by the payload of nDev (at least the bytes the field map reads, zero
// beyond what is copied). The old buffer is freed. False (nothing changed)
// for an unusable block or without memory.
bool local_ReplaceNonDev_DevData(DdmAccessRecord* record, const BYTE* nDev, DWORD nDevSize) {
  DWORD header = 0, payload = 0;
  if (!local_GetRegDataHeaderInfo(record->driverVersion, DDM_BLOCK_NDEV, nDev, nDevSize, &header, &payload))
    return false;
  const uint64_t need = std::max<uint64_t>(DDM_DEVMODE_BUFFER_BYTES, uint64_t{record->devmodeSize} + payload);
  BYTE* fresh = static_cast<BYTE*>(ddm_Alloc(need));
  if (!fresh) return false;
  if (record->devmode) {
    const DWORD keep = std::min(record->devmodeSize, ddm_BufferBytes(record->devmode));
    memcpy(fresh, record->devmode, keep);
  }
  memcpy(fresh + record->devmodeSize, nDev + header, payload);
  ddm_Free(record->devmode);
  record->devmode = fresh;
  return true;
}
