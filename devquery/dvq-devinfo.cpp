// The device-information functions. The handle's device-information
// object is never made, so after the argument checks each answers -8.
#include "dvq-local.h"

namespace {

int local_Answer(const DVQHandle* h, const void* out) { return !h || !out ? DVQ_BAD_ARGUMENT : DVQ_NOT_OPENED; }

int local_Kind(const DVQHandle* h, DWORD kind, DWORD last, const void* out) {
  return kind > last ? DVQ_BAD_ARGUMENT : local_Answer(h, out);
}

}  // namespace

// Each: -2 for a null handle or out pointer (or a kind out of range), otherwise -8.
DRV_EXPORT int DVQGetNumberOfStorageInfo(DVQHandle* h, int* count) { return local_Answer(h, count); }
DRV_EXPORT int DVQGetStorageInfo(DVQHandle* h, int /*index*/, void* record) { return local_Answer(h, record); }
DRV_EXPORT int DVQGetNumberOfDeviceInfo(DVQHandle* h, int* count) { return local_Answer(h, count); }
DRV_EXPORT int DVQGetDeviceInfo(DVQHandle* h, int /*index*/, void* record) { return local_Answer(h, record); }
DRV_EXPORT int DVQGetPrinterInfo(DVQHandle* h, void* record) { return local_Answer(h, record); }
DRV_EXPORT int DVQGetNumberOfInputTrayInfo(DVQHandle* h, int* count) { return local_Answer(h, count); }
DRV_EXPORT int DVQGetInputTrayInfo(DVQHandle* h, int /*index*/, void* record) { return local_Answer(h, record); }
DRV_EXPORT int DVQGetNumberOfOutputTrayInfo(DVQHandle* h, int* count) { return local_Answer(h, count); }
DRV_EXPORT int DVQGetOutputTrayInfo(DVQHandle* h, int /*index*/, void* record) { return local_Answer(h, record); }
DRV_EXPORT int DVQGetNumberOfTonerInfo(DVQHandle* h, int* count) { return local_Answer(h, count); }
DRV_EXPORT int DVQGetTonerInfo(DVQHandle* h, int /*index*/, void* record) { return local_Answer(h, record); }
DRV_EXPORT int DVQGetNumberOfAlertInfo(DVQHandle* h, int* count) { return local_Answer(h, count); }
DRV_EXPORT int DVQGetAlertInfo(DVQHandle* h, int /*index*/, void* record) { return local_Answer(h, record); }
// DVQGetNumberOfJobInfo: kinds 0 to 2.
DRV_EXPORT int DVQGetNumberOfJobInfo(DVQHandle* h, DWORD kind, int* count) { return local_Kind(h, kind, 2, count); }
DRV_EXPORT int DVQGetJobInfo(DVQHandle* h, int /*index*/, void* record) { return local_Answer(h, record); }
// DVQGetCharSet: kinds 0 and 1.
DRV_EXPORT int DVQGetCharSet(DVQHandle* h, DWORD kind, int* count) { return local_Kind(h, kind, 1, count); }
