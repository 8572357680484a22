// Fuzz target of the job side-data parser: the input is parsed as a whole
// side-data image with every combination of outputs, each section reader is
// run over it on its own, a parsed image is written again and must parse to
// the same settings, and the same bytes go through the side-data file as
// c:\vtfdp.tmp, which must answer as the image does.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/ndev.h"
#include "common/text.h"
#include "platform/platform.h"

namespace {

constexpr const WCHAR* kSideFile = u"c:\\vtfdp.tmp";

struct Parsed {
  BOOL ok = FALSE;
  std::vector<BYTE> nonDev = std::vector<BYTE>(NDEV_BLOCK_BYTES, 0xA5);
  std::vector<BYTE> payload;
  std::vector<BYTE> fax;
  bool hasPayload = false;
  bool hasFax = false;
};

// Takes the blocks a parse handed out (reading every byte they claim) and frees them.
void local_Take(Parsed* p, BYTE* fax, BYTE* payload, DWORD length) {
  if (payload != nullptr) {
    p->hasPayload = true;
    p->payload.assign(payload, payload + length);
  } else if (length != 0) {
    abort();  // a length without its payload
  }
  if (fax != nullptr) {
    p->hasFax = true;
    const DWORD bytes = ndev_GetFaxSectionBytes(fax);
    if (bytes < NDEV_FAX_HEADER_BYTES) abort();
    p->fax.assign(fax, fax + bytes);
  }
  cmn_SafeGlobalFree(payload);
  cmn_SafeGlobalFree(fax);
}

// Whether the image opens with an NDEV001 section older than the current one.
bool local_IsOlderNonDev(std::span<const std::byte> bytes) {
  for (size_t i = 0; i < NDEV_TAG_BYTES / 2; ++i) {
    const WCHAR expected = NDEV_TAG_NONDEV[i];
    const WCHAR got = static_cast<WCHAR>(static_cast<unsigned>(bytes[2 * i]) |
                                         (static_cast<unsigned>(bytes[2 * i + 1]) << 8));
    if (got != expected) return false;
    if (expected == 0) break;
  }
  DWORD version = 0;
  for (size_t i = 0; i < 4; ++i) version |= static_cast<DWORD>(bytes[NDEV_TAG_BYTES + i]) << (8 * i);
  return version < NDEV_VERSION;
}

Parsed local_Parse(std::span<const std::byte> bytes, bool wantFax, bool wantPayload) {
  Parsed p;
  BYTE* fax = reinterpret_cast<BYTE*>(1);
  BYTE* payload = reinterpret_cast<BYTE*>(1);
  DWORD length = 0xFFFF;
  p.ok = ndev_ParseSideData(bytes, wantFax ? &fax : nullptr, p.nonDev.data(), wantPayload ? &payload : nullptr,
                            wantPayload ? &length : nullptr);
  if (!wantFax) fax = nullptr;
  if (!wantPayload) {
    payload = nullptr;
    length = 0;
  }
  if (!p.ok) {
    // A failure clears every output and leaves nothing allocated.
    if (fax != nullptr || payload != nullptr || length != 0) abort();
    for (BYTE b : p.nonDev)
      if (b != 0) abort();
    return p;
  }
  local_Take(&p, fax, payload, length);
  return p;
}

// The image the writers make of parsed settings.
std::vector<std::byte> local_Rewrite(const Parsed& p) {
  std::vector<std::byte> image(NDEV_SECTION_HEADER_BYTES + NDEV_BLOCK_BYTES + NDEV_TMB_HEADER_BYTES +
                               p.payload.size() + p.fax.size());
  std::span<std::byte> out(image);
  const size_t a = ndev_PutNonDevSection(out, std::as_bytes(std::span<const BYTE>(p.nonDev)));
  if (a == 0) abort();
  const size_t b = ndev_PutTmbSection(out.subspan(a), std::as_bytes(std::span<const BYTE>(p.payload)));
  if (b == 0) abort();
  if (!p.fax.empty()) std::memcpy(image.data() + a + b, p.fax.data(), p.fax.size());
  image.resize(a + b + p.fax.size());
  return image;
}

void local_WriteSideFile(const uint8_t* data, size_t size) {
  HANDLE h = CreateFileW(kSideFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) abort();
  DWORD written = 0;
  if (size) WriteFile(h, data, static_cast<DWORD>(size), &written, nullptr);
  CloseHandle(h);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = getenv("TMPDIR");
  std::string root =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/sidedata-fuzz-" + std::to_string(GetCurrentProcessId());
  if (!plat_SetMachineRoot(root.c_str())) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);

  // The section readers on their own.
  std::vector<BYTE> block(NDEV_BLOCK_BYTES, 0);
  ndev_ReadNonDevSection(bytes, block.data());
  BYTE* tmb = nullptr;
  DWORD tmbLength = 0;
  if (ndev_ReadTmbSection(bytes, &tmb, &tmbLength) != 0 && tmb != nullptr) {
    volatile BYTE last = tmb[tmbLength - 1];
    (void)last;
  }
  cmn_SafeGlobalFree(tmb);
  BYTE* copy = nullptr;
  if (ndev_ReadFaxSection(bytes, &copy)) {
    if (ndev_GetFaxSectionBytes(copy) != size) abort();
  }
  cmn_SafeGlobalFree(copy);

  // The whole image: the outputs asked for change nothing of what is read.
  const Parsed full = local_Parse(bytes, true, true);
  const Parsed noFax = local_Parse(bytes, false, true);
  const Parsed noPayload = local_Parse(bytes, true, false);
  const Parsed bare = local_Parse(bytes, false, false);
  if (noPayload.ok != full.ok || bare.ok != noFax.ok) abort();
  if (full.ok && (noFax.nonDev != full.nonDev || noFax.payload != full.payload || noPayload.fax != full.fax))
    abort();

  if (full.ok) {
    // What was read, written again, reads back the same.
    const std::vector<std::byte> image = local_Rewrite(full);
    const Parsed again = local_Parse(image, true, true);
    if (!again.ok || again.nonDev != full.nonDev || again.payload != full.payload || again.fax != full.fax)
      abort();
  }

  // The side-data file of a job answers as its bytes do.
  local_WriteSideFile(data, size);
  Parsed loaded;
  BYTE* fax = nullptr;
  BYTE* payload = nullptr;
  DWORD length = 0;
  loaded.ok = ndev_LoadSettings(nullptr, nullptr, kSideFile, 0, &fax, loaded.nonDev.data(), &payload, &length);
  if (loaded.ok) local_Take(&loaded, fax, payload, length);
  // An older settings block is completed from the model's defaults; without a
  // printer or session there are none, so such a load must fail.
  const bool older = size >= NDEV_SECTION_HEADER_BYTES && local_IsOlderNonDev(bytes);
  const bool expected = size > 0 && full.ok && !older;
  if ((loaded.ok != FALSE) != expected) abort();
  if (loaded.ok && (loaded.nonDev != full.nonDev || loaded.payload != full.payload || loaded.fax != full.fax))
    abort();
  return 0;
}
