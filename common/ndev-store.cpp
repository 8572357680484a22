// Saving and loading the private settings blob: the side-data file, the
// printer's data and the per-user key.
#include <cstring>
#include <vector>

#include "common/migrate.h"
#include "common/ndev.h"
#include "common/spl.h"
#include "common/text.h"
#include "common/usr.h"
#include "platform/platform.h"

namespace {

using Bytes = std::vector<std::byte>;

std::span<const std::byte> local_View(const BYTE* data, size_t size) {
  return {reinterpret_cast<const std::byte*>(data), data != nullptr ? size : 0};
}

// The stored "N_Dev": NDEV001 followed directly by the extra block.
bool local_BuildNonDev(const BYTE* nonDev, const BYTE* extra, DWORD extraLength, Bytes* out) {
  const size_t head = NDEV_SECTION_HEADER_BYTES + NDEV_BLOCK_BYTES;
  if (extraLength > NDEV_SIDE_FILE_MAX_BYTES) return false;
  out->assign(head + extraLength, std::byte{0});
  if (ndev_PutNonDevSection(*out, local_View(nonDev, NDEV_BLOCK_BYTES)) != head) return false;
  if (extraLength != 0) std::memcpy(out->data() + head, extra, extraLength);
  return true;
}

bool local_BuildTmb(const BYTE* payload, DWORD payloadLength, Bytes* out) {
  if (payloadLength > NDEV_SIDE_FILE_MAX_BYTES) return false;
  out->assign(NDEV_TMB_HEADER_BYTES + payloadLength, std::byte{0});
  return ndev_PutTmbSection(*out, local_View(payload, payloadLength)) == out->size();
}

// ------------------------------------------------------- per-user values

// Writes one blob under the per-user key: the size value goes first and
// comes back last, as with chunked printer data.
bool local_SetUserBlob(HKEY key, const WCHAR* name, const WCHAR* sizeName, const Bytes& blob) {
  LSTATUS rc = RegDeleteValueW(key, sizeName);
  if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return false;
  if (RegSetValueExW(key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(blob.data()),
                     static_cast<DWORD>(blob.size())) != ERROR_SUCCESS) {
    return false;
  }
  const DWORD size = static_cast<DWORD>(blob.size());
  return RegSetValueExW(key, sizeName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&size), sizeof size) ==
         ERROR_SUCCESS;
}

// Reads one blob of the per-user key without creating a PRNID or a key:
// its REG_DWORD size, then a REG_BINARY value of exactly that size.
bool local_GetUserBlob(HANDLE printer, DdmSession* session, const WCHAR* name, const WCHAR* sizeName, Bytes* out) {
  DWORD size = 0, type = 0, got = 0;
  if (usr_GetUserValue(printer, session, &size, sizeof size, &type, &got, nullptr, sizeName) != USR_VALUE_READ ||
      type != REG_DWORD || got != sizeof size || size == 0 || size > NDEV_SIDE_FILE_MAX_BYTES) {
    return false;
  }
  out->assign(size, std::byte{0});
  if (usr_GetUserValue(printer, session, out->data(), size, &type, &got, nullptr, name) != USR_VALUE_READ ||
      type != REG_BINARY || got != size) {
    return false;
  }
  return true;
}

// Reads one chunked blob of the printer's data.
bool local_GetPrinterBlob(HANDLE printer, const WCHAR* name, const WCHAR* sizeName, Bytes* out) {
  void* holder = nullptr;
  DWORD size = 0;
  if (!spl_GetChunkedDataNamed(printer, &size, sizeName, name, &holder, FALSE)) return false;
  const auto* bytes = static_cast<const std::byte*>(holder);
  out->assign(bytes, bytes + size);
  GlobalFree(holder);
  return true;
}

bool local_SaveToStore(HANDLE printer, DdmSession* session, int storeType, const Bytes& nonDev, const Bytes& tmb) {
  if (storeType == NDEV_STORE_PRINTER_DATA) {
    return spl_SetChunkedDataNamed(printer, nonDev.data(), static_cast<DWORD>(nonDev.size()),
                                   NDEV_VALUE_NONDEV_SIZE, NDEV_VALUE_NONDEV) &&
           spl_SetChunkedDataNamed(printer, tmb.data(), static_cast<DWORD>(tmb.size()), NDEV_VALUE_TMB_SIZE,
                                   NDEV_VALUE_TMB);
  }
  HKEY key = nullptr;
  if (!usr_OpenUserKey(printer, session, nullptr, &key)) return false;
  const bool ok = local_SetUserBlob(key, NDEV_VALUE_NONDEV, NDEV_VALUE_NONDEV_SIZE, nonDev) &&
                  local_SetUserBlob(key, NDEV_VALUE_TMB, NDEV_VALUE_TMB_SIZE, tmb);
  RegCloseKey(key);
  return ok;
}

// The two stored blobs parsed: "N_Dev" (NDEV001, then the fax section when
// asked for and present) and "TMBInfo".
bool local_LoadFromStore(HANDLE printer, DdmSession* session, int storeType, BYTE** faxData, BYTE* nonDev,
                         BYTE** payload, DWORD* payloadLength) {
  Bytes nonDevBlob, tmbBlob;
  const bool read = storeType == NDEV_STORE_PRINTER_DATA
                        ? local_GetPrinterBlob(printer, NDEV_VALUE_NONDEV, NDEV_VALUE_NONDEV_SIZE, &nonDevBlob) &&
                              local_GetPrinterBlob(printer, NDEV_VALUE_TMB, NDEV_VALUE_TMB_SIZE, &tmbBlob)
                        : local_GetUserBlob(printer, session, NDEV_VALUE_NONDEV, NDEV_VALUE_NONDEV_SIZE,
                                            &nonDevBlob) &&
                              local_GetUserBlob(printer, session, NDEV_VALUE_TMB, NDEV_VALUE_TMB_SIZE, &tmbBlob);
  if (!read) return false;
  // An older, shorter block keeps the defaults past its own bytes.
  if (!ndev_CompleteOlderNonDev(printer, session, nonDevBlob, nonDev)) return false;
  const size_t used = ndev_ReadNonDevSection(nonDevBlob, nonDev);
  if (used == 0) return false;
  BYTE* tmb = nullptr;
  DWORD tmbLength = 0;
  if (ndev_ReadTmbSection(tmbBlob, &tmb, &tmbLength) == 0) return false;
  BYTE* fax = nullptr;
  const std::span<const std::byte> rest = std::span<const std::byte>(nonDevBlob).subspan(used);
  if (faxData != nullptr && !rest.empty() && !ndev_ReadFaxSection(rest, &fax)) {
    cmn_SafeGlobalFree(tmb);
    return false;
  }
  if (faxData != nullptr) *faxData = fax;
  if (payloadLength != nullptr) *payloadLength = tmbLength;
  if (payload != nullptr) {
    *payload = tmb;
  } else {
    cmn_SafeGlobalFree(tmb);
  }
  return true;
}

}  // namespace

// ndev_SaveSettings: saves the blob to the side-data file or a store.
// nonDev: required; see the header for the rest. Returns 1, or 0.
BOOL ndev_SaveSettings(HANDLE printer, DdmSession* session, const WCHAR* path, int storeType, const BYTE* extra,
                       DWORD extraLength, const BYTE* nonDev, const BYTE* payload, DWORD payloadLength) {
  if (nonDev == nullptr) return FALSE;
  // Data without a length, or a length without data, is a caller's mistake.
  if ((payload != nullptr) != (payloadLength != 0) || (extra != nullptr) != (extraLength != 0)) return FALSE;
  const bool toFile = path != nullptr;
  if (!toFile && storeType != NDEV_STORE_PRINTER_DATA && storeType != NDEV_STORE_USER) return FALSE;
  Bytes nonDevBlob, tmbBlob;
  if (!local_BuildNonDev(nonDev, extra, extraLength, &nonDevBlob) || !local_BuildTmb(payload, payloadLength, &tmbBlob))
    return FALSE;
  if (!toFile) return local_SaveToStore(printer, session, storeType, nonDevBlob, tmbBlob) ? TRUE : FALSE;
  // The file holds NDEV001, TMBINFO, then the extra block.
  const size_t head = NDEV_SECTION_HEADER_BYTES + NDEV_BLOCK_BYTES;
  const size_t total = nonDevBlob.size() + tmbBlob.size();
  if (total > NDEV_SIDE_FILE_MAX_BYTES) return FALSE;
  Bytes image(total);
  std::memcpy(image.data(), nonDevBlob.data(), head);
  std::memcpy(image.data() + head, tmbBlob.data(), tmbBlob.size());
  if (extraLength != 0) std::memcpy(image.data() + head + tmbBlob.size(), extra, extraLength);
  return ndev_WriteSideDataFile(path, reinterpret_cast<const BYTE*>(image.data()), static_cast<DWORD>(total));
}

// ndev_LoadSettings: loads the blob from the side-data file or a store.
// nonDev: required; see the header for the rest. Returns 1, or 0.
BOOL ndev_LoadSettings(HANDLE printer, DdmSession* session, const WCHAR* path, int storeType, BYTE** faxData,
                       BYTE* nonDev, BYTE** payload, DWORD* payloadLength) {
  if (faxData != nullptr) *faxData = nullptr;
  if (payload != nullptr) *payload = nullptr;
  if (payloadLength != nullptr) *payloadLength = 0;
  if (nonDev == nullptr || (payload != nullptr && payloadLength == nullptr)) return FALSE;
  if (path != nullptr) {
    BYTE* bytes = nullptr;
    DWORD size = 0;
    if (!ndev_ReadSideDataFile(path, &bytes, &size)) {
      std::memset(nonDev, 0, NDEV_BLOCK_BYTES);
      return FALSE;
    }
    const std::span<const std::byte> image = local_View(bytes, size);
    const BOOL ok = ndev_CompleteOlderNonDev(printer, session, image, nonDev) &&
                    ndev_ParseSideData(image, faxData, nonDev, payload, payloadLength);
    GlobalFree(bytes);
    if (!ok) std::memset(nonDev, 0, NDEV_BLOCK_BYTES);
    return ok;
  }
  if (storeType != NDEV_STORE_PRINTER_DATA && storeType != NDEV_STORE_USER) return FALSE;
  if (!local_LoadFromStore(printer, session, storeType, faxData, nonDev, payload, payloadLength)) {
    std::memset(nonDev, 0, NDEV_BLOCK_BYTES);
    return FALSE;
  }
  return TRUE;
}
