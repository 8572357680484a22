// The settings version of the job and of the escape protocol, the job
// settings snapshot and the version and feature tests of the page flow.
#include <algorithm>
#include <array>
#include <cstring>

#include "common/convert.h"
#include "common/fmap.h"
#include "common/units.h"
#include "common/values.h"
#include "doc.h"

namespace {

constexpr DWORD kVersionLow = 0x3000000;
constexpr DWORD kVersionHigh = 0x3010000;

// Settings whose value the colour and halftone choices can make
// inapplicable; the job takes their effective value.
constexpr std::array<std::pair<DDMID, DDMID>, 23> kEffectiveRanges{{
    {12, 13},     {18, 18},     {265, 265},   {326, 326},   {332, 334},   {344, 344},
    {382, 383},   {387, 387},   {404, 409},   {437, 437},   {441, 441},   {459, 459},
    {1296, 1301}, {1312, 1313}, {1320, 1320}, {1339, 1340}, {1344, 1344}, {1834, 1853},
    {4099, 4099}, {4123, 4123}, {4129, 4129}, {5149, 5149}, {5153, 5153},
}};

bool local_IsEffective(DDMID id) {
  return std::any_of(kEffectiveRanges.begin(), kEffectiveRanges.end(),
                     [id](const auto& r) { return id >= r.first && id <= r.second; });
}

// Reads the job's options from one devmode and printer-data buffer.
struct Reader {
  DriverDevmode* devmode;
  PrinterDataBuffer* printerData;
  LONG value(DDMID id) const { return static_cast<LONG>(doc_ReadOption(devmode, printerData, id)); }
  bool is(DDMID id, LONG v) const { return value(id) == v; }
  const WCHAR* text(DDMID id) const { return reinterpret_cast<const WCHAR*>(doc_ReadOption(devmode, printerData, id)); }
};

bool local_HasFeature(const DWORD features[2], DWORD bit) {
  return cmn_TestFeatureBit(features, CMN_FEATURE_BIT(bit)) != 0;
}

bool local_NonEmpty(const WCHAR* text) { return text && text[0] != 0; }

// Colour mode of option 270; false for a value outside 0 to 3.
bool local_ColourMode(LONG option270, bool nearGray, DWORD* mode) {
  switch (option270) {
    case 0: *mode = 0; return true;
    case 1: *mode = 1; return true;
    case 2: *mode = 2; return true;
    case 3: *mode = nearGray ? 0 : 2; return true;
    default: return false;
  }
}

// Banner mode and banner tray; false for an option 332 outside 0 to 2.
bool local_Banner(const Reader& r, const DWORD features[2], JobSettings* job) {
  if (local_HasFeature(features, 38) && r.is(404, 1)) {
    job->bannerMode = r.value(1340) != 0 ? 1 : 2;
    job->bannerTray = static_cast<SHORT>(r.value(407));
    return true;
  }
  LONG banner = r.value(332);
  if (banner < 0 || banner > 2) return false;
  job->bannerMode = static_cast<DWORD>(banner);
  job->bannerTray = static_cast<SHORT>(r.value(333));
  return true;
}

}  // namespace

// doc_ReadOption: a setting as the job settings read it (effective or as
// stored). Null devmode: 0.
LONG_PTR doc_ReadOption(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id) {
  if (!devmode) return 0;
  if (local_IsEffective(id)) return dm_GetEffectiveValue(devmode, printerData, id);
  WORD type = 0;
  DWORD size = 0;
  alignas(8) BYTE raw[8] = {};
  if (fmap_GetValue(id, devmode, printerData, &type, &size, raw) != 0) return 0;
  DdmValue value{};
  memcpy(&value, raw, sizeof value);
  switch (type) {
    case CMN_TYPE_WSTR:
    case CMN_TYPE_LOGFONT: return reinterpret_cast<LONG_PTR>(value.text);
    case CMN_TYPE_FLAGS:
    case CMN_TYPE_DWORD: return static_cast<LONG_PTR>(value.u32);
    default: return static_cast<LONG_PTR>(val_GetInt(type, &value));
  }
}

// doc_GetSettingsVersion: option 8205 clamped to 0x3000000..0x3010000.
// Missing arguments give 0x3000000.
DWORD doc_GetSettingsVersion(PdevContext* context, DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  if (!context || !devmode || !printerData) return kVersionLow;
  DWORD v = static_cast<DWORD>(fmap_GetTyped(devmode, printerData, 8205, CMN_TYPE_DWORD));
  if (v < kVersionLow) return kVersionLow;
  return v > kVersionHigh ? kVersionHigh : v;
}

// doc_GetEscapeSettingsVersion: version when it lies in 0x3000000..0x3010000
// and option 1332 is non-zero; else 0x3000000.
DWORD doc_GetEscapeSettingsVersion(DWORD version, DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  if (version < kVersionLow || version > kVersionHigh || !devmode) return kVersionLow;
  WORD type = 0;
  DWORD size = 0;
  BYTE value[8] = {};
  if (fmap_GetValue(1332, devmode, printerData, &type, &size, value) != 0) return kVersionLow;
  bool set = false;
  for (DWORD i = 0; i < size && i < sizeof value; ++i) set = set || value[i] != 0;
  return set ? version : kVersionLow;
}

// doc_IsVersionAtLeast: 1 when the raw option 8205 of the context's settings
// (unsigned) is at least version, else 0 (also for a null context).
int doc_IsVersionAtLeast(PdevContext* context, DWORD version) {
  if (!context) return 0;
  DWORD v = static_cast<DWORD>(fmap_GetTyped(pdev_Devmode(context), context->printerData, 8205, CMN_TYPE_DWORD));
  return v >= version ? 1 : 0;
}

// doc_TestFeature: the model's feature test for selector (a mask on word 0,
// or 0xFFFF0000 + n) into *flag. 0; -1 for a null context or flag.
int doc_TestFeature(PdevContext* context, DWORD selector, DWORD* flag) {
  if (!context || !flag) return -1;
  DWORD words[2] = {};
  cmn_GetFeatureBits(context->mainFile, words);
  *flag = cmn_TestFeatureBit(words, selector) ? 1 : 0;
  return 0;
}

// doc_ReadJobSettings: fills the job settings from a devmode and its printer
// data. 0, or -1 for a missing argument, a version outside the range or a
// value that breaks a rule; the fields read before a failure stay.
int doc_ReadJobSettings(JobSettings* job, DWORD version, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                        const DWORD features[2]) {
  if (!job || !devmode || !printerData || !features) return -1;
  if (version < kVersionLow || version > kVersionHigh) return -1;
  const Reader r{devmode, printerData};
  job->settingsVersion = version;
  OSVERSIONINFOW os{};
  os.dwOSVersionInfoSize = sizeof os;
  if (GetVersionExW(&os)) {
    job->osMajor = static_cast<SHORT>(os.dwMajorVersion);
    job->osMinor = static_cast<SHORT>(os.dwMinorVersion);
  }

  // Colour.
  const bool nearGray = r.value(1289) != 0;
  if (!local_ColourMode(r.value(270), nearGray, &job->colourMode)) return -1;
  job->nearGray = nearGray ? 1 : 0;
  job->collectPageColours = r.is(4129, 1) && r.is(5153, 1) && job->colourMode == 0 ? 1 : 0;
  const DWORD colourWord = static_cast<DWORD>(r.value(5126));
  job->colourLimit = job->collectPageColours ? static_cast<WORD>(colourWord & 0xFF) : 0;
  switch ((colourWord >> 8) & 0xF) {
    case 0: job->whiteSkip = 0; break;
    case 1: job->whiteSkip = 1; break;
    default: return -1;
  }

  // Sides and pages per sheet.
  switch (r.value(16)) {
    case 1: job->sidesPerSheet = 1; break;
    case 2:
    case 3: job->sidesPerSheet = 2; break;
    default: return -1;
  }
  const LONG pages = r.value(295);
  if (pages != 1 && pages != 2 && pages != 4 && pages != 8 && pages != 16 && pages != 32) return -1;
  job->pagesPerSheet = static_cast<WORD>(pages);
  job->specialOutput = 0;  // set once its three sources are read
  job->dropBlankPages = r.value(1334) != 0 ? 1 : 0;

  // Poster and booklet.
  const LONG kind = r.value(321);
  job->poster = kind == 1 ? 1 : 0;
  job->posterColumns = 0;
  job->posterRows = 0;
  job->posterGuides = 0;
  if (job->poster) {
    SHORT tiles = 0;
    switch (r.value(296)) {
      case 0x202: tiles = 2; break;
      case 0x303: tiles = 3; break;
      case 0x404: tiles = 4; break;
      default: return -1;
    }
    job->posterColumns = tiles;
    job->posterRows = tiles;
    job->posterGuides = static_cast<DWORD>(r.value(1285));
  }
  if (kind != 0 && kind != 1 && kind != 2) return -1;
  job->booklet = kind == 2 ? 1 : 0;
  job->bookletBinding = 0;
  if (job->booklet) {
    LONG binding = r.value(446);
    if (binding < 0 || binding > 2) return -1;
    job->bookletBinding = static_cast<DWORD>(binding);
  }
  job->sheetsPerSubBooklet = job->bookletBinding == 1   ? static_cast<DWORD>(r.value(5158))
                             : job->bookletBinding == 2 ? static_cast<DWORD>(r.value(323))
                                                        : 0;
  job->bookletOrderVariant = 0;
  job->separateCover = 0;
  job->bookletStapling = local_HasFeature(features, 26) && job->bookletBinding == 1 && r.is(1328, 1) ? 1 : 0;

  // Watermark.
  const bool watermark = local_NonEmpty(r.text(297)) && local_NonEmpty(r.text(299));
  const bool unclipped = watermark && r.value(1288) != 0;
  job->watermarkUnclipped = unclipped ? 1 : 0;
  job->watermarkClipped = watermark && !unclipped ? 1 : 0;
  job->watermarkOption = watermark ? static_cast<DWORD>(r.value(1286)) : 0;
  job->watermarkMode = watermark ? static_cast<DWORD>(r.value(1287)) : 0;

  // Paper per page.
  const bool onePaper = job->pagesPerSheet > 1 || job->booklet;
  job->samePaper = !onePaper && r.is(262, 267) ? 1 : 0;
  job->perPagePaper = onePaper ? 0 : 1;
  job->graphicsModeA = r.is(1293, 1) ? 1 : 0;
  job->graphicsModeB = r.is(1294, 1) ? 1 : 0;
  job->formRegistration = r.is(336, 1) ? 1 : 0;
  job->formOverlay = r.is(339, 1) ? 1 : 0;
  if (!local_Banner(r, features, job)) return -1;

  // Inserted pages.
  job->insertOptions = 0;
  for (int i = 0; i < 6; ++i) {
    const bool set = r.is(static_cast<DDMID>(1296 + i), 1);
    job->insertOptions |= set ? 1 : 0;
    job->insertValues[i] = set ? static_cast<SHORT>(r.value(static_cast<DDMID>(351 + i))) : SHORT{-1};
  }
  job->imageRotation = 0;
  job->finishingCodes[0] = static_cast<SHORT>(r.value(326));
  job->finishingCodes[1] = static_cast<SHORT>(r.value(344));
  job->fullPage = r.is(383, 1) ? 1 : 0;
  job->escapeMargins = r.is(387, 1) ? 1 : 0;

  // Copies and storing.
  job->copies = static_cast<SHORT>(r.value(12));
  const bool collation = job->copies != 1 && local_HasFeature(features, 16) && r.is(18, 1) &&
                         (r.value(1344) == 0 || (r.value(4123) == 0 && r.value(4099) == 0));
  const bool reversed = r.is(1312, 1);
  const bool duplexStoring = job->sidesPerSheet == 2 && local_HasFeature(features, 46);
  const bool escapeOption = static_cast<WORD>(r.value(1339)) != 0 && job->escapeValues[0] != 0;
  job->storePages = collation || r.value(1312) != 0 || escapeOption || duplexStoring ? 1 : 0;
  job->driverCollation = collation ? 1 : 0;
  job->reversedCollation = reversed ? 1 : 0;
  job->duplexStoring = duplexStoring ? 1 : 0;
  job->escapeEnabledOption = escapeOption ? 1 : 0;
  job->bannerPage = r.is(5149, 1) && !job->formRegistration ? 1 : 0;
  // Feature bit 18: the job header's attribute form.
  job->monochromeCapable = cmn_TestFeatureBit(features, 0x40000) ? 1 : 0;
  job->collate = r.is(18, 1) ? 1 : 0;
  job->option1320 = r.is(1320, 1) ? 1 : 0;
  const LONG jobType = r.value(334);
  job->jobType = jobType >= 1 && jobType <= 3 ? static_cast<DWORD>(jobType) : 0;
  // The slip-sheet value: none, empty or copy.
  job->option1313Kind = r.value(1313) == 0 ? 0 : r.value(441) != 0 ? 2 : 1;
  const bool bit38 = local_HasFeature(features, 38);
  job->backCover = bit38 && r.is(405, 1) ? 1 : 0;
  job->insertSheets = bit38 && r.is(406, 1) ? 1 : 0;
  job->backCoverTray = static_cast<SHORT>(r.value(408));
  job->insertSheetTray = static_cast<SHORT>(r.value(409));
  for (int i = 0; i < 20; ++i) job->insertSheetPages[i] = static_cast<SHORT>(r.value(static_cast<DDMID>(1834 + i)));

  job->specialOutput = job->bookletStapling || job->escapeEnabledOption || job->formRegistration ? 1 : 0;
  return 0;
}
