// The driver configuration file: an administrator's INI file beside the
// driver that fixes defaults, enforces values and hides or dims settings
// per printer model. Reading it gives the session's DependencyRules.
#pragma once

#include "common/ddm-types.h"
#include "common/values.h"

struct DdmSession;

// Rule flags of a feature entry.
constexpr WORD DEP_FLAG_DEFAULT = 1;
constexpr WORD DEP_FLAG_ENFORCED = 2;
constexpr WORD DEP_FLAG_HIDE = 4;
constexpr WORD DEP_FLAG_DIMOUT = 8;
constexpr WORD DEP_FLAG_SHOW = 16;

struct DependencyFeature {
  WORD id;  // DDMID
  LONG value;
  WORD flags;
};

struct DependencyPlain {
  WORD key;  // 0 USE_SPECIAL1, 1 MONOCOLOR_PRINT, 2 SECURE_PRINT, 999 LOG
  LONG value;
};

// The entries stand in the reverse of the order in which they were read.
struct DependencyRules {
  WORD featureCount;
  WORD plainCount;
  DependencyFeature* features;
  DependencyPlain* plains;
};

// cfg_ValueOfText: a configuration value: the value words (any case), else
// the text's leading decimal digits (none: 0). Null text: 0.
LONG cfg_ValueOfText(const WCHAR* text);
// cfg_MapValue: the setting value of configuration value v for a DDMID by
// the value map. Returns 1 with *out set, 0 when v is not in the row.
BOOL cfg_MapValue(DDMID id, LONG v, LONG* out);
// cfg_SectionName: the model name with blanks, "/" and "-" made "_" into
// out (outChars characters, terminated). Returns 1, or 0 when it does not fit.
BOOL cfg_SectionName(const WCHAR* model, WCHAR* out, DWORD outChars);

// cfg_GetConfigPath: the session's database file name with its extension
// replaced by "cfg", in the module's directory. Allocated; null on failure.
WCHAR* cfg_GetConfigPath(DdmSession* session);
// cfg_ReadSpecialSettings: the rules of the configuration file (also reads
// the trace switch). Null when the file does not exist or without memory.
DependencyRules* cfg_ReadSpecialSettings(const WCHAR* modelName, const WCHAR* path);
// cfg_ReadSpecialSettingsOnce: the same, answered from an earlier read of
// the unchanged file for the model (file time and size, see
// cmn_GetFileStamp). generation (may be null): the number of the read the
// rules come from, 0 when it was not kept.
DependencyRules* cfg_ReadSpecialSettingsOnce(const WCHAR* modelName, const WCHAR* path, ULONGLONG* generation);
// cfg_FreeSpecialSettings: frees the rules (null too). Returns 1.
BOOL cfg_FreeSpecialSettings(DependencyRules* rules);

// dep_ApplyRules: mode 0 stores default and enforced entries, mode 1 enforced
// ones only, then the items of plain entries set to 1. Texts are never
// written. Returns 1, or 0 without rules.
BOOL dep_ApplyRules(const DependencyRules* rules, DriverDevmode* devmode, PrinterDataBuffer* printerData, int mode);
// dep_ApplyDefaultRule: the mapped value the rules give a setting (mode 0)
// stored in value by val_Copy. Returns 1 when stored, else 0.
BOOL dep_ApplyDefaultRule(DDMID id, const DependencyRules* rules, DdmValue* value, WORD valueType);
// dep_FindRuleEntry: 1 and the flags of the setting's first entry (plain
// items searched first), else 0 and flags 0.
BOOL dep_FindRuleEntry(DDMID id, const DependencyRules* rules, WORD* flags);
