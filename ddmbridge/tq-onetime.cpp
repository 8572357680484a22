// One-time data: a devmode handed out with the session's private settings
// attached through a file that the devmode names (DMAID 374), for the
// driver to read at the start of a document, and the way back.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tq-devmode.h"

namespace {

constexpr DWORD kLayoutWithSpInfo = 0x5200;

// The text of DMAID 374 as it is now; false when it cannot be read.
bool local_ReadOneTimeName(DdmAccessRecord* r, std::vector<CHAR>* text) {
  auto get = ddm_Proc<PFN_DMA_GetStringData>(r->getStringData);
  DWORD size = 0;
  if (get(r, DDM_DMAID_ONE_TIME_FILE, nullptr, &size) != DDM_ERR_MORE_DATA || size == 0) return false;
  text->assign(size, 0);
  return get(r, DDM_DMAID_ONE_TIME_FILE, text->data(), &size) == DDM_OK;
}

// local_MakeTempFile: a new temporary file "ddm*.tmp" (made by the
// system), kept when its name fits capacity bytes with the NUL.
CHAR* local_MakeTempFile(DWORD capacity, const CHAR* prefix) {
  CHAR folder[MAX_PATH] = {};
  CHAR name[MAX_PATH] = {};
  if (GetTempPathA(MAX_PATH, folder) == 0 || GetTempFileNameA(folder, prefix, 0, name) == 0) return nullptr;
  const size_t length = strlen(name);
  if (length + 1 > capacity) {
    DeleteFileA(name);
    return nullptr;
  }
  return reinterpret_cast<CHAR*>(ddm_Duplicate(name, static_cast<DWORD>(length + 1)));
}

// The field map's document-property entries in the pattern of the layout
// version: the block form from 0x5200 on when the field map has it, the
// eight values otherwise, the first six below 0x5200.
LONG local_CallExtract(DdmAccessRecord* r, DWORD layout, FARPROC plain, FARPROC blockForm, const DdmDocPropBlock& b) {
  if (layout >= kLayoutWithSpInfo && blockForm) return ddm_Proc<PFN_DMA_ExtractDocPropEx>(blockForm)(r, &b);
  auto eight = ddm_Proc<PFN_DMA_ExtractDocProp>(plain);
  if (layout >= kLayoutWithSpInfo)
    return eight(r, b.nDev, b.nDevSize, b.tmbInfo, b.tmbInfoSize, b.fax, b.faxSize, b.spInfo, b.spInfoSize);
  return eight(r, b.nDev, b.nDevSize, b.tmbInfo, b.tmbInfoSize, b.fax, b.faxSize, nullptr, 0);
}

// The extraction of step 3 on, with the fax data packed.
INT local_ExtractWithDocProp(DdmAccessRecord* r, DWORD* size, void* buffer, DWORD flags, BYTE** fax, DWORD* faxSize) {
  INT rc = local_DdmTQ2x_ExtractDevmode(r, size, buffer, flags);
  if (rc != DDM_OK) return rc;
  DWORD header = 0, payload = 0;
  if (!local_ExtractNonDev_DevData(r) ||
      !local_GetRegDataHeaderInfo(r->driverVersion, DDM_BLOCK_NDEV, r->nDev, r->nDevSize, &header, &payload))
    return DDM_ERR_FAILED;
  if (!local_ExtractFaxInfo(r, fax, faxSize)) return DDM_ERR_FAILED;
  LONG layout = 0;
  ddm_Proc<PFN_DMA_GetValue>(r->getValue)(r, DDM_DMAID_LAYOUT_VERSION, &layout);
  const DWORD version = static_cast<DWORD>(layout) & 0xFFFF;
  const DdmDocPropBlock all{r->nDev, header + payload, r->tmbInfo, r->tmbInfoSize, *fax, *faxSize,
                            r->spInfo, r->spInfoSize};
  rc = local_CallExtract(r, version, r->extractDocProp, r->extractDocPropEx, all);
  if (rc != DDM_OK || !*fax) return rc;
  const DdmDocPropBlock faxOnly{nullptr, 0, nullptr, 0, *fax, *faxSize, nullptr, 0};
  return local_CallExtract(r, version, r->extractOneTime, r->extractOneTimeEx, faxOnly);
}

// A TMBInfo or SPInfo block the field map handed back replaces the
// session's, when its header is sound; no block changes nothing.
bool local_TakeBlock(DdmAccessRecord* r, BYTE** block, DWORD size, BYTE** slot, DWORD* slotSize) {
  if (!*block) return true;
  if (!local_GetRegDataHeaderInfo(r->driverVersion, DDM_BLOCK_TMB, *block, size, nullptr, nullptr)) return false;
  ddm_Free(*slot);
  *slot = *block;
  *slotSize = size;
  *block = nullptr;
  return true;
}

}  // namespace

// DdmTQ2x_ExtractDevmodeEx: the devmode (flags bit 0: ANSI); with bit 1 the
// session's private settings go to the one-time file, which the handed-out
// devmode names, and the session's own DMAID 374 keeps its text.
INT DdmTQ2x_ExtractDevmodeEx(void* handle, DWORD* size, void* buffer, DWORD flags, DWORD) {
  auto* r = static_cast<DdmAccessRecord*>(handle);
  if (!r) return DDM_ERR_FAILED;
  if (!r->extractDocProp || !r->extractOneTime) return DDM_ERR_UNSUPPORTED;
  if (!size) return DDM_ERR_FAILED;
  std::vector<CHAR> kept;
  const bool oneTime = (flags & DDM_DEVMODE_ONE_TIME) && buffer;
  if (oneTime) {
    if (!local_ReadOneTimeName(r, &kept)) return DDM_ERR_FAILED;
    if (!r->oneTimeFile) r->oneTimeFile = local_MakeTempFile(static_cast<DWORD>(kept.size()), "ddm");
    if (!r->oneTimeFile ||
        ddm_Proc<PFN_DMA_SetStringData>(r->setStringData)(r, DDM_DMAID_ONE_TIME_FILE, r->oneTimeFile,
                                                          static_cast<DWORD>(strlen(r->oneTimeFile))) != DDM_OK)
      return DDM_ERR_FAILED;
  }
  BYTE* fax = nullptr;
  DWORD faxSize = 0;
  INT rc = local_ExtractWithDocProp(r, size, buffer, flags, &fax, &faxSize);
  if (oneTime && ddm_Proc<PFN_DMA_SetStringData>(r->setStringData)(r, DDM_DMAID_ONE_TIME_FILE, kept.data(),
                                                                   static_cast<DWORD>(strlen(kept.data()))) != DDM_OK)
    rc = DDM_ERR_FAILED;
  ddm_Free(fax);
  return rc;
}

// DdmTQ2x_ReplaceDevmodeEx: the devmode (flags bit 0: ANSI) and the private
// settings the field map finds for it (its one-time data) become the
// session's.
INT DdmTQ2x_ReplaceDevmodeEx(void* handle, DWORD size, const void* devmode, DWORD flags, DWORD) {
  auto* r = static_cast<DdmAccessRecord*>(handle);
  if (!r) return DDM_ERR_FAILED;
  if (!r->replaceDocProp) return DDM_ERR_UNSUPPORTED;
  if (!devmode) return DDM_ERR_FAILED;
  INT rc = local_DdmTQ2x_ReplaceDevmode(r, size, devmode, flags);
  if (rc != DDM_OK) return rc;
  auto replace = ddm_Proc<PFN_DMA_ReplaceDocProp>(r->replaceDocProp);
  DdmDocPropBlock b{};
  if (replace(r, &b) != DDM_ERR_MORE_DATA) return DDM_ERR_FAILED;
  DdmDocPropBlock got{};
  bool ok = true;
  for (auto [bytes, slot] : {std::pair{b.nDevSize, &got.nDev}, std::pair{b.tmbInfoSize, &got.tmbInfo},
                            std::pair{b.faxSize, &got.fax}, std::pair{b.spInfoSize, &got.spInfo}}) {
    if (bytes && !(*slot = static_cast<BYTE*>(ddm_Alloc(bytes)))) ok = false;
  }
  got.nDevSize = b.nDevSize;
  got.tmbInfoSize = b.tmbInfoSize;
  got.faxSize = b.faxSize;
  got.spInfoSize = b.spInfoSize;
  ok = ok && replace(r, &got) == DDM_OK && got.nDevSize <= b.nDevSize && got.tmbInfoSize <= b.tmbInfoSize &&
       got.faxSize <= b.faxSize && got.spInfoSize <= b.spInfoSize;
  if (ok && got.nDev) {
    // The N_Dev block follows the settings block it brought.
    ok = local_ReplaceNonDev_DevData(r, got.nDev, got.nDevSize);
    if (ok) {
      ddm_Free(r->nDev);
      r->nDev = got.nDev;
      r->nDevSize = got.nDevSize;
      got.nDev = nullptr;
    }
  }
  ok = ok && local_TakeBlock(r, &got.tmbInfo, got.tmbInfoSize, &r->tmbInfo, &r->tmbInfoSize);
  ok = ok && local_TakeBlock(r, &got.spInfo, got.spInfoSize, &r->spInfo, &r->spInfoSize);
  if (ok && got.fax) ok = local_InitializeFaxInfo(r, got.fax, got.faxSize) == 1;
  ddm_Free(got.nDev);
  ddm_Free(got.tmbInfo);
  ddm_Free(got.fax);
  ddm_Free(got.spInfo);
  return ok ? DDM_OK : DDM_ERR_FAILED;
}
