// Stored password text: a password scrambled with the shared key and
// encoded as Base64, the form the driver keeps in its settings.
#include "ddm-internal.h"
#include "fieldmap/ksp.h"

// DdmDLL_EncryptString: source (a NUL-terminated text inside sourceSize
// bytes) into target as protected text with its NUL. context: required,
// otherwise unused; method: 0. Null target with *targetSize 0: the bytes
// needed, -5. A target smaller than that: -5. 1 on success, -10 otherwise.
DRV_EXPORT INT DdmDLL_EncryptString(void* context, WORD method, DWORD, const CHAR* source, WORD sourceSize,
                                    CHAR* target, WORD* targetSize) {
  if (!context || !source || method != 0) return DDM_ERR_FAILED;
  const size_t length = strnlen(source, sourceSize);
  if (length >= sourceSize) return DDM_ERR_FAILED;
  const size_t needed = (length + 2) / 3 * 4 + 1;
  if (needed > 0xFFFF || !targetSize) return DDM_ERR_FAILED;
  if (!target) {
    if (*targetSize != 0) return DDM_ERR_FAILED;
    *targetSize = static_cast<WORD>(needed);
    return DDM_ERR_MORE_DATA;
  }
  if (*targetSize < needed) return DDM_ERR_MORE_DATA;
  if (length == 0) {
    target[0] = 0;
    return DDM_OK;
  }
  BYTE* work = static_cast<BYTE*>(ddm_Alloc(length));
  if (!work) return DDM_ERR_FAILED;
  DWORD scrambled = 0, encoded = 0;
  INT rc = DDM_ERR_FAILED;
  if (KSPEncrypt(source, static_cast<INT>(length), work, &scrambled, static_cast<INT>(length)) == 0 &&
      KSPBinToB64(work, static_cast<INT>(scrambled), target, &encoded, *targetSize) == 0 && encoded < *targetSize) {
    target[encoded] = 0;
    rc = DDM_OK;
  }
  ddm_Free(work);
  return rc;
}
