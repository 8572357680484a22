// PJL command records: the repeated-key test, the condition walk with its
// typed comparison, and the record writer with its attribute quoting.
#include <cstring>
#include <string>

#include "common/fmap.h"
#include "common/pjl.h"
#include "platform/platform.h"

namespace {

constexpr char16_t kJobAttr[] = u"@PJL SET JOBATTR=";

constexpr int kKeyCommand = 0;    // the command text
constexpr int kKeyAttribute = 1;  // an attribute name (matched within)
constexpr int kKeyValue = 2;      // the value text

// The record's key; false for an attribute text without "=".
bool local_Key(const DddPjlRecord* record, DWORD features, std::u16string* key, int* kind) {
  const std::u16string& command = record->text.text;
  bool attribute = (features & PJL_FEATURE_ATTRIBUTE) != 0;
  if (attribute && record->text2.present && record->command == 0 && command == kJobAttr) {
    const std::u16string& value = record->text2.text;
    size_t eq = value.find(u'=');
    if (eq == std::u16string::npos) return false;
    size_t from = (!value.empty() && value[0] == u'"') ? 1 : 0;
    *key = value.substr(from, eq + 1 - from);
    *kind = kKeyAttribute;
    return true;
  }
  if (attribute && record->text2.present && record->command != 0) {
    *key = record->text2.text;
    *kind = kKeyValue;
    return true;
  }
  *key = command;
  *kind = kKeyCommand;
  return true;
}

std::u16string local_Remembered(const PjlKeyState* state, int kind) {
  const WCHAR* text = kind == kKeyCommand ? state->lastCommand : state->lastAttribute;
  size_t n = 0;
  while (n < PJL_KEY_CHARS && text[n]) ++n;
  return std::u16string(text, n);
}

bool local_Matches(const PjlKeyState* state, const std::u16string& key, int kind) {
  std::u16string remembered = local_Remembered(state, kind);
  if (kind == kKeyAttribute) return !key.empty() && remembered.find(key) != std::u16string::npos;
  return remembered == key;
}

// Remembers the key; a key too long to hold clears the memory and the
// written flag (so the next record is never taken for a repeat).
void local_Remember(PjlKeyState* state, const std::u16string& key, int kind, bool written) {
  memset(state->lastCommand, 0, sizeof state->lastCommand);
  memset(state->lastAttribute, 0, sizeof state->lastAttribute);
  if (key.size() >= PJL_KEY_CHARS) {
    state->written = 0;
    return;
  }
  WCHAR* slot = kind == kKeyCommand ? state->lastCommand : state->lastAttribute;
  memcpy(slot, key.data(), key.size() * sizeof(WCHAR));
  state->written = written ? 1 : 0;
}

DWORD local_SizeOf(WORD type) {
  switch (type) {
    case 1: case 4: case 5: case 10: return 4;
    case 2: case 3: return 2;
    case 8: return 1;
    default: return 0;
  }
}

LONG local_Signed(WORD type, const BYTE* p) {
  switch (type) {
    case 2: { int16_t v; memcpy(&v, p, 2); return v; }
    case 3: { uint16_t v; memcpy(&v, p, 2); return v; }
    case 8: return p[0];
    default: { int32_t v; memcpy(&v, p, 4); return v; }
  }
}

int local_Order(int cmp, BYTE op) {
  switch (op) {
    case 1: case 7: case 8: case 10: case 11: case 12: return cmp == 0;
    case 2: return cmp != 0;
    case 3: return cmp < 0;
    case 4: return cmp <= 0;
    case 5: return cmp > 0;
    case 6: return cmp >= 0;
    default: return PJL_ERR_OPERATOR;
  }
}

bool local_ValidOperator(BYTE op) { return op >= 1 && op <= 12 && op != 9; }

}  // namespace

// pjl_GetSetting: one setting of the context's devmode and printer data.
// Returns 0 with type, size and value, -210 unreadable, -410 no range.
int pjl_GetSetting(const PjlJobContext* context, DDMID id, WORD* type, DWORD* size, BYTE value[8]) {
  memset(value, 0, 8);
  *type = 0;
  *size = 0;
  if (!context) return PJL_ERR_READ;
  WORD rc = fmap_GetValue(id, context->devmode, context->printerData, type, size, value);
  if (rc == 0) return 0;
  return rc == 1 ? PJL_ERR_FIELDMAP : PJL_ERR_READ;
}

// pjl_GetNumber: a setting as a number, by its own type.
// Unreadable settings and texts give 0.
LONG pjl_GetNumber(const PjlJobContext* context, DDMID id) {
  WORD type = 0;
  DWORD size = 0;
  BYTE value[8];
  if (pjl_GetSetting(context, id, &type, &size, value) != 0) return 0;
  if (local_SizeOf(type) == 0) return 0;
  return local_Signed(type, value);
}

// pjl_GetTextSetting: a text setting into out (chars characters).
// Returns 1, or 0 (out empty) when it is not a readable text.
BOOL pjl_GetTextSetting(const PjlJobContext* context, DDMID id, WCHAR* out, int chars) {
  if (!out || chars <= 0) return FALSE;
  out[0] = 0;
  WORD type = 0;
  DWORD size = 0;
  BYTE value[8];
  if (pjl_GetSetting(context, id, &type, &size, value) != 0 || type != 6) return FALSE;
  const void* text = nullptr;
  memcpy(&text, value, sizeof text);
  if (!text) return FALSE;
  std::u16string copy = pjl_TextAt(text);
  size_t n = copy.size() < static_cast<size_t>(chars - 1) ? copy.size() : static_cast<size_t>(chars - 1);
  memcpy(out, copy.data(), n * sizeof(WCHAR));
  out[n] = 0;
  return TRUE;
}

// pjl_TextAt: a wide text copied unit by unit.
// text null gives the empty text.
std::u16string pjl_TextAt(const void* text) {
  std::u16string out;
  if (!text) return out;
  const BYTE* p = static_cast<const BYTE*>(text);
  for (;; p += 2) {
    WCHAR c;
    memcpy(&c, p, 2);
    if (!c) break;
    out.push_back(c);
  }
  return out;
}

// pjl_CompareCondition: a condition's expected value against the setting.
// Returns 1 true, 0 false (no expected value), or a negative code.
int pjl_CompareCondition(const DddAttribute* attribute, const PjlJobContext* context) {
  if (!attribute) return PJL_ERR_ATTRIBUTE;
  const DddValue& expected = attribute->value;
  if (expected.size == 0 || expected.count == 0 || !expected.data) return 0;
  WORD type = 0;
  DWORD size = 0;
  BYTE value[8];
  int s = pjl_GetSetting(context, static_cast<DDMID>(attribute->ddmid), &type, &size, value);
  if (s < 0) return s;
  if (type != expected.type) return PJL_ERR_EXPECTED;
  BYTE op = attribute->op;
  if (type == 6) {
    if (!local_ValidOperator(op)) return PJL_ERR_OPERATOR;
    if (op != 1 && op != 2) return PJL_ERR_FLAG_OP;
    const void* current = nullptr;
    memcpy(&current, value, sizeof current);
    size_t chars = expected.size / sizeof(WCHAR);
    std::u16string want;
    for (size_t i = 0; i < chars; ++i) {
      WCHAR c;
      memcpy(&c, static_cast<const BYTE*>(expected.data) + i * 2, 2);
      if (!c) break;
      want.push_back(c);
    }
    bool equal = current && want == pjl_TextAt(current);
    return op == 1 ? equal : !equal;
  }
  DWORD want = local_SizeOf(type);
  if (want == 0) return PJL_ERR_TYPE;
  if (expected.size != want || size != want) return PJL_ERR_SIZE;
  if (!local_ValidOperator(op)) return PJL_ERR_OPERATOR;
  const BYTE* e = static_cast<const BYTE*>(expected.data);
  if (type == 1) {
    if (op != 1 && op != 2) return PJL_ERR_FLAG_OP;
    bool equal = local_Signed(4, value) == local_Signed(4, e);
    return op == 1 ? equal : !equal;
  }
  int cmp;
  if (type == 5) {
    uint32_t a, b;
    memcpy(&a, value, 4);
    memcpy(&b, e, 4);
    cmp = a < b ? -1 : (a > b ? 1 : 0);
  } else {
    LONG a = local_Signed(type, value);
    LONG b = local_Signed(type, e);
    cmp = a < b ? -1 : (a > b ? 1 : 0);
  }
  return local_Order(cmp, op);
}

// pjl_IsRepeatedKey: whether the record is skipped before its conditions.
// Returns 1 skip, 0 evaluate (also for null arguments).
int pjl_IsRepeatedKey(const DddPjlRecord* record, const PjlJobContext* context, PjlKeyState* state,
                      DWORD features) {
  (void)context;
  if (!record || !state) return 0;
  std::u16string key;
  int kind = 0;
  if (!local_Key(record, features, &key, &kind)) return 0;
  if (state->written && local_Matches(state, key, kind)) return 1;
  if (state->mode & 1) {
    WORD flags = 0;
    if (ddd_GetRecordFlags(record, &flags) == DDD_OK && (flags & 1)) return 0;
    local_Remember(state, key, kind, true);
    return 1;
  }
  return 0;
}

// pjl_EvalConditions: walks the record's condition elements.
// Returns count > 0 write, 0 skip, or a negative code; updates state.
int pjl_EvalConditions(const DddPjlRecord* record, const PjlJobContext* context, PjlKeyState* state,
                       DWORD features) {
  if (!record || !state) return PJL_ERR_ATTRIBUTE;
  std::u16string key;
  int kind = 0;
  if (!local_Key(record, features, &key, &kind)) return PJL_ERR_ATTRIBUTE;
  const auto& elements = record->conditions;
  size_t n = elements.size();
  int count = 0;
  if (n == 0) {
    count = 1;
  } else {
    bool lastTrue = false;
    size_t i = 0;
    while (i < n) {
      const DddCondition& element = elements[i];
      int r = pjl_CompareCondition(&element.attr, context);
      if (r < 0) return r;
      lastTrue = r > 0;
      BYTE link = element.link;
      if (lastTrue) {
        ++count;
        if (link == 3 || link == 4) break;
        if (link == 2) {
          // The rest of the or-chain is not evaluated.
          size_t j = i + 1;
          while (j < n && elements[j].link == 2) ++j;
          if (j >= n || elements[j].link == 3 || elements[j].link == 4) break;
          i = j + 1;
          continue;
        }
        ++i;
        continue;
      }
      if (link == 2) {
        ++i;
        continue;
      }
      size_t k = i;
      while (k < n && elements[k].link != 3 && elements[k].link != 4) ++k;
      count = 0;
      i = k < n ? k + 1 : i + 1;
    }
    if (lastTrue && count == 0) count = 1;
  }
  local_Remember(state, key, kind, count > 0);
  return count;
}

// pjl_WriteRecord: the line of one command record, without its line end.
// Returns bytes or a negative code (-120 no command, -130 no value).
int pjl_WriteRecord(DddFile* main, DddFile* linked, const DddPjlRecord* record, PjlJobContext* context,
                    PjlOwnerBinding* owner, PjlBuffer* out) {
  if (!record || !context) return PJL_ERR_ATTRIBUTE;
  if (!record->text.present) return PJL_ERR_NO_COMMAND;
  DWORD features = pjl_GetFeatures(main);
  const WCHAR* command = record->text.get();
  DDMID item = record->command;
  bool attribute = (features & PJL_FEATURE_ATTRIBUTE) != 0;
  if (!attribute || item == 0) {
    if (item != 0) return pjl_WriteItemValue(main, linked, command, item, context, owner, out);
    if (record->text2.present) return pjl_WriteKeyValue(command, record->text2.get(), out);
    return PJL_ERR_NO_VALUE;
  }
  if (!out) return PJL_ERR_BUFFER;
  DWORD start = out->used;
  bool quoted;
  int n;
  if (record->text2.present) {
    std::u16string prefix = record->text.text + u"\"" + record->text2.text;
    n = pjl_WriteString(prefix.c_str(), out);
    quoted = true;
  } else {
    WORD type = 0;
    DWORD size = 0;
    BYTE value[8];
    quoted = pjl_GetSetting(context, item, &type, &size, value) == 0 && type == 6;
    std::u16string prefix = record->text.text + (quoted ? u"\"" : u"");
    n = pjl_WriteString(prefix.c_str(), out);
  }
  if (n < 0) return n;
  DWORD valueStart = out->used;
  int v = pjl_WriteItemValue(main, linked, nullptr, item, context, owner, out);
  // A value that yields nothing takes its prefix with it; running out of
  // room stays an error.
  if (v == PJL_ERR_BUFFER) {
    out->used = start;
    return v;
  }
  if (v <= 0 || out->used == valueStart) {
    out->used = start;
    if (out->used < out->capacity) out->data[out->used] = 0;
    return 0;
  }
  int total = n + v;
  if (quoted) {
    int q = pjl_WriteString(u"\"", out);
    if (q < 0) {
      out->used = start;
      return q;
    }
    total += q;
  }
  return total;
}
