// The driver configuration file and the lock profile it gives: reading the
// per-model section, the value words and value map, and applying the rules
// to a devmode and printer data.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "common/cfg.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/session.h"
#include "common/trace.h"
#include "common/units.h"
#include "platform/platform.h"

namespace {

// Turns a per-model section of an ini-style configuration file into a DependencyRules record and
// writes the settings it prescribes into a devmode and printer data. Reading goes through constant
// tables: key names give setting ids, words or digits give configuration values, and the value map
// translates those only when a rule is applied. The dep_ functions then take the record, either
// writing its values or answering for one setting. Reads are kept in a mutex-guarded, process-wide
// cache keyed by path, model and file stamp. Callers get their own copy of the record and release
// it with cfg_FreeSpecialSettings.
struct FeatureKey {
  const char16_t* name;
  DDMID id;
};

// Each name is only a stem: local_ReadRules looks it up with the suffixes enforced, default and
// display, as in "duplex.enforced".
constexpr FeatureKey kFeatureKeys[] = {
    {u"Special1", 5153}, {u"ColorMode", 270},     {u"JobType", 334},    {u"duplex", 16},
    {u"banner", 332},    {u"staple", 320},        {u"punch", 341},      {u"fonttype", 1335},
    {u"font_subst", 292}, {u"AccountMode", 5163}, {u"popup_admin", 5164}, {u"popup_user", 5165},
};

struct PlainKey {
  const char16_t* name;
  WORD key;
};

// These keys are read under their bare names, without a suffix. LOG is recorded like the others,
// but key 999 has no row in kPlainItems, so it changes no setting here.
constexpr PlainKey kPlainKeys[] = {
    {u"USE_SPECIAL1", 0}, {u"MONOCOLOR_PRINT", 1}, {u"SECURE_PRINT", 2}, {u"LOG", 999}};

struct PlainItem {
  WORD key;
  DDMID id;
  LONG value;
  WORD flags;
};

// One plain key may drive several settings: key 1 sets 270 to 1 and 4129 to 0. The values are
// configuration values and still pass through kValueMap.
constexpr PlainItem kPlainItems[] = {
    {0, 5153, 1, DEP_FLAG_ENFORCED | DEP_FLAG_SHOW},
    {1, 270, 1, DEP_FLAG_ENFORCED | DEP_FLAG_DIMOUT},
    {1, 4129, 0, DEP_FLAG_ENFORCED},
    {2, 334, 1, DEP_FLAG_ENFORCED | DEP_FLAG_DIMOUT},
};

struct ValueWord {
  const char16_t* word;
  LONG value;
};

// One flat list serves every key, so a word is not tied to the key it suits: "on", "gray" and
// "secure_print" all give 1.
constexpr ValueWord kValueWords[] = {
    {u"on", 1},           {u"off", 0},          {u"true", 1},         {u"false", 0},
    {u"auto_color", 0},   {u"gray", 1},         {u"color", 2},        {u"hide", 0},
    {u"dimout", 1},       {u"show", 2},         {u"normal_print", 0}, {u"secure_print", 1},
    {u"sample_print", 2}, {u"box_print", 3},    {u"delay_print", 4},
};

struct MapRow {
  DDMID id;
  // Pairs of {configuration value, setting value}; -1 ends the row.
  LONG pairs[12][2];
};

// A value without a pair in its row has no mapping, and the rule is then not applied. Some rows
// renumber: for 16, configuration 1 becomes 2; for 320, 9 and 10 change places. The longest row
// uses all 12 pairs including its end mark, so another value there needs a larger array.
constexpr MapRow kValueMap[] = {
    {5153, {{1, 1}, {0, 0}, {-1, -1}}},
    {4129, {{1, 1}, {0, 0}, {-1, -1}}},
    {270, {{0, 0}, {2, 2}, {1, 1}, {-1, -1}}},
    {334, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {-1, -1}}},
    {16, {{0, 1}, {1, 2}, {2, 3}, {-1, -1}}},
    {332, {{0, 0}, {1, 1}, {2, 2}, {-1, -1}}},
    {320, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 10}, {10, 9}, {-1, -1}}},
    {341, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {-1, -1}}},
    {1335, {{1, 1}, {0, 0}, {-1, -1}}},
    {292, {{0, 2}, {1, 1}, {2, 0}, {-1, -1}}},
    {5163, {{0, 0}, {1, 1}, {-1, -1}}},
    {5164, {{0, 0}, {1, 1}, {-1, -1}}},
    {5165, {{0, 0}, {1, 1}, {-1, -1}}},
};

constexpr DWORD kTextChars = 32;
// Default text handed to the profile call to reveal a missing key. A key present but empty differs
// from it and so counts as present, with value 0.
constexpr WCHAR kNoData[] = u"NODATA";

bool local_Same(const WCHAR* a, const WCHAR* b) {
  size_t i = 0;
  for (; a[i] && b[i]; ++i) {
    if (a[i] != b[i]) return false;
  }
  return a[i] == b[i];
}

// A key's text, false when the key is missing.
bool local_Read(const WCHAR* section, const WCHAR* key, const WCHAR* path, WCHAR* text) {
  GetPrivateProfileStringW(section, key, kNoData, text, kTextChars, path);
  return !local_Same(text, kNoData);
}

// name + "." + suffix into out.
void local_KeyName(const WCHAR* name, const WCHAR* suffix, WCHAR* out, size_t outChars) {
  // Both loops keep one character back for the terminator, so a long name is cut short rather than
  // overrunning. outChars must be at least 1.
  size_t n = 0;
  for (const WCHAR* p = name; *p && n + 1 < outChars; ++p) out[n++] = *p;
  if (n + 1 < outChars) out[n++] = u'.';
  for (const WCHAR* p = suffix; *p && n + 1 < outChars; ++p) out[n++] = *p;
  out[n] = 0;
}

// Finds the first entry for a DDMID: plain items (plain value 1) first.
bool local_Find(DDMID id, const DependencyRules* rules, LONG* value, WORD* flags) {
  if (!rules) return false;
  for (WORD i = 0; i < rules->plainCount; ++i) {
    const DependencyPlain& p = rules->plains[i];
    // A plain key counts only when its value is exactly 1; 0 or 2 leaves its items out, as in
    // dep_ApplyRules.
    if (p.value != 1) continue;
    for (const PlainItem& item : kPlainItems) {
      if (item.key == p.key && item.id == id) {
        *value = item.value;
        *flags = item.flags;
        return true;
      }
    }
  }
  // Reached only when no active plain item covers the id, so plain keys win: with
  // MONOCOLOR_PRINT=1 and ColorMode.enforced=color, id 270 yields 1, not 2.
  for (WORD i = 0; i < rules->featureCount; ++i) {
    if (rules->features[i].id == id) {
      *value = rules->features[i].value;
      *flags = rules->features[i].flags;
      return true;
    }
  }
  return false;
}

// Mode 0 takes default and enforced entries, mode 1 enforced ones only, and other modes none. An
// entry with nothing but a display flag is never applied.
bool local_Applies(WORD flags, int mode) {
  if (mode == 0) return (flags & (DEP_FLAG_DEFAULT | DEP_FLAG_ENFORCED)) != 0;
  if (mode == 1) return (flags & DEP_FLAG_ENFORCED) != 0;
  return false;
}

// Stores a mapped value into a setting by its own type and size.
void local_Store(DDMID id, LONG mapped, DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  WORD type = 0;
  DWORD size = 0;
  BYTE current[16] = {};
  // The current value is fetched only to learn the setting's type and size; a setting that cannot
  // be read is left alone.
  if (fmap_GetValue(id, devmode, printerData, &type, &size, current) != 0) return;
  // The mapped value is a single LONG, which cannot stand for a string or a font record.
  if (type == CMN_TYPE_WSTR || type == CMN_TYPE_LOGFONT) return;
  DdmValue holder{};
  if (!val_Copy(type, &holder, &mapped)) return;
  fmap_SetValue(id, devmode, printerData, type, size, &holder);
}

}  // namespace

LONG cfg_ValueOfText(const WCHAR* text) {
  if (!text) return 0;
  for (const ValueWord& w : kValueWords) {
    if (plat_wcsicmp(text, w.word) == 0) return w.value;
  }
  LONG v = 0;
  for (const WCHAR* p = text; *p >= u'0' && *p <= u'9'; ++p) {
    // The guard stops growth at nine digits, which keeps the value inside a 32-bit LONG:
    // "12345678901" gives 123456789. Parsing ends at the first non-digit, so "12abc" gives 12 and
    // "-5" gives 0.
    if (v < 100000000) v = v * 10 + (*p - u'0');
  }
  return v;
}

BOOL cfg_MapValue(DDMID id, LONG v, LONG* out) {
  for (const MapRow& row : kValueMap) {
    if (row.id != id) continue;
    for (const auto& pair : row.pairs) {
      // The end mark is tested before the match, so a configuration value of -1 can never be
      // mapped.
      if (pair[0] == -1) break;
      if (pair[0] == v) {
        if (out) *out = pair[1];
        return TRUE;
      }
    }
    return FALSE;
  }
  return FALSE;
}

// Spaces, slashes and hyphens become underscores, so "AB 12/3-X" looks for section "AB_12_3_X". A
// name that does not fit with its terminator fails with an empty result instead of being cut,
// since a cut name could match another model's section.
BOOL cfg_SectionName(const WCHAR* model, WCHAR* out, DWORD outChars) {
  if (!model || !out || outChars == 0) return FALSE;
  DWORD n = 0;
  for (; model[n]; ++n) {
    if (n + 1 >= outChars) {
      out[0] = 0;
      return FALSE;
    }
    WCHAR ch = model[n];
    out[n] = ch == u' ' || ch == u'/' || ch == u'-' ? u'_' : ch;
  }
  out[n] = 0;
  return TRUE;
}

// cfg_GetConfigPath: module directory + database file name with "cfg".
// session: an open session. Returns the allocated path, or null.
WCHAR* cfg_GetConfigPath(DdmSession* session) {
  if (!session || !session->dataFile[0]) return nullptr;
  const WCHAR* file = session->dataFile;
  for (const WCHAR* p = session->dataFile; *p; ++p) {
    if (*p == u'\\' || *p == u'/') file = p + 1;
  }
  size_t fl = 0, dot = static_cast<size_t>(-1);
  for (; file[fl]; ++fl) {
    // The last dot wins, so "a.b.dat" becomes "a.b.cfg". Only the part after the last separator is
    // searched, so a dot in a directory name does no harm.
    if (file[fl] == u'.') dot = fl;
  }
  if (dot == static_cast<size_t>(-1)) dot = fl;
  WCHAR dir[MAX_PATH] = {};
  if (!mod_GetDirectory(dir, sizeof dir)) return nullptr;
  size_t dl = 0;
  while (dir[dl]) ++dl;
  // The 5 covers ".cfg" and its terminator.
  if (dl + dot + 5 > MAX_PATH) return nullptr;
  // The caller owns this block, which comes from GlobalAlloc.
  WCHAR* path = static_cast<WCHAR*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, MAX_PATH * sizeof(WCHAR)));
  if (!path) return nullptr;
  memcpy(path, dir, dl * sizeof(WCHAR));
  memcpy(path + dl, file, dot * sizeof(WCHAR));
  memcpy(path + dl + dot, u".cfg", 5 * sizeof(WCHAR));
  return path;
}

namespace {

// A file read for a model: what it gave, under the file's stamp then.
struct RulesRead {
  std::u16string path;
  std::u16string model;
  CmnFileStamp stamp{};
  bool found = false;  // false: no rules (no file)
  std::vector<DependencyFeature> features;
  std::vector<DependencyPlain> plains;
  ULONGLONG generation = 0;
};

// The lock guards both the list and the counter. Hits do not move a record, so the one dropped
// when the list is full is the oldest read, not the least used.
struct RulesCache {
  std::mutex lock;
  std::vector<RulesRead> reads;  // most recent last
  ULONGLONG generations = 0;
};

constexpr size_t kReadsKept = 16;
constexpr int kReadTries = 8;

RulesCache& local_RulesCache() {
  static RulesCache cache;
  return cache;
}

// FindFirstFileW accepts patterns, and a pattern does not name one fixed file whose stamp could
// vouch for a kept read.
bool local_HasWildcard(const WCHAR* path) {
  for (; *path; ++path) {
    if (*path == u'*' || *path == u'?') return true;
  }
  return false;
}

// The record of the entries, as the read builds it; null without memory.
DependencyRules* local_NewRules(const std::vector<DependencyFeature>& features,
                                const std::vector<DependencyPlain>& plains) {
  DependencyRules* rules = static_cast<DependencyRules*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(DependencyRules)));
  if (!rules) return nullptr;
  // The extra element keeps the size above zero for an empty list, so a null pointer here means
  // only that the allocation failed.
  rules->features = static_cast<DependencyFeature*>(
      GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, (features.size() + 1) * sizeof(DependencyFeature)));
  rules->plains = static_cast<DependencyPlain*>(
      GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, (plains.size() + 1) * sizeof(DependencyPlain)));
  if (!rules->features || !rules->plains) {
    // The record was zeroed on allocation, so the array that failed is null and the free skips it.
    cfg_FreeSpecialSettings(rules);
    return nullptr;
  }
  rules->featureCount = static_cast<WORD>(features.size());
  rules->plainCount = static_cast<WORD>(plains.size());
  std::copy(features.begin(), features.end(), rules->features);
  std::copy(plains.begin(), plains.end(), rules->plains);
  return rules;
}

// Reads the file: false when it does not exist (or on an allocation
// failure); the entries in the record's order (the reverse of reading).
bool local_ReadRules(const WCHAR* modelName, const WCHAR* path, std::vector<DependencyFeature>* features,
                     std::vector<DependencyPlain>* plains);

}  // namespace

// cfg_ReadSpecialSettings: reads the model's section of the file at path.
// Returns the rules, or null when the file does not exist.
DependencyRules* cfg_ReadSpecialSettings(const WCHAR* modelName, const WCHAR* path) {
  return cfg_ReadSpecialSettingsOnce(modelName, path, nullptr);
}

// cfg_ReadSpecialSettingsOnce: cfg_ReadSpecialSettings, answered from an
// earlier read of the same file for the same model while the file is
// unchanged (settled, or still missing). generation: the read's number, 0
// when it was not kept.
DependencyRules* cfg_ReadSpecialSettingsOnce(const WCHAR* modelName, const WCHAR* path, ULONGLONG* generation) {
  if (generation) *generation = 0;
  trc_Init();
  if (!path || !modelName) return nullptr;
  CmnFileStamp stamp{};
  const bool stamped = cmn_GetFileStamp(path, &stamp);
  // A missing file can be kept too, so repeated calls for a model without a file skip the reading.
  const bool keep = !local_HasWildcard(path) && stamped && (!stamp.exists || stamp.settled);
  RulesCache& cache = local_RulesCache();
  if (keep) {
    std::lock_guard<std::mutex> guard(cache.lock);
    for (const RulesRead& r : cache.reads) {
      if (r.path != path || r.model != modelName || !cmn_SameFileStamp(r.stamp, stamp)) continue;
      if (generation) *generation = r.generation;
      // Each hit builds a new record, so callers may free theirs without touching the cache.
      return r.found ? local_NewRules(r.features, r.plains) : nullptr;
    }
  }
  // Every key is a read of its own: a file replaced between two of them
  // would give some entries of each file, so a read during which the
  // file's stamp changed is made again (a few times at most).
  RulesRead read;
  CmnFileStamp after{};
  bool steady = false;
  for (int attempt = 0; attempt < kReadTries && !steady; ++attempt) {
    // A retry is measured against the stamp that ended the previous try. If the stamps go A, B, B,
    // the second read is steady and is kept under B.
    if (attempt) stamp = after;
    read.features.clear();
    read.plains.clear();
    read.found = local_ReadRules(modelName, path, &read.features, &read.plains);
    steady = stamped && cmn_GetFileStamp(path, &after) && cmn_SameFileStamp(stamp, after);
  }
  DependencyRules* rules = read.found ? local_NewRules(read.features, read.plains) : nullptr;
  // The stamp may have been replaced by a retry, so its settled state is tested again. A failed
  // allocation is not kept, as it says nothing about the file. A read that never became steady is
  // still returned, with generation 0.
  if (keep && steady && (!stamp.exists || stamp.settled) && (rules || !read.found)) {
    std::lock_guard<std::mutex> guard(cache.lock);
    read.path = path;
    read.model = modelName;
    read.stamp = stamp;
    // Incremented before use, so a kept read never has number 0, which callers take as not kept.
    read.generation = ++cache.generations;
    if (generation) *generation = read.generation;
    // A read of the same file and model under an older stamp is stale.
    std::erase_if(cache.reads, [&](const RulesRead& r) { return r.path == read.path && r.model == read.model; });
    // Runs after the stale record is removed, so refreshing one file does not push out another.
    if (cache.reads.size() >= kReadsKept) cache.reads.erase(cache.reads.begin());
    cache.reads.push_back(std::move(read));
  }
  return rules;
}

namespace {

bool local_ReadRules(const WCHAR* modelName, const WCHAR* path, std::vector<DependencyFeature>* outFeatures,
                     std::vector<DependencyPlain>* outPlains) {
  WIN32_FIND_DATAW found;
  // The profile call returns the default text for a missing file as well as for a missing key, so
  // existence needs its own test.
  HANDLE find = FindFirstFileW(path, &found);
  if (find == INVALID_HANDLE_VALUE || !find) return false;
  FindClose(find);
  WCHAR section[MAX_PATH];
  WCHAR probe[8] = {};
  // A model name too long for the buffer, or a probe that returns no characters, sends all the
  // reads below to the "default" section.
  if (!cfg_SectionName(modelName, section, MAX_PATH) ||
      GetPrivateProfileStringW(section, nullptr, kNoData, probe, 8, path) == 0) {
    memcpy(section, u"default", 8 * sizeof(WCHAR));
  }
  std::vector<DependencyFeature> features;
  std::vector<DependencyPlain> plains;
  WCHAR key[96];
  WCHAR text[kTextChars];
  for (const FeatureKey& f : kFeatureKeys) {
    WORD flags = 0;
    LONG value = 0;
    local_KeyName(f.name, u"enforced", key, 96);
    // An enforced key hides the default one, which is not even read when both are present.
    if (local_Read(section, key, path, text)) {
      flags = DEP_FLAG_ENFORCED;
      value = cfg_ValueOfText(text);
    } else {
      local_KeyName(f.name, u"default", key, 96);
      if (local_Read(section, key, path, text)) {
        flags = DEP_FLAG_DEFAULT;
        value = cfg_ValueOfText(text);
      }
    }
    local_KeyName(f.name, u"display", key, 96);
    if (local_Read(section, key, path, text)) {
      if (plat_wcsicmp(text, u"hide") == 0) flags |= DEP_FLAG_HIDE;
      else if (plat_wcsicmp(text, u"dimout") == 0) flags |= DEP_FLAG_DIMOUT;
      else if (plat_wcsicmp(text, u"show") == 0) flags |= DEP_FLAG_SHOW;
    }
    // An entry with only a display word is kept with value 0: dep_FindRuleEntry can report its
    // flags, though no value is applied from it.
    if (flags) features.push_back({f.id, value, flags});
  }
  for (const PlainKey& p : kPlainKeys) {
    if (local_Read(section, p.name, path, text)) plains.push_back({p.key, cfg_ValueOfText(text)});
  }
  // The outputs are filled only here, so a false return leaves them untouched. Reversal puts
  // Special1, the first key read, at the end, where it is applied last among the features.
  outFeatures->assign(features.rbegin(), features.rend());
  outPlains->assign(plains.rbegin(), plains.rend());
  return true;
}

}  // namespace

BOOL cfg_FreeSpecialSettings(DependencyRules* rules) {
  if (!rules) return TRUE;
  if (rules->features) GlobalFree(rules->features);
  if (rules->plains) GlobalFree(rules->plains);
  GlobalFree(rules);
  return TRUE;
}

// TRUE means only that there were rules, not that a setting changed. For example,
// duplex.enforced=1 gives entry {16, 1, enforced}, which maps to 2 and is stored in both modes 0
// and 1.
BOOL dep_ApplyRules(const DependencyRules* rules, DriverDevmode* devmode, PrinterDataBuffer* printerData, int mode) {
  if (!rules) return FALSE;
  for (WORD i = 0; i < rules->featureCount; ++i) {
    const DependencyFeature& f = rules->features[i];
    LONG mapped = 0;
    if (local_Applies(f.flags, mode) && cfg_MapValue(f.id, f.value, &mapped)) {
      local_Store(f.id, mapped, devmode, printerData);
    }
  }
  // Plain items come after the features, so theirs is the value that stays when both set the same
  // id; this agrees with the precedence in local_Find.
  for (WORD i = 0; i < rules->plainCount; ++i) {
    if (rules->plains[i].value != 1) continue;
    for (const PlainItem& item : kPlainItems) {
      LONG mapped = 0;
      if (item.key == rules->plains[i].key && local_Applies(item.flags, mode) &&
          cfg_MapValue(item.id, item.value, &mapped)) {
        local_Store(item.id, mapped, devmode, printerData);
      }
    }
  }
  return TRUE;
}

BOOL dep_ApplyDefaultRule(DDMID id, const DependencyRules* rules, DdmValue* value, WORD valueType) {
  LONG v = 0, mapped = 0;
  WORD flags = 0;
  // Uses the rules of mode 0, so default and enforced entries both count. Every refusal before the
  // copy leaves *value unchanged.
  if (!value || !local_Find(id, rules, &v, &flags) || !local_Applies(flags, 0) || !cfg_MapValue(id, v, &mapped)) {
    return FALSE;
  }
  if (valueType == CMN_TYPE_WSTR || valueType == CMN_TYPE_LOGFONT) return FALSE;
  return val_Copy(valueType, value, &mapped);
}

BOOL dep_FindRuleEntry(DDMID id, const DependencyRules* rules, WORD* flags) {
  // Cleared first so that the caller reads 0, not an old value, when no entry is found.
  if (flags) *flags = 0;
  LONG v = 0;
  WORD f = 0;
  if (!local_Find(id, rules, &v, &f)) return FALSE;
  if (flags) *flags = f;
  return TRUE;
}
