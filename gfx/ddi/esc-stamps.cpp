// Escapes 0x5006 and 0x5007: the texts of the page stamp. The user-interface
// module sends them once per document; the stamp code asks for them with
// the job's item values and the page number.
#include <cstring>

#include "common/convert.h"
#include "common/ddd.h"
#include "esc.h"

namespace {

// Byte positions of the 768-byte stamp payload.
constexpr size_t kFlag = PESC_STAMP_PRESENT;
constexpr size_t kItems = PESC_STAMP_POSITIONS;
constexpr size_t kUser = PESC_STAMP_USER;
constexpr size_t kHost = PESC_STAMP_HOST;
constexpr size_t kDocument = PESC_STAMP_DOCUMENT;
constexpr size_t kPageNumber = PESC_STAMP_PAGE_NUMBER;
constexpr size_t kDate = PESC_STAMP_DATE;
constexpr size_t kTime = PESC_STAMP_TIME;

constexpr size_t kDocumentTextBytes = 520;
constexpr size_t kDateTextBytes = 20;

constexpr DWORD kHostFeature = 0x2000000;

BYTE* local_Block(BYTE** slot, DWORD size) {
  if (!*slot) *slot = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size));
  return *slot;
}

void local_Free(BYTE** slot) {
  if (*slot) HeapFree(GetProcessHeap(), 0, *slot);
  *slot = nullptr;
}

bool local_FirstCharSet(std::span<const std::byte> in, size_t at) { return pesc_Get16(in, at) != 0; }

// A setting's effective text; null when it cannot be read.
const WCHAR* local_Text(PdevContext* context, DDMID id) {
  LONG_PTR value = dm_GetEffectiveValue(pdev_Devmode(context), context->printerData, id);
  if (value == -1 || value == 0) return nullptr;
  return reinterpret_cast<const WCHAR*>(value);
}

SHORT local_Value(PdevContext* context, DDMID id) { return static_cast<SHORT>(pdev_GetEffective(context, id)); }

// Which settings string replaces the escape's host name: 0 for none.
DDMID local_HostSource(PdevContext* context) {
  const bool feature = cmn_HasFeature(context->mainFile, kHostFeature) != 0;
  const bool first = local_Value(context, 5163) != 0;
  if (!feature) {
    if (first) return local_Value(context, 5178) != 0 ? 5150 : 0;
    return local_Value(context, 5127) != 0 ? 5121 : 0;
  }
  if (first) {
    if (local_Value(context, 5165) == 1) return 5174;
    return local_Value(context, 5178) == 7 ? 5150 : 0;
  }
  if (local_Value(context, 5164) == 1) return 5174;
  return local_Value(context, 5127) == 7 ? 5121 : 0;
}

// Copies bytes of the payload into a block; false when it cannot be made.
bool local_Take(BYTE** slot, DWORD blockSize, std::span<const std::byte> in, size_t at, size_t count) {
  BYTE* block = local_Block(slot, blockSize);
  if (!block) return false;
  std::memcpy(block, in.data() + at, count);
  return true;
}

bool local_TakeHost(PdevContext* context, StampTextBlock* holder, std::span<const std::byte> in) {
  const DDMID source = local_HostSource(context);
  if (source == 0) {
    if (!local_FirstCharSet(in, kHost)) return true;
    return local_Take(&holder->hostName, ESC_HOST_BLOCK_BYTES, in, kHost, ESC_HOST_BLOCK_BYTES);
  }
  BYTE* block = local_Block(&holder->hostName, ESC_HOST_BLOCK_BYTES);
  if (!block) return false;
  std::memset(block, 0, ESC_HOST_BLOCK_BYTES);
  const WCHAR* text = local_Text(context, source);
  for (size_t i = 0; text && text[i] && i < ESC_HOST_BLOCK_BYTES / 2; ++i) {
    block[2 * i] = static_cast<BYTE>(text[i]);
    block[2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
  }
  return true;
}

// A held block into the payload, or nothing when the item is not printed.
void local_Give(std::span<std::byte> out, size_t at, const BYTE* block, size_t count, bool shown) {
  if (!block || !shown) return;
  std::memcpy(out.data() + at, block, count);
}

}  // namespace

// esc_GetStampText: escape 0x5006. call: a 768-byte output. 1 with the
// received texts, 0xFFFFFFFF (empty texts, the side index as page number)
// when no 0x5007 was accepted.
ULONG esc_GetStampText(EscapeCall& call) {
  PdevContext* context = call.context;
  std::memset(call.out.data(), 0, PESC_STAMP_BYTES);
  const StampTextBlock* holder = context->stampTexts;
  const WORD side = context->pageState.sideIndex;
  if (!holder) {
    pesc_Put16(call.out, kPageNumber, side);
    return ESC_FAIL;
  }
  const JobSettings& job = context->job;
  pesc_Put32(call.out, kFlag, job.insertOptions);
  for (int i = 0; i < 6; ++i) pesc_Put16(call.out, kItems + 2 * i, static_cast<WORD>(job.insertValues[i]));
  auto shown = [&](int item) { return job.insertValues[item - 1] != -1; };
  local_Give(call.out, kUser, holder->userName, ESC_USER_BLOCK_BYTES, shown(1));
  local_Give(call.out, kHost, holder->hostName, ESC_HOST_BLOCK_BYTES, shown(2));
  if (shown(3)) {
    for (size_t i = 0; i < PESC_DOCUMENT_NAME_CHARS && job.documentName[i]; ++i)
      pesc_Put16(call.out, kDocument + 2 * i, job.documentName[i]);
  }
  if (holder->documentName)
    std::memcpy(call.out.data() + kDocument + kDocumentTextBytes, holder->documentName + kDocumentTextBytes, 2);
  local_Give(call.out, kDate, holder->date, kDateTextBytes, shown(5));
  if (holder->date) std::memcpy(call.out.data() + kDate + kDateTextBytes, holder->date + kDateTextBytes, 2);
  local_Give(call.out, kTime, holder->time, ESC_TIME_BLOCK_BYTES, shown(6));
  pesc_Put16(call.out, kPageNumber, static_cast<WORD>(side + 1));
  return 1;
}

// esc_SetStampText: escape 0x5007. call: a 768-byte input. 1, or
// 0xFFFFFFFF when a block cannot be allocated.
ULONG esc_SetStampText(EscapeCall& call) {
  PdevContext* context = call.context;
  if (!context->stampTexts) {
    context->stampTexts =
        static_cast<StampTextBlock*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(StampTextBlock)));
    if (!context->stampTexts) return ESC_FAIL;
  }
  StampTextBlock* holder = context->stampTexts;
  std::span<const std::byte> in = call.in;
  bool ok = true;
  if (local_FirstCharSet(in, kUser)) ok = local_Take(&holder->userName, ESC_USER_BLOCK_BYTES, in, kUser, 128) && ok;
  ok = local_TakeHost(context, holder, in) && ok;
  if (local_FirstCharSet(in, kDocument))
    ok = local_Take(&holder->documentName, ESC_DOCUMENT_BLOCK_BYTES, in, kDocument, ESC_DOCUMENT_BLOCK_BYTES) && ok;
  if (local_FirstCharSet(in, kDate)) ok = local_Take(&holder->date, ESC_DATE_BLOCK_BYTES, in, kDate, 22) && ok;
  if (local_FirstCharSet(in, kTime)) ok = local_Take(&holder->time, ESC_TIME_BLOCK_BYTES, in, kTime, 12) && ok;
  holder->zero = 0;
  return ok ? 1 : ESC_FAIL;
}

// esc_FreeStampTexts: frees the stamp texts of a context. Null: nothing.
void esc_FreeStampTexts(PdevContext* context) {
  if (!context || !context->stampTexts) return;
  StampTextBlock* holder = context->stampTexts;
  local_Free(&holder->userName);
  local_Free(&holder->hostName);
  local_Free(&holder->documentName);
  local_Free(&holder->date);
  local_Free(&holder->time);
  HeapFree(GetProcessHeap(), 0, holder);
  context->stampTexts = nullptr;
}
