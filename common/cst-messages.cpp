// Conflict messages: the texts of settings and values, number and size
// formats, the lines that list the involved settings, the message of each
// conflict kind and the message boxes with their answers.
//
// Every text goes through the positional formatter; a resource string is a
// format that comes from outside and is never handed to a printf.
#include <cstdarg>
#include <cstring>
#include <string>

#include "common/cst.h"
#include "common/module.h"
#include "common/paper-resolve.h"
#include "common/session.h"
#include "common/text.h"
#include "common/ui-state.h"
#include "common/units.h"
#include "platform/platform.h"

namespace {

// Size in characters of both the pattern buffer and the output buffer that cst_LoadFormatString
// uses when its caller gives no size. local_Format passes it too, so every message built there
// goes through a buffer of 1024 characters.
constexpr int kDefaultChars = 1024;
constexpr int kListChars = 1024;  // the 2048-byte allocation of a line list

#if defined(DRV_MODULE_GFX)
// The language string has a different id in a DRV_MODULE_GFX build than in the others;
// cst_IsRightToLeft reads it through this constant.
constexpr UINT kLanguageString = 17;
#else
constexpr UINT kLanguageString = 5146;
#endif

// The repeat guard of one message: at most 20 DDMIDs.
struct Listed {
  // One entry more than the ids it may hold, because cst_AddUnique writes a zero after each id it
  // adds. The zeroed array is the empty list.
  WORD ids[CST_LISTED_MAX + 1] = {};
  // The scan ends at the first zero entry, so id 0 is never reported as listed.
  bool has(WORD id) const {
    for (int i = 0; i < CST_LISTED_MAX && ids[i] != 0; ++i) {
      if (ids[i] == id) return true;
    }
    return false;
  }
  // The result of cst_AddUnique is dropped: once the list is full a new id is not recorded, and
  // has keeps answering false for it.
  void add(WORD id) { cst_AddUnique(id, ids, CST_LISTED_MAX + 1); }
};

// Cuts the text to chars - 1 characters and always terminates it, so a buffer of 32 takes at most
// 31. chars must be at least 1, since n becomes -1 for 0 and the terminator would land before the
// buffer.
void local_Copy(WCHAR* out, int chars, const std::u16string& text) {
  int n = static_cast<int>(text.size()) < chars - 1 ? static_cast<int>(text.size()) : chars - 1;
  for (int i = 0; i < n; ++i) out[i] = text[static_cast<size_t>(i)];
  out[n] = 0;
}

// A null text counts as an empty one, which lets callers append optional notices without a test.
std::u16string local_Text(const WCHAR* t) { return t ? std::u16string(t) : std::u16string(); }

// The text up to its first line feed or carriage return.
std::u16string local_FirstLine(const WCHAR* t) {
  std::u16string s = local_Text(t);
  size_t cut = s.find_first_of(u"\n\r");
  if (cut != std::u16string::npos) s.resize(cut);
  return s;
}

// Takes the digits from the lowest up and puts each in front: 305 grows as "5", "05", "305". The
// loop body runs before its test so that 0 gives "0" and not an empty text.
std::u16string local_Unsigned(unsigned long long v) {
  std::u16string s;
  do {
    s.insert(s.begin(), static_cast<char16_t>(u'0' + v % 10));
    v /= 10;
  } while (v != 0);
  return s;
}

// The negation happens in 64 bits, so the smallest 32-bit number, -2147483648, still has a
// positive counterpart.
std::u16string local_Signed(long long v) {
  return v < 0 ? u"-" + local_Unsigned(static_cast<unsigned long long>(-v)) : local_Unsigned(v);
}

// Loads and formats resource string id with up to four texts.
std::u16string local_Format(HMODULE resources, UINT id, std::initializer_list<std::u16string> args, bool* ok) {
  // Stays null when the load fails. When set, it is this function's to free, after the copy into
  // out.
  WCHAR* text = nullptr;
  const std::u16string* a = args.begin();
  size_t n = args.size();
  // Missing texts are replaced by empty ones, so the variadic call below always passes four valid
  // pointers however few the caller gave. They point into the strings of args, which live until
  // the caller's full expression ends.
  const WCHAR* p[4] = {n > 0 ? a[0].c_str() : u"", n > 1 ? a[1].c_str() : u"", n > 2 ? a[2].c_str() : u"",
                       n > 3 ? a[3].c_str() : u""};
  BOOL made = cst_LoadFormatString(resources, &text, kDefaultChars, id, p[0], p[1], p[2], p[3]);
  if (ok) *ok = made && text;
  std::u16string out = made && text ? std::u16string(text) : std::u16string();
  if (text) GlobalFree(text);
  return out;
}

// A setting's value as read, in a holder.
bool local_Current(const ConstraintContext* c, DDMID id, CstSetting* s) { return cst_ReadSetting(c, id, s) == 0; }

// The text of an item or of its value, as cst_FormatItemText writes it.
std::u16string local_ItemText(BOOL withLimits, HMODULE resources, const ConstraintContext* c, DDMID id,
                              const void* value, const DWORD* units, bool* ok) {
  // Must have CST_TEXT_CHARS characters, the size cst_FormatItemText assumes for its output. It
  // starts empty, so a failure gives an empty string along with *ok false; ok must not be null.
  WCHAR buffer[CST_TEXT_CHARS] = {};
  *ok = cst_FormatItemText(withLimits, resources, c, buffer, id, value, units) != 0;
  return buffer;
}

// Appends one item line of a value (or the setting's current value).
void local_AddLine(std::u16string& lines, BOOL withLimits, HMODULE resources, const ConstraintContext* c, DDMID id,
                   const void* value, const DWORD* units) {
  // Declared outside the branch because value may point into it until cst_FormatItemLine has
  // returned.
  CstSetting s{};
  if (!value) {
    // A setting that cannot be read adds no line, and the rest of the list goes on.
    if (!local_Current(c, id, &s)) return;
    value = &s.value;
  }
  WCHAR line[CST_TEXT_CHARS] = {};
  // A setting whose text begins with "!" also counts as success but leaves line empty, so it adds
  // nothing here.
  if (cst_FormatItemLine(withLimits, resources, c, line, id, value, units)) lines += line;
}

// Action lines of the listed type-7 records.
void local_ActionLines(std::u16string& lines, Listed& listed, HMODULE resources, const ConstraintContext* c,
                       const ConflictResult* r, const DWORD* units, WORD onlyKind) {
  // Walks the record ids in list7 and turns each action into a line showing the value the record
  // would set, not the current one. listed spans all records, so a setting that two records act on
  // appears once, with the first value that could be had.
  for (WORD i = 0; i < r->count7; ++i) {
    DddConstraintRecord* rec = nullptr;
    if (cst_FetchRecord(c->session, 7, r->list7[i], &rec) != DDD_OK) continue;
    // onlyKind 0 accepts every kind; cst_ShowInfoMessage passes 9 to keep the records of that kind
    // alone. A rejected record must still be freed before the loop moves on.
    if (onlyKind != 0 && (rec->word & CST_FLAG_KIND_MASK) != onlyKind) {
      ddm_FreeRecord(&rec);
      continue;
    }
    for (const DddAttribute& a : rec->actions) {
      WORD id = static_cast<WORD>(a.ddmid);
      // These four ids get no action line whatever their value; ids already listed are passed over
      // as well.
      if (id == 346 || id == 348 || id == 8205 || id == 391 || listed.has(id)) continue;
      if (a.value.count == 0 || !a.value.data) continue;
      DdmValue holder{};
      if (a.value.type == CMN_TYPE_WSTR) {
        // The text is borrowed from the record, not copied, so the record may be freed only after
        // the line has been made.
        holder.text = static_cast<const WCHAR*>(a.value.data);
      } else {
        // Copies at most four bytes. A shorter value leaves the remaining bytes of the zeroed
        // holder at 0, so a 16-bit 7 also reads as 7 through u32.
        memcpy(&holder.u32, a.value.data, a.value.size < 4 ? a.value.size : 4);
      }
      DdmValue fallback{};
      WORD fallbackType = 0;
      bool owned = false;
      // Two 16-bit values are markers and not values to print: 0x8000 is replaced by the item
      // value of the setting itself, 0x8001 by that of setting 8. The size test keeps a wider
      // value with the same low half from being taken for a marker.
      if (a.value.size == 2 && (holder.u16 == 0x8000 || holder.u16 == 0x8001)) {
        SHORT status = 0;
        if (!ddm_GetItemValue(c->session, holder.u16 == 0x8000 ? id : 8, &fallback, &fallbackType, &status))
          continue;
        owned = true;
        // A plain copy, so any pointer in holder still belongs to fallback. That is why fallback
        // is released after local_AddLine and not here.
        holder = fallback;
      }
      // Marked only now that a value is at hand; an action skipped above leaves its id free for a
      // later record to list.
      listed.add(id);
      local_AddLine(lines, FALSE, resources, c, id, &holder, units);
      if (owned) ddm_FreeItemValue(&fallback, fallbackType);
    }
    ddm_FreeRecord(&rec);
  }
}

// Paper lines of the involved bits.
void local_PaperLines(std::u16string& lines, Listed& listed, HMODULE resources, const ConstraintContext* c,
                      const ConstraintChange* changed, WORD bits, const DWORD* units) {
  // Pairs each bit of the involved mask with the setting it stands for; the row order is the order
  // of the lines. A mask of 5 is 1 + 4 and gives the lines of settings 8 and 13.
  static constexpr struct {
    WORD bit;
    WORD id;
  } kBits[] = {{1, 8},       {2, 262},    {4, 13},     {8, 265},    {0x10, 389},  {0x20, 266},
               {0x40, 410},  {0x80, 411}, {0x100, 407}, {0x200, 408}, {0x400, 409}, {0x800, 333}};
  for (const auto& b : kBits) {
    // The changed setting is left out because the message names it in its own insert. Sharing
    // listed with the condition lines keeps a setting from being shown twice.
    if (!(bits & b.bit) || (changed && changed->id == b.id) || listed.has(b.id)) continue;
    listed.add(b.id);
    // The null value makes local_AddLine read the current one, and TRUE lets a tray line carry its
    // custom-size limits.
    local_AddLine(lines, TRUE, resources, c, b.id, nullptr, units);
  }
}

// Condition lines of the listed type-7 records (kind 4 skipped).
void local_ConditionLines(std::u16string& lines, Listed& listed, BOOL withLimits, HMODULE resources,
                          const ConstraintContext* c, const ConstraintChange* changed, const ConflictResult* r,
                          const DWORD* units) {
  // Replays each record's conditions to find those that hold and lists their settings with current
  // values. Conditions form groups closed by an end link; within a group, a run joined by
  // CST_LINK_OR counts as met as soon as one member holds.
  for (WORD ri = 0; ri < r->count7; ++ri) {
    DddConstraintRecord* rec = nullptr;
    if (cst_FetchRecord(c->session, 7, r->list7[ri], &rec) != DDD_OK) continue;
    if ((rec->word & CST_FLAG_KIND_MASK) == 4) {
      ddm_FreeRecord(&rec);
      continue;
    }
    const auto& conds = rec->conditions;
    const size_t n = conds.size();
    auto ends = [&](size_t k) { return conds[k].link == CST_LINK_END || conds[k].link == CST_LINK_END2; };
    // start is the first condition of the group being walked and i the one being tested; start
    // moves only when a group is finished or given up.
    size_t start = 0;
    size_t i = 0;
    while (i < n) {
      WORD bits = 0;
      // Only a result of 1 counts as met; any other value takes the same path as a condition that
      // does not hold. The bits it reports are not used here.
      int t = cst_EvalCondition(c, changed, &conds[i], nullptr, &bits);
      if (t == 1) {
        if (conds[i].link != 1) {
          // Lists from the start of the group up to the condition just met, so earlier members are
          // included; listed drops those already shown by a previous pass over the same group.
          for (size_t k = start; k <= i; ++k) {
            WORD id = static_cast<WORD>(conds[k].attr.ddmid);
            // Conditions with operator 9 give no line, and neither does the changed setting, which
            // the message names separately.
            if (conds[k].attr.op == 9 || (changed && changed->id == id) || listed.has(id)) continue;
            listed.add(id);
            local_AddLine(lines, withLimits, resources, c, id, nullptr, units);
          }
        }
        // One true alternative settles the whole run, so the others are stepped over. For two
        // conditions linked OR then END, with the first one true, j goes from 0 to 1, start
        // becomes 2 and the walk goes on at 2.
        size_t j = i;
        while (conds[j].link == CST_LINK_OR && j + 1 < n) ++j;
        if (ends(j)) start = j + 1;
        i = j + 1;
      } else if (conds[i].link == CST_LINK_OR) {
        // A false alternative decides nothing while another follows in its run.
        ++i;
      } else {
        // A false condition without a further alternative fails the group, so the walk jumps
        // behind the group's end: a failure at 0 in a group ending at 2 continues at 3. If no end
        // link follows, it moves on by one condition, which keeps the loop advancing.
        size_t k = i;
        while (k < n && !ends(k)) ++k;
        i = k < n ? k + 1 : i + 1;
        start = i;
      }
    }
    ddm_FreeRecord(&rec);
  }
}

// The id lines of a DDMID list (zero-terminated when n < 0).
std::u16string local_IdLines(HMODULE resources, const ConstraintContext* c, const WORD* ids, int n,
                             const DWORD* units) {
  std::u16string lines;
  Listed listed;
  // With a negative n the list must end in a zero entry, as nothing else stops the scan. A null
  // ids gives no lines for any n.
  for (int i = 0; ids && (n < 0 ? ids[i] != 0 : i < n); ++i) {
    WORD id = ids[i];
    // In a counted list a zero entry is skipped and does not end the list. The excluded ids differ
    // from those of local_ActionLines: 443 is left out here, 391 there.
    if (id == 0 || id == 346 || id == 348 || id == 8205 || id == 443 || listed.has(id)) continue;
    listed.add(id);
    local_AddLine(lines, FALSE, resources, c, id, nullptr, units);
  }
  return lines;
}

// The sheet's unit settings of window; false when the box must not be shown.
bool local_Sheet(HWND window, DWORD units[2]) {
  // Callers stop before building any text when this is false, as the unit settings decide how
  // sizes are written.
  UiState* state = ui_GetUiState(window);
  return state && ui_GetUnitSettings(state, units);
}

// Shows one box with caption string 265. Returns the answer, -1 when no
// box could be shown.
int local_Box(HWND window, const std::u16string& text, UINT style) {
  HMODULE resources = cmn_GetResourceModule();
  WCHAR caption[CST_TEXT_CHARS] = {};
  // Without a caption no box appears and the answer is -1. That equals neither IDOK nor IDCANCEL,
  // so a caller testing for IDOK treats it as a refusal and one testing for IDCANCEL as consent.
  if (!resources || LoadStringW(resources, CST_STR_CAPTION, caption, CST_TEXT_CHARS) <= 0) return -1;
  // Added here for every box, so callers pass only the icon and the buttons.
  if (cst_IsRightToLeft()) style |= MB_RTLREADING | MB_RIGHT;
  return MessageBoxW(window, text.c_str(), caption, style);
}

}  // namespace

// cst_LoadFormatString: resource string stringId formatted with the
// arguments (texts and 32-bit numbers). maxChars <= 0 means 1024.
// Returns 1 with an allocated *out, else 0 with *out null.
BOOL cst_LoadFormatString(HMODULE resources, WCHAR** out, int maxChars, UINT stringId, ...) {
  // On success the caller owns *out and releases it with GlobalFree. The variadic arguments are
  // not checked against the pattern, so their number and types must suit the string that is
  // loaded.
  if (!out) return FALSE;
  *out = nullptr;
  if (!resources) return FALSE;
  if (maxChars <= 0) maxChars = kDefaultChars;
  // One character more than LoadStringW is told about, so a zero follows the pattern even when it
  // fills the buffer.
  std::u16string pattern(static_cast<size_t>(maxChars) + 1, u'\0');
  int n = LoadStringW(resources, stringId, pattern.data(), maxChars);
  // Covers a missing string as well as an empty one; both count as failure.
  if (n <= 0) return FALSE;
  // The output has the same limit as the pattern, so maxChars must allow for the inserted texts
  // too.
  auto* text = static_cast<WCHAR*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(maxChars) * sizeof(WCHAR)));
  if (!text) return FALSE;
  va_list args;
  va_start(args, stringId);
  cmn_FormatPositional(text, maxChars, pattern.c_str(), args);
  va_end(args);
  *out = text;
  return TRUE;
}

// cst_FormatNumber: value / divisor of a type, decimals padded with zeros.
// Returns 1, 0 for a type without a number form.
BOOL cst_FormatNumber(BOOL integer, WCHAR* out, LONG divisor, WORD type, const void* value) {
  // out must hold 32 characters, the size assumed by the copy at the end. It is emptied before the
  // type is checked, so an unsupported type leaves an empty text.
  if (!out || !value) return FALSE;
  out[0] = 0;
  std::u16string s;
  // Divisor 0 means the same as 1, which also keeps zero out of the divisions below.
  if (divisor == 1 || divisor == 0) {
    switch (type) {
      case 2: case 4: case 10: s = local_Signed(val_GetInt(type, value)); break;
      case 3: case 5: case 8: s = local_Unsigned(val_GetUInt(type, value)); break;
      // For type 6 value is the address of a pointer to the text, not the text itself; a null
      // pointer gives an empty result.
      case 6: {
        const WCHAR* text = nullptr;
        memcpy(&text, value, sizeof text);
        s = local_Text(text);
        break;
      }
      default: return FALSE;
    }
  } else {
    bool isSigned = type == 2 || type == 4 || type == 10 || type == 8;
    if (!isSigned && type != 3 && type != 5) return FALSE;
    long long v = isSigned ? static_cast<long long>(val_GetInt(type, value)) : val_GetUInt(type, value);
    // Widened before the sign is dropped, so even the smallest LONG can be negated. Only the size
    // of the divisor counts.
    long long d = divisor < 0 ? -static_cast<long long>(divisor) : divisor;
    bool negative = v < 0;
    // Works on the magnitude so that quotient and remainder are both non-negative; the sign goes
    // back in front at the end.
    unsigned long long a = static_cast<unsigned long long>(negative ? -v : v);
    if (integer) {
      // The whole-number form drops the remainder without rounding: 2159 with divisor 10 gives
      // "215".
      s = local_Unsigned(a / static_cast<unsigned long long>(d));
    } else {
      std::u16string fraction = local_Unsigned(a % static_cast<unsigned long long>(d));
      // The digit count of d / 10 is the number of decimals when d is a power of ten: 100 gives
      // 10, hence two digits. So 1105 with divisor 100 has remainder 5, padded to "05", and
      // becomes "11.05".
      size_t width = local_Unsigned(static_cast<unsigned long long>(d / 10)).size();
      if (d / 10 == 0) width = 1;
      while (fraction.size() < width) fraction.insert(fraction.begin(), u'0');
      s = local_Unsigned(a / static_cast<unsigned long long>(d)) + u"." + fraction;
    }
    // The minus is kept only when a nonzero digit remains. -4 with divisor 10 in whole-number form
    // gives "0" and not "-0", while -5 with divisor 100 gives "-0.05".
    if (negative && s.find_first_not_of(u"0.") != std::u16string::npos) s.insert(s.begin(), u'-');
  }
  local_Copy(out, 32, s);
  return TRUE;
}

// cst_FormatPlainNumber: as cst_FormatNumber, without padding the decimals.
BOOL cst_FormatPlainNumber(BOOL integer, WCHAR* out, LONG divisor, WORD type, const void* value) {
  // Without a fraction there is nothing to pad, so these cases share cst_FormatNumber.
  if (divisor == 1 || divisor == 0 || integer) return cst_FormatNumber(integer, out, divisor, type, value);
  if (!out || !value) return FALSE;
  bool isSigned = type == 2 || type == 4 || type == 10 || type == 8;
  if (!isSigned && type != 3 && type != 5) return FALSE;
  long long v = isSigned ? static_cast<long long>(val_GetInt(type, value)) : val_GetUInt(type, value);
  long long d = divisor < 0 ? -static_cast<long long>(divisor) : divisor;
  bool negative = v < 0;
  unsigned long long a = static_cast<unsigned long long>(negative ? -v : v);
  // The remainder is written as it is: 15 with divisor 10 gives "1.5", but 1105 with divisor 100
  // gives "11.5". cst_FormatItemText passes 1 or 10, where the remainder has one digit at most.
  std::u16string s = local_Unsigned(a / static_cast<unsigned long long>(d)) + u"." +
                     local_Unsigned(a % static_cast<unsigned long long>(d));
  // Needs no test for zero: a negative value leaves a nonzero quotient or remainder, and both are
  // shown.
  if (negative) s.insert(s.begin(), u'-');
  local_Copy(out, 32, s);
  return TRUE;
}

// cst_FormatCustomSize: the size text of a custom paper code (703 in mm,
// 9247 in inches). Returns 1, or 0 with an empty out.
BOOL cst_FormatCustomSize(HMODULE resources, const ConstraintContext* context, WORD paperCode, WCHAR* out,
                          const DWORD* unitSettings) {
  if (!out) return FALSE;
  out[0] = 0;
  if (!context || !cmn_IsCustomPaperCode(paperCode)) return FALSE;
  CustomPaperEntry entry{};
  WCHAR name[PAPER_SLOT_NAME_CHARS] = {};
  if (!ddm_GetCustomPaper(context->devmode, context->printerData, &paperCode, CMN_TYPE_WORD, &entry, name))
    return FALSE;
  LONG w = entry.width;
  LONG l = entry.length;
  WCHAR a[32] = {};
  WCHAR b[32] = {};
  UINT id = 703;
  // A nonzero first unit setting selects inches, a nonzero second one a single decimal. Null unit
  // settings give millimetres.
  if (unitSettings && unitSettings[0]) {
    id = 9247;
    w = cmn_TenthMmToHundredthInch(w);
    l = cmn_TenthMmToHundredthInch(l);
    LONG divisor = 100;
    // Drops the last digit without rounding and lowers the divisor to match: 850 becomes 85 and
    // prints as "8.5", 1105 becomes 110 and prints as "11.0".
    if (unitSettings[1]) {
      w /= 10;
      l /= 10;
      divisor = 10;
    }
    cst_FormatNumber(FALSE, a, divisor, CMN_TYPE_INT, &w);
    cst_FormatNumber(FALSE, b, divisor, CMN_TYPE_INT, &l);
  } else {
    // The size is held in tenths of a millimetre and cut to whole ones, so 2159 shows as 215. As
    // the division is done here, the formatter gets divisor 1.
    w /= 10;
    l /= 10;
    cst_FormatNumber(TRUE, a, 1, CMN_TYPE_INT, &w);
    cst_FormatNumber(TRUE, b, 1, CMN_TYPE_INT, &l);
  }
  bool ok = false;
  std::u16string text = local_Format(resources, id, {a, b}, &ok);
  if (!ok) return FALSE;
  local_Copy(out, CST_TEXT_CHARS, text);
  return TRUE;
}

// cst_FormatTrayLimits: the tray's custom-size limits in mm (string 704).
// Returns 1, 0 when the tray takes no custom sizes.
BOOL cst_FormatTrayLimits(HMODULE resources, DdmSession* session, int trayType, WORD trayKey, WCHAR* out) {
  if (!out) return FALSE;
  out[0] = 0;
  DddSizePair mn{};
  DddSizePair mx{};
  if (cst_GetTrayLimits(session, trayType, trayKey, &mn, &mx) != 1) return FALSE;
  // Ordered as minimum and maximum of the first dimension, then of the second; string 704 receives
  // its inserts in this order.
  LONG v[4] = {mn.first, mx.first, mn.second, mx.second};
  WCHAR t[4][32] = {};
  // Divisor 10 in whole-number form cuts tenths of a millimetre: a limit of 1482 shows as "148".
  for (int i = 0; i < 4; ++i) cst_FormatNumber(TRUE, t[i], 10, CMN_TYPE_INT, &v[i]);
  bool ok = false;
  std::u16string text = local_Format(resources, 704, {t[0], t[1], t[2], t[3]}, &ok);
  if (!ok) return FALSE;
  local_Copy(out, CST_TEXT_CHARS, text);
  return TRUE;
}

// cst_FormatItemText: the text of a setting or of one of its values, cut
// at 127 characters. Returns 1, or 0 when the text cannot be had.
BOOL cst_FormatItemText(BOOL withLimits, HMODULE resources, const ConstraintContext* context, WCHAR* out,
                        DDMID id, const void* value, const DWORD* unitSettings) {
  // Three uses meet here: a null value asks for the setting's own text, a value of certain
  // settings is written as a number or a name, and the rest is looked up as an option. text and
  // extra are kept apart so that notes and limits follow the text and are cut with it.
  if (!out) return FALSE;
  out[0] = 0;
  if (!context || !context->session) return FALSE;
  DddFile* main = &context->session->main;
  DddFile* linked = &context->session->linked;
  std::u16string text;
  std::u16string extra;
  // Looks up the text of the setting (null v) or of one option and keeps its first line. The
  // returned memory belongs to the ddd functions, so it goes back through ddd_FreeMemory and not
  // GlobalFree.
  auto optionText = [&](const void* v) -> bool {
    WCHAR* t = nullptr;
    if (ddd_GetItemText(main, linked, id, v, &t) != DDD_OK) return false;
    text = local_FirstLine(t);
    ddd_FreeMemory(t);
    return true;
  };
  if (!value) {
    if (!optionText(nullptr)) return FALSE;
    // These two settings get the CST_STR_NOT_SET text behind their own; if that string cannot be
    // loaded, the plain text is still a success.
    if (id == 327 || id == 328) {
      bool ok = false;
      WCHAR note[CST_TEXT_CHARS] = {};
      if (resources && LoadStringW(resources, CST_STR_NOT_SET, note, CST_TEXT_CHARS) > 0) ok = true;
      if (ok) extra = note;
    }
  } else {
    CstSetting s{};
    // The value arrives without a type, so it is read in the type of the current setting, or as a
    // WORD if that cannot be read. A caller's value must therefore have the setting's own type.
    WORD type = local_Current(context, id, &s) ? s.type : CMN_TYPE_WORD;
    WORD v16 = static_cast<WORD>(val_GetUInt(type, value));
    // These settings are written as numbers, without looking for an option text.
    bool number = id == 12 || id == 263 || id == 268 || id == 269 || (id >= 274 && id <= 285) || id == 323;
    if (number) {
      WCHAR n[32] = {};
      // Settings 268 and 269 are shown as tenths, so a stored 15 reads "1.5"; the others are shown
      // undivided.
      if (!cst_FormatPlainNumber(FALSE, n, (id == 268 || id == 269) ? 10 : 1, type, value)) return FALSE;
      text = n;
    } else if ((id == 8 || id == 262) && cmn_IsCustomPaperCode(v16)) {
      CustomPaperEntry entry{};
      WCHAR name[PAPER_SLOT_NAME_CHARS] = {};
      if (!ddm_GetCustomPaper(context->devmode, context->printerData, &v16, CMN_TYPE_WORD, &entry, name))
        return FALSE;
      // The name in the entry goes first; the separate buffer is used when the entry has none.
      text = local_FirstLine(entry.name ? entry.name : name);
      WCHAR size[CST_TEXT_CHARS] = {};
      // The size is an addition: if it cannot be formatted, the name alone is still returned.
      if (cst_FormatCustomSize(resources, context, v16, size, unitSettings)) extra = std::u16string(u" ") + size;
    } else if (id == 5129) {
      const WCHAR* t = nullptr;
      // value holds a pointer to the text here, so the pointer is copied out first. A null or
      // empty text is shown as the CST_STR_NONE string.
      memcpy(&t, value, sizeof t);
      if (t && t[0] != 0) {
        text = local_FirstLine(t);
      } else {
        WCHAR none[CST_TEXT_CHARS] = {};
        if (resources) LoadStringW(resources, CST_STR_NONE, none, CST_TEXT_CHARS);
        text = none;
      }
    } else {
      DdmValue holder{};
      // For anything but a text four bytes are read, even when the type is a WORD, so value must
      // point at no fewer than four readable bytes.
      memcpy(&holder, value, type == CMN_TYPE_WSTR ? sizeof(void*) : 4);
      if (!optionText(&holder)) return FALSE;
      // Settings that name a tray; value 15 of setting 13 and value 258 of setting 265 are
      // excepted and get no limits.
      bool tray = (id == 13 && v16 != 15) || (id == 265 && v16 != 258) || id == 266 || id == 389;
      if (tray && withLimits) {
        WCHAR limits[CST_TEXT_CHARS] = {};
        // Setting 266 is looked up with tray type 6, the other three with 5. A tray without
        // custom-size limits keeps its plain text.
        if (cst_FormatTrayLimits(resources, context->session, id == 266 ? 6 : 5, v16, limits)) extra = limits;
      }
    }
  }
  local_Copy(out, CST_TEXT_CHARS, text + extra);
  return TRUE;
}

// cst_FormatItemLine: string 706 with the setting's and the value's texts;
// empty for a setting whose text begins with "!". Returns 1, or 0.
BOOL cst_FormatItemLine(BOOL withLimits, HMODULE resources, const ConstraintContext* context, WCHAR* out,
                        DDMID id, const void* value, const DWORD* unitSettings) {
  if (!out) return FALSE;
  out[0] = 0;
  bool ok = false;
  // Limits are switched off for the setting's own text and apply only to the value text below.
  std::u16string setting = local_ItemText(FALSE, resources, context, id, nullptr, unitSettings, &ok);
  if (!ok) return FALSE;
  // Success with an empty out, so a caller that appends the line adds nothing and does not see a
  // failure.
  if (!setting.empty() && setting[0] == u'!') return TRUE;
  std::u16string valueText = local_ItemText(withLimits, resources, context, id, value, unitSettings, &ok);
  if (!ok) return FALSE;
  std::u16string line = local_Format(resources, 706, {setting, valueText}, &ok);
  if (!ok) return FALSE;
  local_Copy(out, CST_TEXT_CHARS, line);
  return TRUE;
}

// cst_FormatChangeText: string 707 with the setting's text and its current
// value's text. Returns 1, or 0.
BOOL cst_FormatChangeText(WCHAR* out, HMODULE resources, const ConstraintContext* context, DDMID id,
                          const DWORD* unitSettings) {
  if (!out) return FALSE;
  out[0] = 0;
  CstSetting s{};
  // The current value is required: unlike the item line, there is no value argument to fall back
  // on.
  if (!context || !local_Current(context, id, &s)) return FALSE;
  bool ok = false;
  std::u16string setting = local_ItemText(FALSE, resources, context, id, nullptr, unitSettings, &ok);
  if (!ok) return FALSE;
  std::u16string valueText = local_ItemText(FALSE, resources, context, id, &s.value, unitSettings, &ok);
  if (!ok) return FALSE;
  std::u16string text = local_Format(resources, 707, {setting, valueText}, &ok);
  if (!ok) return FALSE;
  local_Copy(out, CST_TEXT_CHARS, text);
  return TRUE;
}

// cst_FormatValueMessage: the id lines into string stringId (or alone for
// -3). Returns 1 with an allocated *out, 0 without lines.
BOOL cst_FormatValueMessage(WCHAR** out, HMODULE resources, const ConstraintContext* context, const WORD* ids,
                            int n, int stringId, const DWORD* unitSettings) {
  // *out is cleared before anything can fail, so the caller may test or free it after any result.
  // On success it is released with GlobalFree.
  if (!out) return FALSE;
  *out = nullptr;
  if (!context) return FALSE;
  std::u16string lines = local_IdLines(resources, context, ids, n, unitSettings);
  // No lines means there is nothing to tell, which callers see as 0 just like a failure.
  if (lines.empty()) return FALSE;
  if (stringId == -3) {
    auto* text = static_cast<WCHAR*>(GlobalAlloc(GPTR, kListChars * sizeof(WCHAR)));
    if (!text) return FALSE;
    // The lines go out without a pattern around them, cut at 1023 characters.
    local_Copy(text, kListChars, lines);
    *out = text;
    return TRUE;
  }
  // The lines are passed as an insert and not as the pattern, as they contain setting and option
  // texts.
  return cst_LoadFormatString(resources, out, kDefaultChars, static_cast<UINT>(stringId), lines.c_str());
}

// cst_FormatConflictMessage: the id message of a kind: kind & 15 selects
// string 716 (0) or 715 (1) with the changed setting's text, its value's
// text and the id lines, or 714 (2) or 713 (3) with the lines alone. out:
// CST_CONFLICT_MESSAGE_CHARS characters, the text cut to fit; ids:
// zero-terminated; changed: needed by kinds 0 and 1 (its current value when
// it has none). Returns 1, or 0 (empty out) for no id lines, another kind or
// a failed format.
BOOL cst_FormatConflictMessage(WCHAR* out, int kind, HMODULE resources, const ConstraintContext* context,
                               const WORD* ids, const ConstraintChange* changed, const DWORD* unitSettings) {
  if (!out) return FALSE;
  out[0] = 0;
  // Indexed by the low four bits of kind; the test below must keep k at 3 or less.
  static constexpr UINT kStrings[] = {716, 715, 714, 713};
  const int k = kind & 15;
  if (!context || k > 3 || (k < 2 && !changed)) return FALSE;
  // The -1 makes the list run to its zero entry, so ids must be zero-terminated.
  std::u16string lines = local_IdLines(resources, context, ids, -1, unitSettings);
  if (lines.empty()) return FALSE;
  bool ok = false;
  std::u16string text;
  if (k >= 2) {
    text = local_Format(resources, kStrings[k], {lines}, &ok);
  } else {
    std::u16string setting = local_ItemText(FALSE, resources, context, changed->id, nullptr, unitSettings, &ok);
    if (!ok) return FALSE;
    // Lives beside value, which may point into it until the value text has been made.
    CstSetting s{};
    const void* value = changed->value;
    if (!value && local_Current(context, changed->id, &s)) value = &s.value;
    std::u16string valueText = local_ItemText(FALSE, resources, context, changed->id, value, unitSettings, &ok);
    if (!ok) return FALSE;
    text = local_Format(resources, kStrings[k], {setting, valueText, lines}, &ok);
  }
  if (!ok) return FALSE;
  local_Copy(out, CST_CONFLICT_MESSAGE_CHARS, text);
  return TRUE;
}

// cst_FormatConflictText: the conflict message of statuses 2, 3 and 8.
// Returns 1 with an allocated *out, else 0.
BOOL cst_FormatConflictText(WCHAR** out, BOOL question, HMODULE resources, const ConstraintContext* context,
                            const ConstraintChange* changed, const WCHAR* noticeText1, const WCHAR* noticeText2,
                            const ConflictResult* result, const DWORD* unitSettings) {
  if (!out) return FALSE;
  *out = nullptr;
  if (!context || !changed || !result) return FALSE;
  std::u16string a;
  Listed listedA;
  // Any involved paper bit switches on the tray limits in the condition lines and also adds the
  // paper lines.
  BOOL limits = result->involvedBits != 0;
  local_ConditionLines(a, listedA, limits, resources, context, changed, result, unitSettings);
  // The notice stands between the condition lines and the paper lines. The paper lines reuse
  // listedA, so they leave out settings that the conditions already showed.
  a += local_Text(noticeText1);
  if (limits) local_PaperLines(a, listedA, resources, context, changed, static_cast<WORD>(result->involvedBits),
                               unitSettings);
  std::u16string b;
  if (question) {
    // A list of its own, so a setting named among the causes can appear again among the proposed
    // changes.
    Listed listedB;
    local_ActionLines(b, listedB, resources, context, result, unitSettings, 0);
    b += local_Text(noticeText2);
  }
  bool ok = false;
  std::u16string setting = local_ItemText(FALSE, resources, context, changed->id, nullptr, unitSettings, &ok);
  if (!ok) return FALSE;
  std::u16string valueText;
  if (changed->value) {
    valueText = local_ItemText(FALSE, resources, context, changed->id, changed->value, unitSettings, &ok);
    if (!ok) return FALSE;
  }
  // The string must match the number of inserts. With a value, strings 705 and 701 take setting,
  // value and causes as inserts 1 to 3; without one, 725 and 724 take the causes as insert 2.
  // Questions add the action lines last.
  UINT id = question ? (changed->value ? 705 : 725) : (changed->value ? 701 : 724);
  std::u16string text = question ? (changed->value ? local_Format(resources, id, {setting, valueText, a, b}, &ok)
                                                   : local_Format(resources, id, {setting, a, b}, &ok))
                                 : (changed->value ? local_Format(resources, id, {setting, valueText, a}, &ok)
                                                   : local_Format(resources, id, {setting, a}, &ok));
  if (!ok) return FALSE;
  // Sized to the finished text, with one character for the terminator, so this copy cuts nothing.
  auto* copy = static_cast<WCHAR*>(GlobalAlloc(GPTR, (text.size() + 1) * sizeof(WCHAR)));
  if (!copy) return FALSE;
  local_Copy(copy, static_cast<int>(text.size() + 1), text);
  *out = copy;
  return TRUE;
}

// cst_ShowConflictDialogs: the box of the result's status and its answer.
// Returns 3, 9, 10 (by the status and the user's choice) or 1.
int cst_ShowConflictDialogs(HWND window, const ConstraintContext* context, const ConstraintChange* changed,
                            const WCHAR* noticeText1, const WCHAR* noticeText2, const ConflictResult* result) {
  if (!result || !context || !changed) return 1;
  const WORD status = result->status;
  // These statuses need no box and get the same answer as an accepted question.
  if (status == 0 || status == 4 || status == 9) return 9;
  // Any other status, such as 1 or 6, ends with 1 before the window's state is looked at.
  bool known = status == 2 || status == 3 || status == 5 || status == 7 || status == 8 ||
               (status >= 10 && status <= 13);
  if (!known) return 1;
  DWORD units[2] = {};
  if (!local_Sheet(window, units)) return 1;
  HMODULE resources = cmn_GetResourceModule();
  bool ok = false;
  switch (status) {
    case 2:
    case 3:
    case 8: {
      WCHAR* text = nullptr;
      // Status 2 only informs; 3 and 8 offer OK and Cancel and also show the action lines.
      BOOL question = status != 2;
      if (!cst_FormatConflictText(&text, question, resources, context, changed, noticeText1, noticeText2, result,
                                  units))
        return question ? (status == 8 ? 10 : 3) : 1;
      int answer = local_Box(window, text,
                             question ? (MB_ICONINFORMATION | MB_OKCANCEL) : (MB_ICONEXCLAMATION | MB_OK));
      GlobalFree(text);
      if (!question) return 3;
      // Anything but OK is a refusal, including the -1 of a box that could not be shown.
      if (answer == IDOK) return 9;
      return status == 8 ? 10 : 3;
    }
    case 5: {
      std::u16string actions;
      Listed listed;
      local_ActionLines(actions, listed, resources, context, result, units, 0);
      std::u16string position;
      // Goes through the records until one yields a text. Only the first condition of each is
      // looked at, and it must concern setting 267 or 320.
      for (WORD i = 0; i < result->count7 && position.empty(); ++i) {
        DddConstraintRecord* rec = nullptr;
        if (cst_FetchRecord(context->session, 7, result->list7[i], &rec) != DDD_OK) continue;
        if (!rec->conditions.empty()) {
          WORD id = static_cast<WORD>(rec->conditions[0].attr.ddmid);
          CstSetting s{};
          if ((id == 267 || id == 320) && local_Current(context, id, &s)) {
            WCHAR* t = nullptr;
            DdmValue holder = s.value;
            if (ddd_GetItemText(&context->session->main, &context->session->linked, id, &holder, &t) == DDD_OK &&
                t && t[0] != 0)
              position = local_FirstLine(t);
            // Freed whenever a text was returned, even if it was empty and gave no position.
            if (t) ddd_FreeMemory(t);
          }
        }
        ddm_FreeRecord(&rec);
      }
      // The message is built around the position, so without one no box appears and the change is
      // declined.
      if (position.empty()) return 3;
      std::u16string setting = local_ItemText(FALSE, resources, context, changed->id, nullptr, units, &ok);
      std::u16string valueText =
          changed->value ? local_ItemText(FALSE, resources, context, changed->id, changed->value, units, &ok) : u"";
      // Writes ok anew, so the test below concerns this format alone; a missing item text goes in
      // as an empty insert.
      std::u16string text = local_Format(resources, 709, {setting, valueText, position, actions}, &ok);
      if (!ok) return 3;
      return local_Box(window, text, MB_ICONINFORMATION | MB_OKCANCEL) == IDOK ? 9 : 3;
    }
    case 7: {
      std::u16string lines;
      Listed listed;
      local_ConditionLines(lines, listed, result->involvedBits != 0, resources, context, changed, result, units);
      std::u16string setting = local_ItemText(FALSE, resources, context, changed->id, nullptr, units, &ok);
      if (!ok) return 1;
      std::u16string text = local_Format(resources, 710, {setting, lines}, &ok);
      if (!ok) return 1;
      local_Box(window, text, MB_ICONEXCLAMATION | MB_OK);
      // There is just an OK button, so the result does not depend on the answer.
      return 10;
    }
    default: {
      std::u16string setting = local_ItemText(FALSE, resources, context, changed->id, nullptr, units, &ok);
      if (!ok) return 1;
      CstSetting s{};
      // A change without a value is described by the setting's current one.
      const void* value = changed->value;
      if (!value && local_Current(context, changed->id, &s)) value = &s.value;
      std::u16string valueText = local_ItemText(FALSE, resources, context, changed->id, value, units, &ok);
      if (!ok) return 1;
      // Statuses 10 and 11 use string 708, 12 and 13 string 4733, with the same two inserts.
      std::u16string text = local_Format(resources, status <= 11 ? 708 : 4733, {setting, valueText}, &ok);
      if (!ok) return 1;
      local_Box(window, text, MB_ICONEXCLAMATION | MB_OK);
      return 3;
    }
  }
}

// cst_ShowWarningMessage: the range message (string 700). Returns 0 when
// shown, 1 when no box could be made.
int cst_ShowWarningMessage(HWND window, const ConstraintContext* context, LONG divisor, BOOL integer, DDMID id,
                           const RangeMessage* message, WORD type, LONG minimum, LONG maximum) {
  DWORD units[2] = {};
  if (!context || !local_Sheet(window, units)) return 1;
  HMODULE resources = cmn_GetResourceModule();
  std::u16string text = message ? local_Text(message->text) : std::u16string();
  bool ok = true;
  // The caller's own text takes precedence; the setting's text fills in when the message is null
  // or its text is empty.
  if (text.empty()) text = local_ItemText(FALSE, resources, context, id, nullptr, units, &ok);
  if (!ok) return 1;
  WCHAR low[32] = {};
  WCHAR high[32] = {};
  // The limits are 32-bit numbers; a 16-bit type would cut them.
  WORD numberType = (type == 2 || type == 10) ? CMN_TYPE_INT : (type == 3 || type == 8) ? CMN_TYPE_DWORD : type;
  if (!cst_FormatNumber(integer, low, divisor, numberType, &minimum) ||
      !cst_FormatNumber(integer, high, divisor, numberType, &maximum))
    return 1;
  std::u16string box = local_Format(resources, 700, {text, low, high}, &ok);
  if (!ok) return 1;
  // Only the negative answer of local_Box is taken as no box.
  return local_Box(window, box, MB_ICONEXCLAMATION | MB_OK) < 0 ? 1 : 0;
}

// cst_ShowRangeMessage: the poster check's message. Returns 9, or 1 when
// the check fails.
int cst_ShowRangeMessage(HWND window, const ConstraintContext* context, const ConstraintChange* changed) {
  DWORD units[2] = {};
  if (!context || !changed || !local_Sheet(window, units)) return 1;
  WORD* ids = nullptr;
  int check = cst_CheckScaledSize(context, changed, &ids);
  if (check == 1) return 1;
  // 0 means the check found nothing to report, which gives the same 9 as a message that was shown.
  if (check == 0) return 9;
  WCHAR text[CST_CONFLICT_MESSAGE_CHARS] = {};
  // Check 13 selects kind 1 (string 715), every other remaining result kind 0 (string 716). Both
  // need the changed setting, tested at the top.
  BOOL made = cst_FormatConflictMessage(text, check == 13 ? 1 : 0, cmn_GetResourceModule(), context, ids, changed,
                                        units);
  // The id array belongs to this function once the check returns it, and may go only after the
  // message has been made from it.
  if (ids) GlobalFree(ids);
  if (made) local_Box(window, text, MB_ICONINFORMATION | MB_OK);
  return 9;
}

// cst_ShowInfoMessage: the values applied by records of kind 9 (string
// 711). Returns 4 (1 without the sheet's state).
int cst_ShowInfoMessage(HWND window, const ConstraintContext* context, const ConstraintChange* changed,
                        const ConflictResult* result) {
  (void)changed;
  DWORD units[2] = {};
  if (!context || !result || !local_Sheet(window, units)) return 1;
  HMODULE resources = cmn_GetResourceModule();
  std::u16string lines;
  Listed listed;
  local_ActionLines(lines, listed, resources, context, result, units, 9);
  // No record of kind 9 left a line, so the box is skipped with the same result as if it had been
  // shown.
  if (lines.empty()) return 4;
  bool ok = false;
  std::u16string text = local_Format(resources, 711, {lines}, &ok);
  if (ok) local_Box(window, text, MB_ICONINFORMATION | MB_OK);
  return 4;
}

// cst_ConfirmRestore: asks before defaults are restored (string 712).
// Returns 0 OK or nothing to show, 8 Cancel, 1 missing arguments.
int cst_ConfirmRestore(HWND window, DdmSession* session, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                       const WORD* ids, int n) {
  if (!session || !devmode || !printerData || !ids) return 1;
  DWORD units[2] = {};
  if (!local_Sheet(window, units)) return 1;
  // Only borrows the three pointers for the calls below; nothing here frees them.
  ConstraintContext context{session, devmode, printerData};
  HMODULE resources = cmn_GetResourceModule();
  std::u16string lines = local_IdLines(resources, &context, ids, n, units);
  if (lines.empty()) return 0;
  bool ok = false;
  std::u16string text = local_Format(resources, 712, {lines}, &ok);
  if (!ok) return 0;
  // Only an explicit Cancel holds the restore back. A box that could not be shown answers -1 and
  // gives 0, as a text that could not be formatted does above.
  return local_Box(window, text, MB_ICONINFORMATION | MB_OKCANCEL) == IDCANCEL ? 8 : 0;
}

// cst_IsRightToLeft: whether the resource module's language is laid out
// right to left. Returns 1 for "1037" or "1025", else 0.
BOOL cst_IsRightToLeft(void) {
  HMODULE resources = cmn_GetResourceModule();
  if (!resources) return FALSE;
  // Larger than the four characters looked for, so a longer string comes back with a greater
  // length and is rejected instead of being cut to a match.
  WCHAR language[8] = {};
  int n = LoadStringW(resources, kLanguageString, language, 8);
  if (n != 4) return FALSE;
  auto same = [&](const char16_t* want) {
    for (int i = 0; i < 4; ++i) {
      WCHAR c = language[i];
      if (c >= u'A' && c <= u'Z') c = static_cast<WCHAR>(c - u'A' + u'a');
      if (c != want[i]) return false;
    }
    return true;
  };
  return same(u"1037") || same(u"1025");
}
