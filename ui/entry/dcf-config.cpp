// Reading a printer's configuration into setting values: its installed
// options by the driver data's installed-option records, its trays matched
// to the driver's trays, papers and media, its network address and its
// community. Any failure frees what was read and answers 0, so the page
// keeps its settings.
#include <cstring>

#include "../../devconfig/adc_api.h"  // devconfig's interface
#include "common/bytes.h"
#include "common/ddd.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/stp.h"
#include "common/text.h"
#include "common/ui-state.h"
#include "common/units.h"
#include "common/values.h"
#include "dcf.h"
#include "ui-utils.h"

namespace {

// These five numbers are the record types handed to ddd_BorrowNthRecord, and each type fixes the
// record class its result is cast to, so a number and its cast must change together.
constexpr int kTrayType = 5;
constexpr int kPaperType = 10;
constexpr int kMediaType = 19;
constexpr int kInstalledType = 22;
constexpr int kTrayCondType = 23;
// An installed-option record whose word2 has this value goes to the first list, which the tray
// conditions are evaluated against; records with another word2 go to the second list.
constexpr WORD kTargetFirstList = 3;
// The flags are tested one by one: an indexed record passes its word3 as the device index, others
// pass 0. For lookup records the packed flag is tested before the exact one, so it wins when both
// are set.
constexpr WORD kFlagIndexed = 0x1;
constexpr WORD kFlagNoText = 0x8;
constexpr WORD kFlagPacked = 0x40;
constexpr WORD kFlagExact = 0x80;
constexpr BYTE kKindLookup = 129;
// The slots of a device tray in the result: paper, shorter side, longer side, direction, media and
// user media name. A consumer can rely on every device tray taking this many entries.
constexpr int kValuesPerTray = 6;
constexpr DWORD kDirectionBit = 0x80000000u;  // of feature word 0 (table 26)
// Device sizes are in thousandths of a millimetre, so this allows 1 mm of difference on each side.
constexpr LONG kSizeTolerance = 1000;

// A number of a typed value of the driver data; false for a type without one.
bool local_Number(BYTE type, const void* data, WORD size, long long* out) {
  // The size is checked before any byte is loaded, so a short value gives false instead of a read
  // past its end. The type also decides the sign: the bytes FF FF give -1 as a SHORT but 65535 as
  // a WORD, and the wider result holds both.
  if (!data) return false;
  const BYTE* p = static_cast<const BYTE*>(data);
  switch (type) {
    case CMN_TYPE_FLAGS:
    case CMN_TYPE_DWORD:
      if (size < 4) return false;
      *out = cmn_LoadLE32(p);
      return true;
    case CMN_TYPE_INT:
    case CMN_TYPE_LONG:
      if (size < 4) return false;
      *out = static_cast<LONG>(cmn_LoadLE32(p));
      return true;
    case CMN_TYPE_SHORT:
      if (size < 2) return false;
      *out = static_cast<SHORT>(cmn_LoadLE16(p));
      return true;
    case CMN_TYPE_WORD:
      if (size < 2) return false;
      *out = cmn_LoadLE16(p);
      return true;
    case CMN_TYPE_BYTE:
      if (size < 1) return false;
      *out = p[0];
      return true;
    default: return false;
  }
}

// A setting value holding a number of the type.
SettingValue local_NumberValue(DDMID id, WORD type, DWORD size, long long number) {
  SettingValue value{};
  value.id = id;
  value.type = type;
  value.size = size;
  // The number is cut to 32 bits here, and val_Copy takes it from this holder by type. The size is
  // stored as the caller gave it and is not checked against the type.
  const LONG holder = static_cast<LONG>(number);
  val_Copy(type, &value.value, &holder);
  return value;
}

// A setting value holding a copy of text (byte size with the terminator);
// id 0 without memory.
SettingValue local_TextValue(DDMID id, const WCHAR* text) {
  SettingValue value{};
  // The value owns this copy, which is later released through dcf_FreeValueTexts, local_FreeArray
  // or the caller. For "abc" the size becomes (3 + 1) * 2 = 8 bytes.
  WCHAR* copy = ddd_CopyText(text);
  if (!copy) return value;
  value.id = id;
  value.type = CMN_TYPE_WSTR;
  value.size = static_cast<DWORD>((plat_wcslen(copy) + 1) * sizeof(WCHAR));
  value.value.text = copy;
  return value;
}

// A text that is missing and one that is empty both come back as "", which dcf_BuildOpenArgs
// treats as a missing part.
std::string local_DriverText(DdmSession* session, int kind) {
  WCHAR* text = nullptr;
  if (ddd_GetTextByKind(&session->main, kind, &text) != DDD_OK || !text) return {};
  std::string out = dcf_ToAnsi(text);
  ddd_FreeMemory(text);
  return out;
}

// The index i counts from 1, as the callers' loops do. An empty name counts as a failure, so no
// device value is asked for without a key.
bool local_Attribute(const DddRecord* record, DWORD i, std::string* out) {
  const WCHAR* name = nullptr;
  if (ddd_GetOptionAttrName(record, i, &name) != DDD_OK || !name) return false;
  *out = dcf_ToAnsi(name);
  return !out->empty();
}

// The setting value of a lookup record: the pairs {device value, setting
// value} of its value list; packed: the first pair whose device value
// exceeds the reading (else the last), otherwise the pair equal to it.
bool local_LookupValue(const DddRecord* record, long long reading, bool packed, const DddValue** chosen) {
  DWORD count = 0;
  if (ddd_GetValueListCount(record, &count) != DDD_OK || count < 2) return false;
  const auto& values = static_cast<const DddInstalledRecord*>(record)->values;
  // Testing pair + 1 keeps a lone value at the end of an odd list from being taken as a pair. A
  // pair whose device value is no number is skipped and does not end the search.
  for (DWORD pair = 0; pair + 1 < count; pair += 2) {
    long long device = 0;
    if (!local_Number(values[pair].type, values[pair].data, values[pair].size, &device)) continue;
    // With the pairs {10, 1}, {20, 2}, {30, 3}, a packed reading of 20 passes 10 and 20 and stops
    // at 30, giving 3, while an exact reading of 20 gives 2. The packed search depends on the
    // device values rising through the list.
    if (packed ? device > reading : device == reading) {
      *chosen = &values[pair + 1];
      return true;
    }
  }
  // An exact reading without an equal pair has no setting. A packed one beyond the last limit
  // takes the last pair's setting; for a count of 7 the index is 6 - 1 = 5, which leaves out the
  // unpaired value.
  if (!packed) return false;
  *chosen = &values[(count & ~1u) - 1];
  return true;
}

// One installed-option record's value; false when the printer has none
// that reads (the entry is left out).
bool local_InstalledValue(const DddInstalledRecord* record, const HANDLE* printer, AdcDevice* device,
                          SettingValue* out) {
  const DDMID id = static_cast<DDMID>(record->word1);
  const WORD type = record->valueType;
  const DWORD size = static_cast<DWORD>(record->valueSize);
  const WORD flags = static_cast<WORD>(record->flags);
  const WORD index = (flags & kFlagIndexed) ? static_cast<WORD>(record->word3) : 0;
  const BYTE kind = record->optionByte;
  const size_t names = record->attrNames.size();
  // These kinds take the device's reading itself as the setting, under exactly one attribute name.
  // The lookup kind below translates its reading through the record's value list instead.
  if (kind == DCF_KIND_BOOL || kind == DCF_KIND_INT || kind == DCF_KIND_UINT || kind == DCF_KIND_TEXT) {
    std::string name;
    if (names != 1 || !local_Attribute(record, 1, &name)) return false;
    if (kind == DCF_KIND_TEXT) {
      WCHAR text[DCF_TEXT_CHARS] = {};
      if (!dcf_GetDeviceValue(kind, printer, device, name.c_str(), index, text)) return false;
      *out = local_TextValue(id, text);
      if (out->id == 0) return false;
      // The text must still be readable for the entry to exist, but only its id, type and size are
      // kept. The freeing functions therefore have to accept a text value with a null pointer.
      if (flags & kFlagNoText) {
        cmn_SafeGlobalFree(const_cast<WCHAR*>(out->value.text));
        out->value.text = nullptr;
      }
      return true;
    }
    // The kind chooses the member that dcf_GetDeviceValue fills, and the same kind must choose the
    // member read back below.
    union {
      WORD boolean;
      LONG integer;
      ULONG unsignedInteger;
    } number{};
    if (!dcf_GetDeviceValue(kind, printer, device, name.c_str(), index, &number)) return false;
    const long long reading =
        kind == DCF_KIND_BOOL ? number.boolean : kind == DCF_KIND_INT ? number.integer : number.unsignedInteger;
    *out = local_NumberValue(id, type, size, reading);
    return true;
  }
  if (kind != kKindLookup) return false;
  const DddValue* chosen = nullptr;
  long long setting = 0;
  if (flags & kFlagPacked) {
    if (names != 3) return false;
    // With a printer handle the setting is 1 without any reading; the three attributes are asked
    // for only through devconfig.
    if (printer) {
      *out = local_NumberValue(id, type, size, 1);
      return true;
    }
    long long reading = 0;
    for (DWORD i = 1; i <= 3; ++i) {
      std::string name;
      LONG part = 0;
      if (!local_Attribute(record, i, &name) || !dcf_GetDeviceValue(DCF_KIND_INT, printer, device, name.c_str(), index, &part))
        return false;
      // The three parts become one number with the first part weighing most: 1, 2, 3 give 1 *
      // 65536 + 2 * 256 + 3 = 66051. Numeric order matches the order of the parts only while the
      // second and third stay within 0 to 255, and the device values of the list must be packed
      // the same way.
      reading = reading * 256 + part;
    }
    if (!local_LookupValue(record, reading, true, &chosen)) return false;
  } else if (flags & kFlagExact) {
    std::string name;
    LONG reading = 0;
    if (names != 1 || !local_Attribute(record, 1, &name) ||
        !dcf_GetDeviceValue(DCF_KIND_INT, printer, device, name.c_str(), index, &reading) ||
        !local_LookupValue(record, reading, false, &chosen))
      return false;
  } else {
    return false;
  }
  if (!local_Number(chosen->type, chosen->data, chosen->size, &setting)) return false;
  *out = local_NumberValue(id, type, size, setting);
  return true;
}

// The option value of id in options; false when there is none.
const SettingValue* local_Option(const std::vector<SettingValue>& options, DDMID id) {
  // Id 0 marks an entry without a value, so a condition on id 0 must not find one. With duplicate
  // ids the first entry wins.
  for (const SettingValue& value : options)
    if (value.id == id && id != 0) return &value;
  return nullptr;
}

// One condition: 1 holds, 0 not, -1 cannot be compared.
int local_Condition(const DddCondition& condition, const std::vector<SettingValue>& options) {
  const DddAttribute& attr = condition.attr;
  int op = attr.op;
  // These operators are all compared as equality here. Operator 9 and numbers outside the range
  // cannot be compared, which makes dcf_EvalConditions give up with -1.
  if (op == 7 || op == 8 || op == 10 || op == 11 || op == 12) op = 1;
  if (op < 1 || op > 6) return -1;
  const SettingValue* option = local_Option(options, static_cast<DDMID>(attr.ddmid));
  // An option the printer did not report is different from a false condition: the -1 ends the
  // evaluation of the whole list.
  if (!option) return -1;
  const BYTE type = attr.value.type;
  if (type == CMN_TYPE_WSTR) {
    if (op > 2 || option->type != CMN_TYPE_WSTR || !option->value.text || !attr.value.data) return -1;
    const bool equal = plat_wcscmp(option->value.text, static_cast<const WCHAR*>(attr.value.data)) == 0;
    // Operator 1 asks for equality and 2 for its opposite. Two different texts under operator 2
    // compare false with false, so the condition holds.
    return (op == 1) == equal ? 1 : 0;
  }
  // Flags and texts have no order, so only the equality operators are accepted for them.
  if (type == CMN_TYPE_FLAGS && op > 2) return -1;
  long long wanted = 0;
  if (type == CMN_TYPE_FLAGS || type == CMN_TYPE_SHORT || type == CMN_TYPE_WORD || type == CMN_TYPE_INT ||
      type == CMN_TYPE_LONG || type == CMN_TYPE_DWORD || type == CMN_TYPE_BYTE) {
    if (!local_Number(type, attr.value.data, attr.value.size, &wanted)) return -1;
  } else {
    return -1;
  }
  if (option->type == CMN_TYPE_WSTR || option->type == CMN_TYPE_LOGFONT) return -1;
  long long have = 0;
  switch (type) {
    // Flags are compared by truth, so an option of 4 equals a wanted 1. The other cases narrow the
    // option to the condition's own type first, so that a stored 65535 meets a wanted SHORT of -1.
    case CMN_TYPE_FLAGS: have = val_GetUInt(option->type, &option->value) != 0; wanted = wanted != 0; break;
    case CMN_TYPE_SHORT: have = static_cast<SHORT>(val_GetInt(option->type, &option->value)); break;
    case CMN_TYPE_WORD: have = static_cast<WORD>(val_GetUInt(option->type, &option->value)); break;
    case CMN_TYPE_INT:
    case CMN_TYPE_LONG: have = val_GetInt(option->type, &option->value); break;
    case CMN_TYPE_DWORD: have = val_GetUInt(option->type, &option->value); break;
    default: have = static_cast<BYTE>(val_GetUInt(option->type, &option->value)); break;
  }
  switch (op) {
    case 1: return have == wanted;
    case 2: return have != wanted;
    case 3: return have > wanted;
    case 4: return have >= wanted;
    case 5: return have < wanted;
    default: return have <= wanted;
  }
}

// A driver tray joined with its number, which is what dcf_ReadTrayValues compares with the index
// the device reports. A tray whose number stays -1 can match only a device index of -1.
struct DriverTray {
  WORD key;
  DddSizePair customMin, customMax;
  std::vector<WORD> papers;
  LONG number;  // from the tray conditions, -1 none
};

// The tray number of a tray key: the first tray-condition record whose
// conditions hold and that maps the key (triple: key, number).
LONG local_TrayNumber(DdmSession* session, WORD key, const std::vector<SettingValue>& options) {
  // Records are tried in order, and the first one that both maps the key and has holding
  // conditions decides. Any status other than DDD_OK ends the search with -1, so a read error
  // looks the same as a key without a number.
  for (DWORD n = 1;; ++n) {
    DddRecord* record = nullptr;
    if (ddd_BorrowNthRecord(DDD_PARSE_FULL, &session->main, &session->linked, kTrayCondType, n, &record) != DDD_OK ||
        !record)
      return -1;
    const auto* cond = static_cast<const DddTrayCondRecord*>(record);
    const DddTripleElement* mapping = nullptr;
    // Only the first triple with the key counts within a record; if that record's conditions do
    // not hold, the search goes on with the next record.
    for (const DddTripleElement& triple : cond->triples)
      if (static_cast<WORD>(triple.a) == key) {
        mapping = &triple;
        break;
      }
    // Both 0 and -1 pass on to the next record. An empty condition list evaluates to 0, so a
    // record without conditions is never chosen.
    if (mapping && dcf_EvalConditions(cond->conditions, options) > 0) return mapping->b;
  }
}

// Fills three tables by walking record numbers from 1 until the reader answers that there is none.
// On false the tables may be partly filled. The options must already be read, since each tray's
// number is settled here through its conditions.
bool local_DriverTables(DdmSession* session, const std::vector<SettingValue>& options, std::vector<DriverTray>* trays,
                        std::vector<DcfPaperSize>* papers, std::vector<DcfMedia>* media) {
  for (DWORD n = 1;; ++n) {
    DddRecord* record = nullptr;
    const int status = ddd_BorrowNthRecord(DDD_PARSE_FULL, &session->main, &session->linked, kPaperType, n, &record);
    if (status == DDD_ERR_NOT_FOUND) break;
    if (status != DDD_OK || !record) return false;
    const auto* paper = static_cast<const DddPaperRecord*>(record);
    // A custom-size paper has a maximum size; only standard sizes match exactly.
    if (paper->maxSize.first != 0 || paper->maxSize.second != 0) continue;
    papers->push_back({paper->key, static_cast<WORD>(paper->size.first), static_cast<WORD>(paper->size.second)});
  }
  for (DWORD n = 1;; ++n) {
    DddRecord* record = nullptr;
    const int status = ddd_BorrowNthRecord(DDD_PARSE_FULL, &session->main, &session->linked, kMediaType, n, &record);
    // A version status also ends this loop normally, unlike in the paper and tray loops. The media
    // list then stays empty and every tray gets DCF_MEDIA_NONE.
    if (status == DDD_ERR_NOT_FOUND || status == DDD_ERR_VERSION) break;
    if (status != DDD_OK || !record) return false;
    const auto* entry = static_cast<const DddMediaRecord*>(record);
    media->push_back({entry->key, entry->text.text});
  }
  for (DWORD n = 1;; ++n) {
    DddRecord* record = nullptr;
    const int status = ddd_BorrowNthRecord(DDD_PARSE_FULL, &session->main, &session->linked, kTrayType, n, &record);
    if (status == DDD_ERR_NOT_FOUND) break;
    if (status != DDD_OK || !record) return false;
    const auto* tray = static_cast<const DddTrayRecord*>(record);
    trays->push_back({tray->key, tray->minSize, tray->maxSize, tray->papers,
                      local_TrayNumber(session, tray->key, options)});
  }
  return true;
}

// Gives 1 or 2. Direction 1 is settled by the sizes: a feed side of 297000 and a cross side of
// 210000 give 2 with feedFirst and 1 without, and equal sides give 2 in both cases. Otherwise 2 is
// answered for direction 3 with feedFirst or direction 2 without it, and 1 for all other
// directions.
WORD local_Direction(const DcfTrayInfo& tray, bool feedFirst) {
  const LONG bit = feedFirst ? 1 : 0;
  if (tray.direction == 1) return static_cast<WORD>(1 + (feedFirst ? tray.feedSize >= tray.crossSize : tray.crossSize >= tray.feedSize));
  return tray.direction == 2 + bit ? 2 : 1;
}

// The copy is shallow: the text pointers are shared with the list until one side gives them up.
// Null is the right answer for an empty list, so a caller must look at the list to tell that from
// a failed allocation.
SettingValue* local_Array(const std::vector<SettingValue>& values, WORD* count) {
  *count = static_cast<WORD>(values.size());
  if (values.empty()) return nullptr;
  auto* out = static_cast<SettingValue*>(GlobalAlloc(GPTR, values.size() * sizeof(SettingValue)));
  if (out) memcpy(out, values.data(), values.size() * sizeof(SettingValue));
  return out;
}

// Shares the text pointer with the original value, as local_Array does, so only one of the two may
// free it.
SettingValue* local_Single(const SettingValue& value) {
  auto* out = static_cast<SettingValue*>(GlobalAlloc(GPTR, sizeof(SettingValue)));
  if (out) *out = value;
  return out;
}

// Frees the texts before the array that holds their pointers. Unused tray slots and values kept
// without text have a null pointer and are passed over.
void local_FreeArray(SettingValue* values, WORD count) {
  if (!values) return;
  for (WORD i = 0; i < count; ++i)
    if (values[i].type == CMN_TYPE_WSTR && values[i].value.text)
      cmn_SafeGlobalFree(const_cast<WCHAR*>(values[i].value.text));
  GlobalFree(values);
}

// A text of the device as a setting value (id 0 when it cannot be read).
SettingValue local_DeviceTextValue(AdcDevice* device, const char* key, DDMID id) {
  WCHAR text[DCF_TEXT_CHARS] = {};
  // The null printer sends the reading through devconfig, so the device must be open.
  if (!dcf_GetDeviceValue(DCF_KIND_TEXT, nullptr, device, key, 0, text)) return SettingValue{};
  return local_TextValue(id, text);
}

}  // namespace

// dcf_ToAnsi: the text in the ANSI code page ("" for null).
std::string dcf_ToAnsi(const WCHAR* text) {
  if (!text) return {};
  // The length -1 makes the count include the terminator, which the resize below drops again: "ab"
  // needs 3 bytes and leaves a string of 2.
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), bytes, nullptr, nullptr);
  out.resize(static_cast<size_t>(bytes) - 1);
  return out;
}

// For lists that still own their texts. Once local_Array's copies have been handed to the caller
// it must not run on the same list, or the result would point to freed texts.
void dcf_FreeValueTexts(std::vector<SettingValue>* values) {
  for (SettingValue& value : *values)
    if (value.type == CMN_TYPE_WSTR && value.value.text) {
      cmn_SafeGlobalFree(const_cast<WCHAR*>(value.value.text));
      value.value.text = nullptr;
    }
  values->clear();
}

// dcf_EvalConditions: conditions over the option values (see the header).
// Link 2 joins a condition to the next as alternatives; links 3 and 4 end
// a group; the first false condition outside a chain fails its group.
int dcf_EvalConditions(const std::vector<DddCondition>& conditions, const std::vector<SettingValue>& options) {
  int satisfied = 0;
  bool failed = false;
  bool chainHolds = false;
  int last = 0;
  for (const DddCondition& condition : conditions) {
    const bool endsGroup = condition.link == 3 || condition.link == 4;
    // After a failure the rest of the group is not evaluated, so a condition there that cannot be
    // compared does not cause -1.
    if (!failed) {
      const int holds = local_Condition(condition, options);
      if (holds < 0) return -1;
      // A linked condition only notes whether it held; the next one without link 2 settles the
      // chain and counts once. For A (link 2) true, B false and C true, B is carried by A and
      // raises the count to 1, and C makes it 2.
      if (condition.link == 2) {
        chainHolds = chainHolds || holds;
      } else {
        if (holds || chainHolds) ++satisfied;
        else failed = true;
        chainHolds = false;
      }
    }
    // The answer is rewritten at each condition, so it is the count of the group the last
    // condition belongs to, or 0 if that group failed. An empty list answers 0.
    last = failed ? 0 : satisfied;
    if (endsGroup) {
      satisfied = 0;
      failed = false;
      chainHolds = false;
    }
  }
  return last;
}

// dcf_MatchTrayPaper: an exact standard paper of the tray, else the first
// caller's paper within the tolerance, else custom size or none.
WORD dcf_MatchTrayPaper(LONG feedSize, LONG crossSize, const std::vector<WORD>& trayPapers,
                        const std::vector<DcfPaperSize>& driverPapers, WORD paperCount, const DcfPaperSize* papers,
                        DddSizePair customMin, DddSizePair customMax) {
  // The sides are sorted first, so it does not matter which way round the paper lies. Device sizes
  // are a hundred times finer than the paper tables' 0.1 mm, hence the factors of 100 below.
  if (feedSize < 0 || crossSize < 0) return DCF_PAPER_NONE;
  const long long small = feedSize < crossSize ? feedSize : crossSize;
  const long long large = feedSize < crossSize ? crossSize : feedSize;
  for (const DcfPaperSize& paper : driverPapers) {
    if (paper.width * 100LL != small || paper.length * 100LL != large) continue;
    // An exact size alone is not enough: the code must also be in the tray's own list. Otherwise
    // the search goes on, as another paper may have the same size.
    for (WORD code : trayPapers)
      if (code == paper.code) return paper.code;
  }
  for (WORD i = 0; papers && i < paperCount; ++i) {
    const long long w = papers[i].width * 100LL, l = papers[i].length * 100LL;
    const long long a = w < l ? w : l, b = w < l ? l : w;
    // For a paper of 2100 x 2970, a reading of 210500 x 297000 is 500 off on one side and matches;
    // 211001 would be 1001 off and would not. The first paper within the tolerance wins, even if a
    // later one is closer.
    if (a - small <= kSizeTolerance && small - a <= kSizeTolerance && b - large <= kSizeTolerance &&
        large - b <= kSizeTolerance)
      return papers[i].code;
  }
  // Despite the names these are in 0.1 mm, the unit of the custom limits. The first limit of each
  // pair bounds the shorter side and the second the longer one, with both ends included.
  const long long smallMm = small / 100, largeMm = large / 100;
  if (smallMm >= customMin.first && smallMm <= customMax.first && largeMm >= customMin.second &&
      largeMm <= customMax.second)
    return DCF_PAPER_CUSTOM;
  return DCF_PAPER_NONE;
}

// dcf_MatchTrayMedia: the driver media of the device's media name. A user
// media (13-17) is also met by its name followed by the user's name in
// parentheses, which goes to *userName.
WORD dcf_MatchTrayMedia(const WCHAR* deviceName, const std::vector<DcfMedia>& media, std::u16string* userName) {
  // Cleared first so that a name from an earlier call cannot remain when this one finds none.
  userName->clear();
  if (!deviceName) return DCF_MEDIA_NONE;
  const std::u16string_view device(deviceName);
  for (const DcfMedia& entry : media) {
    if (device == entry.name) return entry.code;
    if (entry.code < 13 || entry.code > 17 || entry.name.empty()) continue;
    // With an entry "User 1", the device name "User 1(Blue)" leaves "(Blue)" and gives the user
    // name "Blue". A rest without both parentheses moves on to the next entry, and "()" still
    // gives the code, with an empty name.
    if (!device.starts_with(entry.name)) continue;
    const std::u16string_view rest = device.substr(entry.name.size());
    if (rest.size() < 2 || rest.front() != u'(' || rest.back() != u')') continue;
    *userName = std::u16string(rest.substr(1, rest.size() - 2));
    return entry.code;
  }
  return DCF_MEDIA_NONE;
}

BOOL dcf_BuildOpenArgs(DdmSession* session, const WCHAR* portName, const WCHAR* modelName, DcfOpenArgs* args) {
  if (!session || !portName || !modelName || !args) return FALSE;
  WCHAR directory[MAX_PATH + 1] = {};
  if (!mod_GetDirectory(directory, sizeof directory)) return FALSE;
  const std::string devconfig = local_DriverText(session, 6);
  args->portName = dcf_ToAnsi(portName);
  args->modelName = dcf_ToAnsi(modelName);
  // The directory and the library name are joined as they are, so the separator has to come with
  // one of them.
  args->devconfigPath = dcf_ToAnsi(directory) + devconfig;
  args->portLibrary = local_DriverText(session, 7);
  args->devquery = local_DriverText(session, 8);
  WCHAR* filter = nullptr;
  // The filter is optional: when it cannot be read, deviceFilter is left untouched and the call
  // can still succeed.
  if (ddd_ReadTableString(&session->main, 37, 0, &filter) == DDD_OK && filter) {
    args->deviceFilter = dcf_ToAnsi(filter);
    ddd_FreeMemory(filter);
  }
  // The library name is tested by itself, because the joined path would hold the directory even
  // without it.
  return !devconfig.empty() && !args->portLibrary.empty() && !args->devquery.empty() && !args->portName.empty();
}

// dcf_OpenSession: the device, its language, mode, try address and
// community set, and a printer selected; null (the device closed) on failure.
AdcDevice* dcf_OpenSession(HWND page, const DcfOpenArgs* args, WORD mode, const char* tryAddress) {
  // The first path is kept for the whole process, so a session with a different path fails here
  // before any device is opened.
  if (!args || !dcf_SetModulePath(args->devconfigPath.c_str())) return nullptr;
  AdcDevice* device = dcf_CallOpenDevice(args->portLibrary.c_str(), args->devquery.c_str());
  if (!device) return nullptr;
  // Every failure after the open must go through this, since the caller gets null and has no
  // device left to close.
  const auto fail = [&]() -> AdcDevice* {
    dcf_CallCloseDevice(device);
    return nullptr;
  };
  WCHAR language[8] = {};
  HMODULE resources = cmn_GetResourceModule();
  // The language id is kept as text in the resource module, so devconfig's language follows that
  // of the loaded resources.
  if (!resources || LoadStringW(resources, 5146, language, 8) <= 0) return fail();
  const WORD langId = static_cast<WORD>(cmn_WideToInt(language));
  if (dcf_CallSetAttribute(device, ADC_ATTR_LANGID, &langId) != ADC_SUCCESS) return fail();
  if (dcf_CallSetAttribute(device, ADC_ATTR_MODE, &mode) != ADC_SUCCESS) return fail();
  // The result is ignored: an address that is not taken does not stop the session.
  if (mode == DCF_MODE_ADDRESS && tryAddress) dcf_CallSetAttribute(device, ADC_ATTR_EWSTRYADDRESS, tryAddress);
  UiState* state = ui_GetUiState(page);
  if (state && ui_HasFeature(state, CMN_FEATURE_BIT(48))) {
    DriverDevmode* devmode = nullptr;
    PrinterDataBuffer* printerData = nullptr;
    WORD type = 0;
    DWORD size = 0;
    DdmValue value{};
    if (!ui_GetPageSettings(page, &devmode, &printerData) ||
        fmap_GetValue(DCF_COMMUNITY, devmode, printerData, &type, &size, &value) != 0 || type != CMN_TYPE_WSTR)
      return fail();
    const std::string community = dcf_ToAnsi(value.text ? value.text : u"");
    dcf_CallSetAttribute(device, ADC_ATTR_COMMUNITYNAME, community.c_str());
  }
  // The attributes are set before the selection, which runs with them. On success the caller owns
  // the open device and ends it with dcf_CallCloseDevice.
  if (dcf_CallSelectDevice(device, page, args->portName.c_str(), args->modelName.c_str(),
                           args->deviceFilter.c_str()) != ADC_SUCCESS)
    return fail();
  return device;
}

BOOL dcf_ReadInstalledOptions(DdmSession* session, const HANDLE* printer, AdcDevice* device,
                              std::vector<SettingValue>* first, std::vector<SettingValue>* second) {
  // Running out of records is the normal end. On any other error the values read so far stay in
  // the lists, and the caller has to free their texts.
  for (DWORD n = 1;; ++n) {
    DddRecord* record = nullptr;
    const int status =
        ddd_BorrowNthRecord(DDD_PARSE_FULL, &session->main, &session->linked, kInstalledType, n, &record);
    if (status == DDD_ERR_NOT_FOUND) return TRUE;
    if (status != DDD_OK || !record) return FALSE;
    const auto* installed = static_cast<const DddInstalledRecord*>(record);
    SettingValue value{};
    // An option that cannot be read is left out without failing the whole read; a tray condition
    // that names it then cannot be compared.
    if (!local_InstalledValue(installed, printer, device, &value)) continue;
    (installed->word2 == kTargetFirstList ? first : second)->push_back(value);
  }
}

BOOL dcf_ReadTrays(const HANDLE* printer, AdcDevice* device, std::vector<DcfTrayInfo>* trays) {
  LONG count = 0;
  if (!dcf_GetDeviceValue(DCF_KIND_INT, printer, device, "NumberOfInputTray", 0, &count) || count < 0) return FALSE;
  // The second limit keeps the tray number within the WORD index the device calls take.
  for (LONG i = 0; i < count && i <= 0xFFFF; ++i) {
    DcfTrayInfo tray{};
    const WORD index = static_cast<WORD>(i);
    if (!dcf_GetDeviceValue(DCF_KIND_INT, printer, device, "InputTrayIndex", index, &tray.index) ||
        !dcf_GetDeviceValue(DCF_KIND_INT, printer, device, "InputTrayMediaDirection", index, &tray.direction) ||
        !dcf_GetDeviceValue(DCF_KIND_INT, printer, device, "InputTrayMediaDimFeedDirChosen", index, &tray.feedSize) ||
        !dcf_GetDeviceValue(DCF_KIND_INT, printer, device, "InputTrayMediaDimXFeedDirChosen", index, &tray.crossSize) ||
        !dcf_GetDeviceValue(DCF_KIND_TEXT, printer, device, "InputTrayMediaType", index, tray.mediaName))
      return FALSE;
    // The language monitor counts in the driver's 0.1 mm.
    if (printer) {
      // Brings both sources to the same unit: a side of 2970 becomes 297000, as devconfig would
      // report it.
      tray.feedSize *= 100;
      tray.crossSize *= 100;
    }
    trays->push_back(tray);
  }
  return TRUE;
}

BOOL dcf_ReadTrayValues(DdmSession* session, const HANDLE* printer, AdcDevice* device,
                        const std::vector<SettingValue>& options, WORD paperCount, const DcfPaperSize* papers,
                        std::vector<SettingValue>* trays) {
  std::vector<DriverTray> driverTrays;
  std::vector<DcfPaperSize> driverPapers;
  std::vector<DcfMedia> media;
  std::vector<DcfTrayInfo> deviceTrays;
  if (!local_DriverTables(session, options, &driverTrays, &driverPapers, &media) ||
      !dcf_ReadTrays(printer, device, &deviceTrays))
    return FALSE;
  DWORD words[2] = {};
  cmn_GetFeatureBits(&session->main, words);
  const bool feedFirst = (words[0] & kDirectionBit) != 0;
  for (const DcfTrayInfo& tray : deviceTrays) {
    // The slots start with id 0 and are added even when no driver tray matches, so that the
    // position of each device tray in the result stays predictable.
    std::vector<SettingValue> six(kValuesPerTray, SettingValue{});
    for (const DriverTray& driver : driverTrays) {
      WORD ids[4] = {};
      WORD lengthId = 0;
      // A driver tray without setting ids is passed over like one with another number, and the
      // search goes on. The first tray that fits both ends it.
      if (driver.number != tray.index || !stp_GetStampPosition(driver.key, ids, &lengthId)) continue;
      const long long small = tray.feedSize < tray.crossSize ? tray.feedSize : tray.crossSize;
      const long long large = tray.feedSize < tray.crossSize ? tray.crossSize : tray.feedSize;
      const WORD paper = dcf_MatchTrayPaper(tray.feedSize, tray.crossSize, driver.papers, driverPapers, paperCount,
                                            papers, driver.customMin, driver.customMax);
      std::u16string userName;
      const WORD mediaCode = dcf_MatchTrayMedia(tray.mediaName, media, &userName);
      // The setting ids come from the driver tray's key, while the values come from the device.
      // The sides are stored sorted and divided back to 0.1 mm, so 297000 x 210000 gives 2100 and
      // 2970.
      six[0] = local_NumberValue(ids[0], CMN_TYPE_WORD, 2, paper);
      six[1] = local_NumberValue(ids[3], CMN_TYPE_WORD, 2, small / 100);
      six[2] = local_NumberValue(lengthId, CMN_TYPE_WORD, 2, large / 100);
      six[3] = local_NumberValue(ids[1], CMN_TYPE_WORD, 2, local_Direction(tray, feedFirst));
      six[4] = local_NumberValue(ids[2], CMN_TYPE_WORD, 2, mediaCode);
      DDMID nameId = 0;
      // Only media 13 to 17 can carry a user's name. Without one the sixth slot keeps id 0, which
      // is not an error.
      if (mediaCode >= 13 && mediaCode <= 17 && !userName.empty() && fld_GetMediaNameId(mediaCode, &nameId)) {
        six[5] = local_TextValue(nameId, userName.c_str());
        if (six[5].id == 0) {
          // Frees the names of the trays already added; the current one has no text, because its
          // copy has just failed.
          dcf_FreeValueTexts(trays);
          return FALSE;
        }
      }
      break;
    }
    // The text pointer moves to the result list with this copy, so the local slots must not free
    // it.
    trays->insert(trays->end(), six.begin(), six.end());
  }
  return TRUE;
}

// dcf_GetAutoConfiguration: see the header. The page window's UiState
// gives the printer; a language-monitor printer is read from its printer
// data, any other through devconfig in mode 1.
BOOL dcf_GetAutoConfiguration(HWND page, DdmSession* session, const WCHAR* portName, const WCHAR* modelName,
                              WORD paperCount, const DcfPaperSize* papers, DeviceConfigResult** out) {
  if (!out) return FALSE;
  *out = nullptr;
  UiState* state = ui_GetUiState(page);
  if (!session || !state) return FALSE;
  HANDLE printerHandle = state->printer;
  // A non-null pointer selects the language monitor for all later reads; the device then stays
  // null.
  const HANDLE* monitor = printerHandle && dcf_UsesLanguageMonitor(printerHandle) ? &printerHandle : nullptr;
  DcfOpenArgs args;
  // The arguments are needed on both routes, so a missing driver text ends the call even for a
  // language-monitor printer, which opens no device.
  if (!dcf_BuildOpenArgs(session, portName, modelName, &args)) return FALSE;
  AdcDevice* device = nullptr;
  SettingValue address{};
  std::vector<SettingValue> first, second, trays;
  SettingValue community{};
  bool ok = true;
  if (!monitor) {
    device = dcf_OpenSession(page, &args, DCF_MODE_PORT, nullptr);
    if (!device) return FALSE;
    address = local_DeviceTextValue(device, ADC_KEY_NETWORKADDRESS, DCF_NETWORK_ADDRESS);
    ok = address.id != 0;
  }
  // The installed options have to come first, since the tray conditions are evaluated against the
  // first list. Once ok is false the later reads are skipped, but the code still runs on to close
  // the device and free the texts.
  ok = ok && dcf_ReadInstalledOptions(session, monitor, device, &first, &second);
  ok = ok && dcf_ReadTrayValues(session, monitor, device, first, paperCount, papers, &trays);
  const bool withCommunity = ui_HasFeature(state, CMN_FEATURE_BIT(48));
  if (ok && withCommunity) {
    // A language-monitor printer gets an allocated empty text, so that a result with this feature
    // has a community value on both routes.
    community = monitor ? local_TextValue(DCF_COMMUNITY, u"")
                        : local_DeviceTextValue(device, ADC_KEY_COMMUNITYNAME, DCF_COMMUNITY);
    ok = community.id != 0;
  }
  // The device can be closed here because the values hold their own copies of its texts.
  if (device) dcf_CallCloseDevice(device);
  auto* result = ok ? static_cast<DeviceConfigResult*>(GlobalAlloc(GPTR, sizeof(DeviceConfigResult))) : nullptr;
  if (result) {
    result->networkAddress = monitor ? nullptr : local_Single(address);
    result->community = withCommunity ? local_Single(community) : nullptr;
    result->options = local_Array(first, &result->optionCount);
    result->trays = local_Array(trays, &result->trayCount);
    result->others = local_Array(second, &result->otherCount);
    // A null part is an error only where a value was expected: the address is absent for a
    // language-monitor printer, the community without its feature, and an array when its list is
    // empty.
    if ((!monitor && !result->networkAddress) || (withCommunity && !result->community) ||
        (!first.empty() && !result->options) || (!trays.empty() && !result->trays) ||
        (!second.empty() && !result->others)) {
      // Without memory for a part the texts are still only in the lists.
      for (SettingValue** single : {&result->networkAddress, &result->community})
        if (*single) GlobalFree(*single);
      // Only the blocks are freed. local_FreeArray would release the texts as well, and the
      // cleanup of the lists below would then free them a second time.
      for (SettingValue* values : {result->options, result->trays, result->others})
        if (values) GlobalFree(values);
      GlobalFree(result);
      result = nullptr;
    }
  }
  if (!result) {
    // Without a result the local values still own their texts, whether a read or an allocation
    // failed. With one, this must be skipped, as the result holds the same pointers.
    for (SettingValue* single : {&address, &community})
      if (single->value.text) cmn_SafeGlobalFree(const_cast<WCHAR*>(single->value.text));
    dcf_FreeValueTexts(&first);
    dcf_FreeValueTexts(&second);
    dcf_FreeValueTexts(&trays);
    return FALSE;
  }
  *out = result;
  return TRUE;
}

BOOL dcf_FreeAutoConfiguration(DeviceConfigResult* result) {
  if (!result) return FALSE;
  // Either single value may be absent. Its text goes before the block that holds the pointer, and
  // the result itself is freed last because the arrays and their counts are read from it.
  for (SettingValue* single : {result->networkAddress, result->community}) {
    if (!single) continue;
    if (single->type == CMN_TYPE_WSTR && single->value.text) cmn_SafeGlobalFree(const_cast<WCHAR*>(single->value.text));
    GlobalFree(single);
  }
  local_FreeArray(result->options, result->optionCount);
  local_FreeArray(result->trays, result->trayCount);
  local_FreeArray(result->others, result->otherCount);
  GlobalFree(result);
  return TRUE;
}
