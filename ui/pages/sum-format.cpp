// The lines of the settings summary: mark, label, separator and value of
// each setting, the forms of the settings that show more than their item's
// option text (papers, colours, fonts, profiles, number lists, passwords)
// and the paper-margin branch.
#include <cstring>
#include <memory>

#include "common/devmode.h"
#include "common/margins.h"
#include "common/module.h"
#include "common/opt.h"
#include "common/paper-resolve.h"
#include "common/session.h"
#include "common/stp.h"
#include "common/text.h"
#include "common/fmap.h"
#include "common/units.h"
#include "common/usr.h"
#include "common/values.h"
#include "ctl-numberlist.h"
#include "sum.h"
#include "ui-utils.h"

namespace {

// The formatters below put these pieces together: a value that differs from its default reads
// "*Label : value", an unchanged one reads "Label : value".
constexpr char16_t kSeparator[] = u" : ";
constexpr char16_t kMark[] = u"*";
constexpr int kStringChars = 256;
constexpr int kNumberListChars = 256;
constexpr DWORD kPasswordFeature = 0x40000000;

// A setting's value as read from the favourite: number in the holder, or
// the text's address inside the settings.
struct LeafValue {
  WORD type = 0;
  DWORD size = 0;
  DdmValue value{};
  // While this is false, type, size and value are still zero and mean nothing, so callers test it
  // before using them.
  bool read = false;
};

// Reads one setting from the work's devmode and printer data; fmap_GetValue reports success as 0.
// The holder starts zeroed, so a value narrower than eight bytes leaves the remaining bytes zero.
// For a text only the address is copied, so the result should not be used once those settings are
// changed or freed.
LeafValue local_Read(const SummaryWork* work, DDMID id) {
  LeafValue v;
  BYTE holder[8] = {};
  if (fmap_GetValue(id, work->devmode, work->printerData, &v.type, &v.size, holder) == 0) {
    memcpy(&v.value, holder, sizeof v.value);
    v.read = true;
  }
  return v;
}

// The default of a setting, freed with the object.
struct DefaultValue {
  DdmValue value{};
  WORD type = 0;
  bool read = false;
  DefaultValue(DdmSession* session, DDMID id) {
    SHORT status = 0;
    read = ddm_GetItemValue(session, id, &value, &type, &status) != 0;
  }
  // A value is freed only if it was read, with the type the read returned. Text taken from this
  // object must therefore be copied before the object goes out of scope.
  ~DefaultValue() {
    if (read) ddm_FreeItemValue(&value, type);
  }
  // A copy would hold the same value, and both destructors would free it.
  DefaultValue(const DefaultValue&) = delete;
  DefaultValue& operator=(const DefaultValue&) = delete;
};

// Decides the mark. A setting whose default cannot be read counts as changed. Texts are compared
// by content, with a null text equal to an empty one; other values go through val_Compare in the
// type of the stored value.
bool local_Differs(WORD type, const DdmValue& value, const DefaultValue& standard) {
  if (!standard.read) return true;
  if (type == CMN_TYPE_WSTR) {
    const WCHAR* a = value.text ? value.text : u"";
    const WCHAR* b = standard.value.text ? standard.value.text : u"";
    return std::u16string_view(a) != std::u16string_view(b);
  }
  return val_Compare(type, &value, &standard.value) != 0;
}

// A string that cannot be loaded gives an empty text, and one longer than 255 characters is cut by
// LoadStringW to fit the buffer with its terminator.
std::u16string local_String(UINT id) {
  WCHAR text[kStringChars] = {};
  if (LoadStringW(ui_GetResourceModule(), id, text, kStringChars) <= 0) return {};
  return text;
}

// An item's text, cut at its first line feed (join: made one line); false
// without an item, without a text or for a text beginning with "!".
bool local_ItemText(DdmSession* session, DDMID id, bool join, std::u16string* text, WORD* kind = nullptr,
                    WORD* count = nullptr) {
  WORD type = 0;
  WORD options = 0;
  const WCHAR* name = nullptr;
  DddRecord* item = nullptr;
  SHORT status = 0;
  // The item is freed on this path as well, since the lookup may have succeeded and only the name
  // been missing or hidden. The output parameters stay untouched, so a caller's text keeps what it
  // held.
  if (!ddm_GetItemInfo(session, id, &type, &options, &name, &item, &status) || !name || name[0] == u'!') {
    ddm_FreeItem(&item);
    return false;
  }
  // The name is copied before the item is released, and nothing below reads the item's own memory
  // again.
  std::u16string copy(name);
  ddm_FreeItem(&item);
  if (join) {
    BOOL changed = FALSE;
    sum_JoinTextLines(copy.data(), &changed);
    // The join shortens the text inside the buffer but the string object keeps its old length, so
    // it is resized to the new terminator. Without this the leftover characters would end up in
    // the middle of the finished line.
    copy.resize(std::char_traits<char16_t>::length(copy.c_str()));
  } else if (size_t feed = copy.find(u'\n'); feed != std::u16string::npos) {
    copy.resize(feed);
  }
  if (kind) *kind = type;
  if (count) *count = options;
  *text = copy;
  return true;
}

// Drops the last carriage return and what follows it: "A\rB" gives "A", and "A\rB\rC" gives
// "A\rB". A text without one is kept whole, and null gives an empty string.
std::u16string local_CutAtLastReturn(const WCHAR* text) {
  std::u16string s = text ? text : u"";
  if (size_t r = s.rfind(u'\r'); r != std::u16string::npos) s.resize(r);
  return s;
}

// The allocated text of the number helpers, taken over.
std::u16string local_Take(WCHAR* text) {
  std::u16string s = text ? text : u"";
  if (text) GlobalFree(text);
  return s;
}

// Writes a whole number as text. The helper allocates the result and local_Take frees it; if the
// helper leaves the pointer null, the result is empty.
std::u16string local_Number(LONG value, WORD decimals) {
  WCHAR* out = nullptr;
  ui_FormatNumber(&out, decimals, TRUE, CMN_TYPE_INT, &value);
  return local_Take(out);
}

// A length of the sheet's settings in its measurement system.
std::u16string local_Length(const SummaryWork* work, DDMID id, LONG value) {
  // The conversion to hundredths of an inch and the number of decimals both depend on work->unit
  // and must stay in step, or the decimal point would land in the wrong place.
  if (work->unit == UI_MEASURE_US) value = ui_ToHundredthInch(value, id);
  WORD decimals = 0;
  ui_GetValueDecimals(id, work->unit, &decimals);
  return local_Number(value, decimals);
}

// These items are shown as lengths whatever value kind the item information gives them, except a
// text, which sum_FormatItemValue handles before it asks here.
bool local_IsLength(DDMID id) { return id == 268 || id == 269 || id == 324 || id == 460 || id == 461; }

// The text of the option whose value equals value; empty when none does.
std::u16string local_OptionText(DdmSession* session, DDMID id, WORD count, WORD type, const DdmValue& value,
                                bool firstOnly) {
  // Option numbers start at 1. An option that cannot be fetched is passed over, and the search
  // goes on with the next.
  for (DWORD n = 1; n <= count; ++n) {
    DddOptionValueRecord* option = nullptr;
    SHORT status = 0;
    if (!ddm_GetOption(session, id, n, &option, &status)) continue;
    const void* data = nullptr;
    const WCHAR* text = nullptr;
    WORD optionType = 0;
    ddm_GetOptionParts(option, &data, &text, &optionType, nullptr);
    // With firstOnly the first option that can be fetched is taken without comparing its value.
    // sum_FormatItemValue asks for this when the item has a single option.
    bool equal = firstOnly;
    if (!equal && data && optionType != CMN_TYPE_WSTR) {
      DdmValue held{};
      // The copy is limited to the smaller of the option's size and the holder's, and the holder
      // starts zeroed, so a two-byte option value is compared with its upper bytes at zero.
      memcpy(&held, data, option->value.size < sizeof held ? option->value.size : sizeof held);
      equal = val_Compare(type, &held, &value) == 0;
    }
    // The text is copied before the record is freed on the next line; the order matters because
    // text came from that record.
    std::u16string shown = equal ? local_CutAtLastReturn(text) : std::u16string();
    ddm_FreeRecord(&option);
    if (equal) return shown;
  }
  return {};
}

// The paper line of a custom paper code: its name and size in the unit.
bool local_CustomPaperText(const SummaryWork* work, WORD type, const DdmValue& value, std::u16string* text) {
  CustomPaperEntry entry{};
  WCHAR name[PAPER_SLOT_NAME_CHARS] = {};
  // Each failure returns before text is written. sum_AddMarginBranch relies on this: its line
  // keeps the option's own text when the custom paper cannot be resolved.
  if (!ddm_GetCustomPaper(work->devmode, work->printerData, &value, type, &entry, name)) return false;
  DWORD units[2] = {};
  const DWORD* unitSettings = ui_GetUnitSettings(work->state, units) ? units : nullptr;
  WCHAR* shown = ddm_FormatPaperSizeText(cmn_GetResourceModule(), work->devmode, work->printerData, &entry,
                                         unitSettings);
  if (!shown) return false;
  *text = shown;
  cmn_SafeGlobalFree(shown);
  return true;
}

int local_PaperValue(SummaryWork* work, const SummaryTreeRow* row, const LeafValue& v, std::u16string* text,
                     BOOL* changed) {
  // Only custom paper codes need the name and size form; other codes match one of the item's
  // options and take the common path.
  if (!cmn_IsCustomPaperCode(static_cast<WORD>(val_GetInt(v.type, &v.value))))
    return sum_FormatItemValue(work, row, row->id, v.type, &v.value, text, changed) ? SUM_LEAF_SHOW : SUM_LEAF_NONE;
  DefaultValue standard(work->session, row->id);
  std::u16string label;
  std::u16string size;
  // The label and the size text are both needed. If either is missing the row is left out, and
  // with it the mark.
  if (!local_ItemText(work->session, row->id, false, &label) || !local_CustomPaperText(work, v.type, v.value, &size))
    return SUM_LEAF_NONE;
  const bool differs = local_Differs(v.type, v.value, standard);
  *changed = differs;
  *text = (differs ? kMark : u"") + label + kSeparator + size;
  return SUM_LEAF_SHOW;
}

// Red, green and blue from the lowest byte: R and G go under the parent at
// once, B is the leaf's own line.
int local_ColourValue(SummaryWork* work, HTREEITEM parent, const LeafValue& v, std::u16string* text,
                      BOOL* changed) {
  DefaultValue standard(work->session, 301);
  constexpr char16_t kLetters[3] = {u'R', u'G', u'B'};
  const DWORD colour = v.value.u32;
  // Without a default the base is the complement of the colour, so each of the three bytes differs
  // and gets its mark: 0x12 would be compared with 0xED.
  const DWORD base = standard.read ? standard.value.u32 : ~colour;
  *changed = FALSE;
  for (int i = 0; i < 3; ++i) {
    // The shift moves the wanted byte to the bottom. For 0x00FF8040 the three rounds give R 64, G
    // 128 and B 255.
    const LONG byte = static_cast<LONG>((colour >> (8 * i)) & 0xFF);
    const bool differs = byte != static_cast<LONG>((base >> (8 * i)) & 0xFF);
    if (differs) *changed = TRUE;
    std::u16string line = (differs ? kMark : u"") + std::u16string(1, kLetters[i]) + kSeparator + local_Number(byte, 0);
    // The caller inserts the returned line under the same parent after this function ends, so
    // adding R and G here keeps the order R, G, B. Changed covers all three, although only the B
    // line is returned.
    if (i < 2) {
      sum_InsertLine(work->tree, parent, line);
    } else {
      *text = line;
    }
  }
  return SUM_LEAF_SHOW;
}

int local_FontValue(SummaryWork* work, const SummaryTreeRow* row, const LeafValue& v, std::u16string* text,
                    BOOL* changed) {
  (void)work;
  // Zeroed, so if the built-in stamp for item 305 cannot be loaded the default face is empty and a
  // stored face name counts as changed.
  LOGFONTW standard{};
  if (row->id == 305) {
    auto stamp = std::make_unique<StampRecord>();
    if (stp_LoadBuiltinStamp(stamp.get(), 0)) standard = stamp->font;
  } else {
    stp_LoadDefaultStampFont(&standard);
  }
  // The face is held as a text, or in a font record.
  const WCHAR* face = u"";
  if (v.type == CMN_TYPE_WSTR && v.value.text) face = v.value.text;
  if (v.type == CMN_TYPE_LOGFONT && v.value.font) face = static_cast<const LOGFONTW*>(v.value.font)->lfFaceName;
  // Only the face name decides the mark; size, weight and the other font fields are not compared.
  const bool differs = std::u16string_view(face) != std::u16string_view(standard.lfFaceName);
  *changed = differs;
  *text = (differs ? kMark : u"") + local_String(5131) + kSeparator + face;
  return SUM_LEAF_SHOW;
}

// 1832 by 1303 and 1833 by 1304 and 1305: the driver default, the
// printer's profile or the file named.
int local_ProfileValue(SummaryWork* work, const SummaryTreeRow* row, const LeafValue& v, std::u16string* text,
                       BOOL* changed) {
  const bool file = row->id == 1833;
  // The item that decides the mark is not the row's own: 1305 for row 1833 and 1303 for row 1832.
  // The row's own value supplies only the path.
  const DDMID markId = file ? 1305 : 1303;
  const LeafValue mark = local_Read(work, markId);
  if (!mark.read) return SUM_LEAF_NONE;
  DefaultValue standard(work->session, markId);
  std::u16string label;
  if (!local_ItemText(work->session, file ? 1304 : 1303, true, &label)) return SUM_LEAF_NONE;
  std::u16string value;
  const LONG markValue = val_GetInt(mark.type, &mark.value);
  const WCHAR* path = v.value.text ? v.value.text : u"";
  if (file) {
    const LeafValue use = local_Read(work, 1304);
    // For row 1833 a nonzero 1305 wins, whatever 1304 holds. Only with 1305 at zero does a nonzero
    // 1304 bring up the path; if 1304 is zero or unreadable, string 79 is shown.
    if (markValue != 0) {
      value = local_String(80);
    } else if (use.read && val_GetInt(use.type, &use.value) != 0) {
      value = path;
    } else {
      value = local_String(79);
    }
  } else {
    value = markValue == 0 ? local_String(79) : std::u16string(path);
  }
  const bool differs = local_Differs(mark.type, mark.value, standard);
  *changed = differs;
  *text = (differs ? kMark : u"") + label + kSeparator + value;
  return SUM_LEAF_SHOW;
}

int local_NumberListValue(SummaryWork* work, const SummaryTreeRow* row, const LeafValue& v, std::u16string* text,
                          BOOL* changed) {
  DefaultValue standard(work->session, row->id);
  std::u16string label;
  if (!local_ItemText(work->session, row->id, false, &label)) return SUM_LEAF_NONE;
  if (row->textId > 0) label = local_String(static_cast<UINT>(row->textId));
  WCHAR list[kNumberListChars] = {};
  // The list shown is built from the devmode's NumberListIds settings. The value in v only decides
  // the mark.
  nl_FormatFromSettings(list, sizeof list, work->window, work->devmode, NumberListIds, NL_COUNT);
  const bool differs = local_Differs(v.type, v.value, standard);
  *changed = differs;
  *text = (differs ? kMark : u"") + label + kSeparator + list;
  return SUM_LEAF_SHOW;
}

// The stored password, every character shown as "*".
int local_PasswordValue(SummaryWork* work, const SummaryTreeRow* row, const LeafValue& v, std::u16string* text,
                        BOOL* changed) {
  std::u16string password;
  // With this feature the password is taken from item 5159 in coded form and decoded; otherwise
  // the row's own value is already the text. If reading or decoding fails the password stays empty
  // and the line shows a label without stars.
  if (ui_HasFeature(work->state, kPasswordFeature)) {
    const LeafValue coded = local_Read(work, 5159);
    WCHAR* plain = nullptr;
    if (coded.read && coded.value.text && coded.value.text[0] &&
        cmn_EncodeDecodeString64(0, coded.value.text, &plain) && plain) {
      password = plain;
    }
    // Freed outside the test above, so that a buffer handed back by a failed decode is released
    // too.
    if (plain) GlobalFree(plain);
  } else if (v.value.text) {
    password = v.value.text;
  }
  std::u16string masked(password.size(), u'*');
  DdmValue shown{};
  // shown borrows the buffer of masked, which must stay alive until sum_FormatItemValue has
  // returned.
  shown.text = masked.c_str();
  return sum_FormatItemValue(work, row, row->id, CMN_TYPE_WSTR, &shown, text, changed) ? SUM_LEAF_SHOW
                                                                                       : SUM_LEAF_NONE;
}

void local_AddMarginLine(SummaryWork* work, HTREEITEM parent, DDMID id, LONG value, BOOL* marked) {
  std::u16string label;
  if (!local_ItemText(work->session, id, false, &label)) return;
  DefaultValue standard(work->session, id);
  // The comparison uses the stored value; conversion to the sheet's unit happens only for display,
  // so rounding there cannot set or clear a mark.
  const bool differs = !standard.read || standard.value.i32 != value;
  if (differs) *marked = TRUE;
  sum_InsertLine(work->tree, parent, (differs ? kMark : u"") + label + kSeparator + local_Length(work, id, value));
}

}  // namespace

// sum_FormatItemValue: see the header.
BOOL sum_FormatItemValue(SummaryWork* work, const SummaryTreeRow* row, DDMID id, WORD type, const DdmValue* value,
                         std::u16string* text, BOOL* changed) {
  if (!work || !row || !value || !text) return FALSE;
  DefaultValue standard(work->session, id);
  std::u16string itemText;
  WORD kind = 0;
  WORD count = 0;
  if (!local_ItemText(work->session, id, false, &itemText, &kind, &count)) return FALSE;
  // A row's own label takes the place of the item's text, as with item 267 and string 5134 in the
  // outline. The item is still looked up first, because its kind and option count choose the form
  // below and a hidden item must stay hidden.
  const std::u16string label = row->textId > 0 ? local_String(static_cast<UINT>(row->textId)) : itemText;
  std::u16string shown;
  // The settings database gives each item its value type: texts show
  // themselves, whole numbers of types 4, 5 and 10 and the lengths their
  // number, a one-option item its option, any other its equal option.
  if (kind == CMN_TYPE_WSTR) {
    shown = value->text ? value->text : u"";
  } else if (id == 306 || id == 359) {
    shown = local_Number(val_GetInt(type, value), 0);
  } else if (id == 385) {
    WCHAR* out = nullptr;
    ui_FormatDecimal(&out, 1, TRUE, UI_NUM_DECIMALS, val_GetInt(type, value));
    shown = local_Take(out);
  } else if (local_IsLength(id) || kind == CMN_TYPE_INT || kind == CMN_TYPE_DWORD || kind == CMN_TYPE_LONG) {
    LONG converted = 0;
    // The value is converted to a whole number first; for a length, local_Length may then turn it
    // into inches and set the decimals.
    ui_ConvertScaledValue(2, id, type, value, &converted);
    shown = local_IsLength(id) ? local_Length(work, id, converted) : local_Number(converted, 0);
  } else if (kind == CMN_TYPE_LOGFONT || kind == CMN_TYPE_INVALID || kind == 0) {
    // Fonts and items without a usable kind have no general text form, so the row is dropped
    // rather than shown empty.
    return FALSE;
  } else {
    shown = local_OptionText(work->session, id, count, type, *value, count == 1);
  }
  const bool differs = local_Differs(type, *value, standard);
  if (changed) *changed = differs;
  *text = (differs ? kMark : u"") + label + kSeparator + shown;
  return TRUE;
}

// sum_FormatLeaf: see the header.
int sum_FormatLeaf(SummaryWork* work, HTREEITEM parent, const SummaryTreeRow* row, std::u16string* text,
                   BOOL* changed) {
  if (!work || !row || !text || !changed) return SUM_LEAF_NONE;
  *changed = FALSE;
  const DDMID id = row->id;
  // Not const, because item 11 may have its value replaced before it is formatted.
  LeafValue v = local_Read(work, id);
  if (!v.read) return SUM_LEAF_NONE;
  switch (id) {
    case 8:
    case 262:
      return local_PaperValue(work, row, v, text, changed);
    case 11: {
      const LeafValue use = local_Read(work, 1324);
      // When 1324 reads as 0, the line shows the default of item 11 in place of the stored value.
      // An unreadable 1324 leaves the stored value in use.
      if (use.read && val_GetInt(use.type, &use.value) == 0) {
        DefaultValue standard(work->session, id);
        if (standard.read) memcpy(&v.value, &standard.value, sizeof v.value);
      }
      break;
    }
    case 23:
      if (dm_IsOsClassOld(nullptr) != 1) return SUM_LEAF_SKIP;
      break;
    case 301:
      return local_ColourValue(work, parent, v, text, changed);
    case 303: {
      const LeafValue other = local_Read(work, 1288);
      // Item 303 appears only while 1288 can be read and is 0.
      if (!other.read || val_GetInt(other.type, &other.value) != 0) return SUM_LEAF_SKIP;
      break;
    }
    case 305:
    case 358:
      return local_FontValue(work, row, v, text, changed);
    case 1832:
    case 1833:
      return local_ProfileValue(work, row, v, text, changed);
    case 1834:
      return local_NumberListValue(work, row, v, text, changed);
    case 5130:
      return local_PasswordValue(work, row, v, text, changed);
    default:
      break;
  }
  return sum_FormatItemValue(work, row, id, v.type, &v.value, text, changed) ? SUM_LEAF_SHOW : SUM_LEAF_NONE;
}

// sum_AddMarginBranch: see the header. Papers without a stored margin show
// the built-in margins of the favourite's orientation.
BOOL sum_AddMarginBranch(SummaryWork* work, HTREEITEM parent, BOOL* marked) {
  if (marked) *marked = FALSE;
  if (!work) return FALSE;
  const LeafValue own = local_Read(work, 387);
  if (!own.read) return FALSE;
  {
    DefaultValue standard(work->session, 387);
    // With 387 at its default there is nothing to list. This still returns TRUE, with no line
    // inserted and marked left FALSE.
    if (!local_Differs(own.type, own.value, standard)) return TRUE;
  }
  const std::u16string heading = local_String(5133);
  HTREEITEM branch = sum_InsertLine(work->tree, parent, heading);
  if (!branch) return FALSE;
  const LeafValue orientation = local_Read(work, 7);
  // The orientation picks both the built-in margins and the stored ones looked up below; 1 is used
  // when item 7 cannot be read.
  const int kind = orientation.read ? static_cast<int>(val_GetInt(orientation.type, &orientation.value)) : 1;
  MarginRect standard{};
  mrg_GetDefaultMarginAs(&standard, kind);
  HKEY key = nullptr;
  // A missing key is no error: with key null, each paper falls back to the built-in margins.
  if (!usr_OpenFavoriteMarginKey(work->state->printer, work->session, static_cast<int>(work->number), &key))
    key = nullptr;
  std::u16string paperLabel;
  WORD kind8 = 0;
  WORD count = 0;
  BOOL any = FALSE;
  if (local_ItemText(work->session, 8, false, &paperLabel, &kind8, &count)) {
    for (DWORD n = 1; n <= count; ++n) {
      DddOptionValueRecord* option = nullptr;
      SHORT status = 0;
      if (!ddm_GetOption(work->session, 8, n, &option, &status)) continue;
      const void* data = nullptr;
      const WCHAR* optionText = nullptr;
      WORD type = 0;
      ddm_GetOptionParts(option, &data, &optionText, &type, nullptr);
      DdmValue code{};
      if (data && type != CMN_TYPE_WSTR)
        memcpy(&code, data, option->value.size < sizeof code ? option->value.size : sizeof code);
      const WORD paper = static_cast<WORD>(val_GetInt(type, &code));
      // Code and text are both copied out by this point, so the option record can be freed before
      // the custom paper lookup.
      std::u16string line = local_CutAtLastReturn(optionText);
      ddm_FreeRecord(&option);
      if (cmn_IsCustomPaperCode(paper)) local_CustomPaperText(work, type, code, &line);
      // Stored margins are found under the paper's code written as a number, not under its name.
      const std::u16string name = local_Number(paper, 0);
      MarginRect margins = standard;
      // A failed query may have changed margins, so the built-in values are put back.
      if (!key || !usr_QueryMarginValue(key, name.c_str(), kind, &margins)) margins = standard;
      HTREEITEM item = sum_InsertLine(work->tree, branch, line);
      if (!item) continue;
      BOOL paperMarked = FALSE;
      // The four fields go in as m4, m3, m1, m2 to match items 1825 to 1828; the order here is the
      // order of the lines on screen.
      local_AddMarginLine(work, item, 1825, margins.m4, &paperMarked);
      local_AddMarginLine(work, item, 1826, margins.m3, &paperMarked);
      local_AddMarginLine(work, item, 1827, margins.m1, &paperMarked);
      local_AddMarginLine(work, item, 1828, margins.m2, &paperMarked);
      // An item can only be expanded once it has children, so this follows the four lines. Papers
      // without a changed margin stay collapsed, and the branch itself opens only if one of its
      // papers did.
      if (paperMarked) {
        SendMessageW(work->tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
        any = TRUE;
      }
    }
  }
  if (key) RegCloseKey(key);
  if (any) {
    SendMessageW(work->tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(branch));
    if (marked) *marked = TRUE;
  }
  return TRUE;
}
