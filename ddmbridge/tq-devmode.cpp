// The devmode of a field-map session in and out, wide or ANSI; the
// settings block behind it stays in the record.
#include "tq-devmode.h"

namespace {

DWORD local_NeededSize(const DdmAccessRecord* r, DWORD flags) {
  return (flags & DDM_DEVMODE_ANSI) && r->driverVersion != 0 ? DdmUtil_ConvertSizeDevmodeA(r->devmodeSize)
                                                             : r->devmodeSize;
}

}  // namespace

// local_DdmTQ2x_ExtractDevmode: the session's devmode (flags bit 0: as a
// DEVMODEA, unless the driver keeps ANSI devmodes itself). Size query as usual.
INT local_DdmTQ2x_ExtractDevmode(DdmAccessRecord* r, DWORD* size, void* buffer, DWORD flags) {
  if (!r || !size) return DDM_ERR_FAILED;
  const DWORD needed = local_NeededSize(r, flags);
  if (!buffer) {
    if (*size != 0) return DDM_ERR_FAILED;
    *size = needed;
    return DDM_ERR_MORE_DATA;
  }
  if (*size < needed) return DDM_ERR_MORE_DATA;
  if (!(flags & DDM_DEVMODE_ANSI) || r->driverVersion == 0) {
    memcpy(buffer, r->devmode, needed);
    return DDM_OK;
  }
  memset(buffer, 0, needed);
  return DdmUtil_DevmodeWtoDevmodeA(r->printerName, static_cast<const DEVMODEW*>(r->devmode), r->devmodeSize,
                                    static_cast<DEVMODEA*>(buffer), needed)
             ? DDM_OK
             : DDM_ERR_FAILED;
}

// local_DdmTQ2x_ReplaceDevmode: the caller's devmode over the session's.
// It must have the session's size, its own sizes must add up to it (-8),
// and its private part must start with the session's version word (-9).
INT local_DdmTQ2x_ReplaceDevmode(DdmAccessRecord* r, DWORD size, const void* devmode, DWORD flags) {
  if (!r || !devmode) return DDM_ERR_FAILED;
  const bool ansiInput = (flags & DDM_DEVMODE_ANSI) && r->driverVersion != 0;
  if (size != local_NeededSize(r, flags)) return DDM_ERR_SIZE;
  const BYTE* in = static_cast<const BYTE*>(devmode);
  const bool ansiLayout = ansiInput || r->driverVersion == 0;
  const size_t sizeAt = ansiLayout ? offsetof(DEVMODEA, dmSize) : offsetof(DEVMODEW, dmSize);
  if (size < sizeAt + 4) return DDM_ERR_SIZE;
  const WORD publicSize = ddm_Load16(in + sizeAt);
  if (size_t{publicSize} + ddm_Load16(in + sizeAt + 2) != size) return DDM_ERR_SIZE;
  // An ANSI devmode of a wide driver has the full 156-byte public part.
  if (ansiInput && publicSize != sizeof(DEVMODEA)) return DDM_ERR_SIZE;
  const DWORD versionAt = r->driverVersion == 0 ? 148 : ansiInput ? 156 : 220;
  if (size < versionAt + 2 || ddm_Load16(in + versionAt) != r->devmodeVersion) return DDM_ERR_MISMATCH;
  if (!ansiInput) {
    memcpy(r->devmode, in, size);
    return DDM_OK;
  }
  return DdmUtil_DevmodeAtoDevmodeW(r->printerName, static_cast<const DEVMODEA*>(devmode), size,
                                    static_cast<DEVMODEW*>(r->devmode), r->devmodeSize)
             ? DDM_OK
             : DDM_ERR_FAILED;
}

INT DdmTQ2x_ExtractDevmode(void* handle, DWORD* size, DEVMODEW* buffer) {
  return local_DdmTQ2x_ExtractDevmode(static_cast<DdmAccessRecord*>(handle), size, buffer, 0);
}

INT DdmTQ2x_ReplaceDevmode(void* handle, DWORD size, const DEVMODEW* devmode) {
  return local_DdmTQ2x_ReplaceDevmode(static_cast<DdmAccessRecord*>(handle), size, devmode, 0);
}
