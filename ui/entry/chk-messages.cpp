// The texts of the settings check: the record that holds them and the
// margin lines.
#include <string>

#include "chk.h"
#include "common/ddd.h"
#include "common/fmap.h"
#include "common/merge.h"
#include "common/margins.h"
#include "common/session.h"
#include "common/text.h"
#include "common/units.h"

namespace {

// Builds and releases the texts the settings check shows. chk_BuildMarginMessage makes one line
// per paper from chk_FormatUserPaperText and chk_FormatDefaultMargin, then appends the lines to an
// existing text, returns them alone or sets them into a message from the resources. Finished texts
// are global memory blocks owned by whoever holds the pointer; inside a CheckMessages record,
// chk_FreeMessages releases them together with the record.
constexpr DDMID kOrientation = 7;
constexpr DDMID kFirstSlotName = 5929;
constexpr int kPaperRecord = 10;
constexpr int kStringChars = 256;
constexpr int kLineChars = 512;
constexpr int kCopyMessage = -3;

// The zeroed buffer makes a missing string or a null module an empty text, and LoadStringW cuts
// longer strings to 255 characters.
std::u16string local_String(HMODULE resources, UINT id) {
  WCHAR text[kStringChars] = {};
  if (resources) LoadStringW(resources, id, text, kStringChars);
  return text;
}

// The name of a custom-size paper: its slot's, or the model's paper name.
std::u16string local_PaperName(const ConstraintContext* context, WORD paperCode) {
  // 0xFFFF means the code has no slot. Slot 2, for example, reads its name from setting 5931; if
  // that gives no text, the model's record is used.
  const WORD slot = cmn_CustomPaperToIndex(paperCode);
  if (slot != 0xFFFF) {
    WORD type = 0;
    DWORD size = 0;
    DdmValue name{};
    if (fmap_GetValue(static_cast<DDMID>(kFirstSlotName + slot), context->devmode, context->printerData, &type, &size,
                      &name) == 0 &&
        type == CMN_TYPE_WSTR && name.text)
      return std::u16string(name.text, static_cast<size_t>(cmn_WideLengthMax(name.text, kStringChars)));
  }
  DddRecord* paper = nullptr;
  std::u16string text;
  if (ddd_GetRecordByKey(DDD_PARSE_FULL, &context->session->main, &context->session->linked, kPaperRecord, paperCode,
                         0, &paper) == DDD_OK) {
    const WCHAR* name = nullptr;
    ddd_GetRecordText(paper, &name);
    // The name is copied before the record is released.
    if (name) text = name;
    ddd_FreeRecord(&paper, -1);
  }
  return text;
}

bool local_Copy(const std::u16string& text, WCHAR* out, int chars) {
  if (!out || chars <= 0) return false;
  // A longer text is cut to leave room for the terminator: with chars 4, "ABCDE" becomes "ABC",
  // and the call still succeeds.
  const size_t n = text.size() < static_cast<size_t>(chars - 1) ? text.size() : static_cast<size_t>(chars - 1);
  text.copy(out, n);
  out[n] = 0;
  return true;
}

WCHAR* local_Alloc(const std::u16string& text) {
  // GPTR zeroes the block, so the terminator is already in place after the copy.
  auto* out = static_cast<WCHAR*>(GlobalAlloc(GPTR, (text.size() + 1) * sizeof(WCHAR)));
  if (out) text.copy(out, text.size());
  return out;
}

}  // namespace

const WCHAR* chk_GetMessage(const CheckMessages* record, int index, int* status) {
  if (status) *status = 0;
  if (!record) return nullptr;
  // Status 1 marks a bad index only; a null record also answers null but leaves the status 0. The
  // returned text still belongs to the record.
  if (index < 0 || index > 1) {
    if (status) *status = 1;
    return nullptr;
  }
  return index == 0 ? record->text0 : record->text1;
}

BOOL chk_FreeMessages(CheckMessages** record) {
  if (!record) return FALSE;
  // The caller's pointer is cleared after the release, so a second call finds null and does
  // nothing.
  if (*record) {
    cmn_SafeGlobalFree((*record)->text0);
    cmn_SafeGlobalFree((*record)->text1);
    GlobalFree(*record);
    *record = nullptr;
  }
  return TRUE;
}

int chk_FormatUserPaperText(HMODULE resources, const ConstraintContext* context, WORD paperCode, WCHAR* out,
                            int chars) {
  if (!context || !context->session || !out || chars <= 0) return 0;
  // Emptied before the steps that can fail, so a failure after this point leaves an empty text.
  out[0] = 0;
  CstPaperSize size{};
  if (!cst_CheckPaperSize(context, paperCode, &size)) return 0;
  const std::u16string name = local_PaperName(context, paperCode);
  const std::u16string by = local_String(resources, CHK_STR_BY);
  const std::u16string unit = local_String(resources, CHK_STR_MILLIMETRES);
  const std::u16string note = local_String(resources, CHK_STR_MARGIN_NOTE);
  WCHAR paper[kLineChars];
  // Sizes are in tenths of a millimetre and the division drops the rest: 2159 is shown as 215.
  wsprintfW(paper, u"%s (%u%s%u%s)", name.c_str(), static_cast<unsigned>(size.width / 10), by.c_str(),
            static_cast<unsigned>(size.length / 10), unit.c_str());
  WCHAR text[kLineChars];
  wsprintfW(text, u"%s %s", paper, note.c_str());
  return local_Copy(text, out, chars) ? 1 : 0;
}

int chk_FormatDefaultMargin(HMODULE resources, const ConstraintContext* context, WCHAR* out, int chars) {
  if (!context || !out || chars <= 0) return 0;
  out[0] = 0;
  LONG orientation = 1;
  if (!dm_GetNumber(kOrientation, context->devmode, context->printerData, &orientation) ||
      (orientation != 1 && orientation != 2))
    return 0;
  MarginRect defaults{};
  if (mrg_GetDefaultMarginAs(&defaults, static_cast<int>(orientation)) != MRG_OK) return 0;
  // A negative margin is shown as 0, since the unsigned casts below would turn it into a huge
  // number.
  const LONG margin = defaults.m4 < 0 ? 0 : defaults.m4;
  WCHAR number[32];
  // wsprintfW has no floating-point format, so the tenths are split by hand: 42 becomes "4.2".
  wsprintfW(number, u"%u.%u", static_cast<unsigned>(margin / 10), static_cast<unsigned>(margin % 10));
  WCHAR text[kLineChars];
  wsprintfW(text, u"%s %s", number, local_String(resources, CHK_STR_MILLIMETRES).c_str());
  return local_Copy(text, out, chars) ? 1 : 0;
}

int chk_BuildMarginMessage(HMODULE resources, const ConstraintContext* context, const WORD* papers, int count,
                           int messageId, WCHAR** text) {
  if (!context || !text || (count > 0 && !papers)) return 0;
  const std::u16string pattern = local_String(resources, CHK_STR_LINE);
  WCHAR margin[kLineChars];
  if (!chk_FormatDefaultMargin(resources, context, margin, kLineChars)) return 0;
  std::u16string lines;
  for (int i = 0; i < count; ++i) {
    WCHAR paper[kLineChars];
    WCHAR line[kLineChars];
    // One paper that cannot be described fails the whole message; *text is then still the caller's
    // old text.
    if (!chk_FormatUserPaperText(resources, context, papers[i], paper, kLineChars)) return 0;
    cmn_FormatPositionalV(line, kLineChars, pattern.c_str(), paper, margin);
    lines += line;
  }
  WCHAR* made = nullptr;
  if (*text) {
    made = local_Alloc(std::u16string(*text) + lines);
  } else if (messageId == kCopyMessage) {
    made = local_Alloc(lines);
  } else {
    // The buffer allows for the lines plus 512 characters for the message around them.
    const int chars = static_cast<int>(lines.size()) + kLineChars;
    if (!cst_LoadFormatString(resources, &made, chars, static_cast<UINT>(messageId), lines.c_str())) made = nullptr;
  }
  if (!made) return 0;
  // The old text is released only now, because the new one may have been built from it. It must
  // therefore be a global memory block or null.
  cmn_SafeGlobalFree(*text);
  *text = made;
  return 1;
}
