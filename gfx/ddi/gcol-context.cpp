// The job's colour context: the colour options read from the settings, the
// matrices, gray adjustments, table and ICC transforms built from them, the
// colorbridge binding, and the warning when a profile cannot be used.
#include <array>
#include <cstring>

#include "common/fmap.h"
#include "gcol.h"

// The position is the value of setting 287. gcol_ReadOptions checks it against a literal 6 before
// indexing, so a longer table needs that limit changed too.
const std::array<int, 6> ColourTemperatureTable = {5000, 6500, 9300, 0, 10, 14};
// Indexed by setting 288 under a literal limit of 10. Entries are tenths: position 3 holds 22, a
// gamma of 2.2.
const std::array<int, 10> GammaTable = {10, 14, 18, 22, 26, 0, 6, 17, 0, 0};

namespace {

// Ids 270, 291, 1326 and 1327 are defined again in gcol-convert.cpp, so a change to one of them
// has to be made in both places.
constexpr WORD kColorMode = 270;
constexpr WORD kAdjustKinds = 273;
constexpr WORD kCorrectionKind = 286;
constexpr WORD kTemperature = 287;
constexpr WORD kGamma = 288;
constexpr WORD kEnhancementMode = 291;
constexpr WORD kProfile1On = 1303;
constexpr WORD kProfile2On = 1304;
constexpr WORD kProfile2IsProfile1 = 1305;
constexpr WORD kPerKindAdjust = 1314;
constexpr WORD kTextBlack = 1326;
constexpr WORD kGraphicsBlack = 1327;
constexpr WORD kProfile1Name = 1832;
constexpr WORD kProfile2Name = 1833;

// Brightness, saturation and contrast of text, graphics, images and all.
constexpr std::array<std::array<WORD, 3>, 4> kAdjustIds = {{
    {275, 279, 283},
    {276, 280, 284},
    {277, 281, 285},
    {274, 278, 282},
}};

// Bytes of an ANSI profile path.
constexpr int kAnsiPathBytes = 258;

constexpr WCHAR kWarningCaption[] = u"警告";
constexpr WCHAR kWarningText[] = u"ICCプロファイルが使用できません。\n色補正を実施せず印刷処理を続行します。";
constexpr UINT kWarningString = 1;
constexpr UINT kLanguageString = 17;

bool local_Read(const ColourSettingsSource* settings, WORD id, LONG* value) {
  return gcol_ReadSetting(settings, id, value) == 0;
}

// A text setting copied into out (cut at its size); false when it does not read.
bool local_ReadText(const ColourSettingsSource* settings, WORD id, WCHAR* out, size_t chars) {
  // Emptied before the read, so a failure leaves an empty string; chars must be at least 1.
  out[0] = 0;
  WORD type = 0;
  DWORD size = 0;
  alignas(8) BYTE raw[8] = {};
  if (fmap_GetValue(id, settings->devmode, settings->printerData, &type, &size, raw) != 0) return false;
  const WCHAR* text = nullptr;
  // For a text setting the raw bytes hold a pointer to the characters, not the characters
  // themselves.
  std::memcpy(&text, raw, sizeof text);
  // A null pointer counts as a successful read of an empty name.
  if (!text) return true;
  size_t n = 0;
  // size counts bytes, hence the division. One place is kept for the terminator: with chars 4, a
  // ten-character text gives three characters and a zero in out[3].
  for (; n + 1 < chars && n < size / sizeof(WCHAR) && text[n]; ++n) out[n] = text[n];
  out[n] = 0;
  return true;
}

// Stops at the first value that does not read, leaving the earlier ones of the row stored; the
// caller then gives up the whole read.
bool local_ReadTriple(const ColourSettingsSource* settings, int row, ColourOptions* options) {
  for (size_t i = 0; i < 3; ++i) {
    LONG value = 0;
    if (!local_Read(settings, kAdjustIds[row][i], &value)) return false;
    options->adjust[row][i] = static_cast<SHORT>(value);
  }
  return true;
}

// A row of three zeros asks for no change, so it earns no matrix flag and no gray flag.
bool local_TripleSet(const ColourOptions* options, int row) {
  return options->adjust[row][0] != 0 || options->adjust[row][1] != 0 || options->adjust[row][2] != 0;
}

// An empty name fails, and so does a path that needs more than 258 bytes with its terminator:
// WideCharToMultiByte returns 0 then instead of cutting it.
int local_LoadProfile(ColourTransform* transform, const WCHAR* name) {
  char path[kAnsiPathBytes] = {};
  if (!name[0]) return -1;
  if (WideCharToMultiByte(CP_ACP, 0, name, -1, path, kAnsiPathBytes, nullptr, nullptr) <= 0) return -1;
  return icc_LoadProfile(transform, path);
}

// String 17 holds the language identifier as decimal text; 1037 is Hebrew and 1025 Arabic. Without
// resources the layout stays left to right.
bool local_IsRightToLeft(HMODULE resources) {
  WCHAR language[16] = {};
  if (!resources || LoadStringW(resources, kLanguageString, language, 16) <= 0) return false;
  return lstrcmpiW(language, u"1037") == 0 || lstrcmpiW(language, u"1025") == 0;
}

// The profile warning; true when the user goes on without the transform.
bool local_ConfirmWithoutProfile(HMODULE resources, const WCHAR* name) {
  WCHAR format[512] = {};
  WCHAR text[1024] = {};
  // The resource text serves as a format that takes the profile name. With no resources, no name
  // or no such string, the built-in text is shown without the name.
  if (resources && name && name[0] && LoadStringW(resources, kWarningString, format, 512) > 0)
    wsprintfW(text, format, name);
  else
    lstrcpynW(text, kWarningText, 1024);
  UINT style = MB_OKCANCEL | MB_ICONINFORMATION;
  if (local_IsRightToLeft(resources)) style |= MB_RIGHT | MB_RTLREADING;
  // Anything but OK counts as a refusal, including the 0 that MessageBoxW returns when it cannot
  // show the box.
  return MessageBoxW(GetActiveWindow(), text, kWarningCaption, style) == IDOK;
}

}  // namespace

// gcol_ReadOptions: reads the job's colour settings into options and the option flags.
// All arguments required (null: -1). Returns 0, or -1 when a setting does not read.
int gcol_ReadOptions(const ColourSettingsSource* settings, ColourOptions* options, WORD* flags,
                     BYTE* enhancementMode) {
  if (!settings || !options || !flags || !enhancementMode) return -1;
  *options = ColourOptions{};
  *flags = 0;
  *enhancementMode = 0;
  LONG colourMode = 0, perKind = 0, kinds = 0, correction = 0, textBlack = 0, graphicsBlack = 0, enhance = 0;
  if (!local_Read(settings, kColorMode, &colourMode) || !local_Read(settings, kPerKindAdjust, &perKind) ||
      !local_Read(settings, kAdjustKinds, &kinds) || !local_Read(settings, kCorrectionKind, &correction) ||
      !local_Read(settings, kTextBlack, &textBlack) || !local_Read(settings, kGraphicsBlack, &graphicsBlack) ||
      !local_Read(settings, kEnhancementMode, &enhance))
    return -1;
  // Flags are gathered here and stored at the end, so a setting that fails halfway leaves the
  // caller's flags and enhancement mode at 0.
  WORD f = 0;
  // With separate adjustments, bits 1, 2 and 4 of kinds switch on text, graphics and images: kinds
  // 5 reads the text and image rows and skips graphics.
  if (perKind == 1) {
    if (kinds & 1) {
      if (!local_ReadTriple(settings, GCOL_ADJUST_TEXT, options)) return -1;
      if (local_TripleSet(options, GCOL_ADJUST_TEXT)) {
        f |= GCOL_OPT_TEXT_MATRIX;
        if (colourMode != 1 && textBlack == 1) f |= GCOL_OPT_TEXT_GRAY;
      }
    }
    if (kinds & 2) {
      if (!local_ReadTriple(settings, GCOL_ADJUST_GRAPHICS, options)) return -1;
      if (local_TripleSet(options, GCOL_ADJUST_GRAPHICS)) {
        f |= GCOL_OPT_GRAPHICS_MATRIX;
        if (colourMode != 1 && graphicsBlack == 1) f |= GCOL_OPT_GRAPHICS_GRAY;
      }
    }
    if (kinds & 4) {
      if (!local_ReadTriple(settings, GCOL_ADJUST_IMAGE, options)) return -1;
      if (local_TripleSet(options, GCOL_ADJUST_IMAGE)) f |= GCOL_OPT_IMAGE_MATRIX;
    }
  } else if (kinds & 7) {
    // One of the three bits is enough here: kinds 2 alone brings in the common row, which
    // gcol_BindEnhancer then applies to text, graphics and images alike.
    if (!local_ReadTriple(settings, GCOL_ADJUST_COMMON, options)) return -1;
    if (local_TripleSet(options, GCOL_ADJUST_COMMON)) {
      f |= GCOL_OPT_COMMON_MATRIX;
      if (colourMode != 1 && (textBlack == 1 || graphicsBlack == 1)) f |= GCOL_OPT_COMMON_GRAY;
    }
  }
  if (correction == 1) {
    LONG temperature = 0, gamma = 0;
    if (!local_Read(settings, kTemperature, &temperature) || !local_Read(settings, kGamma, &gamma)) return -1;
    // A position outside the tables leaves the temperature step off without failing the read.
    // Temperature 1 with gamma 3 gives 6500 and 22.
    if (temperature >= 0 && temperature < 6 && gamma >= 0 && gamma < 10) {
      options->temperature = ColourTemperatureTable[static_cast<size_t>(temperature)];
      options->gammaTenths = GammaTable[static_cast<size_t>(gamma)];
      f |= GCOL_OPT_TABLE;
    }
  }
  if (correction == 2) {
    LONG profile1 = 0, profile2 = 0;
    if (!local_Read(settings, kProfile1On, &profile1)) return -1;
    // The name is read even when profile 1 is switched off, because the test for profile 2 looks
    // at it as well.
    if (!local_ReadText(settings, kProfile1Name, options->profile1, GCOL_PROFILE_CHARS)) return -1;
    if (profile1 == 1 && options->profile1[0]) f |= GCOL_OPT_ICC1;
    if (!local_Read(settings, kProfile2On, &profile2)) return -1;
    if (profile2 == 1) {
      LONG same = 0;
      if (!local_Read(settings, kProfile2IsProfile1, &same)) return -1;
      if (!local_ReadText(settings, kProfile2Name, options->profile2, GCOL_PROFILE_CHARS)) return -1;
      options->profile2IsProfile1 = same == 1;
      if ((same == 1 && options->profile1[0]) || (same == 0 && options->profile2[0])) f |= GCOL_OPT_ICC2;
    }
  }
  if (enhance != 0) f |= GCOL_OPT_ENHANCE;
  *flags = f;
  *enhancementMode = static_cast<BYTE>(enhance);
  return 0;
}

// gcol_BindEnhancer: builds what the context's option flags ask for.
// context, options (null: -1); printer: colorbridge file names. Returns 0, or -3 / -4 for a failed profile.
int gcol_BindEnhancer(ColourContext* context, const ColourOptions* options, HANDLE printer) {
  if (!context || !options) return -1;
  // The flags come from the context and the values from options, so gcol_ReadOptions must have
  // filled both first.
  const WORD f = context->options;
  if (f & GCOL_OPT_COMMON_MATRIX) {
    const SHORT* a = options->adjust[GCOL_ADJUST_COMMON];
    // The three pointers share one matrix inside the context and own nothing. If the build fails
    // they stay null, and the conversions skip the matrix step.
    if (clr_BuildAdjustMatrix(&context->matrices[0], a[0], a[1], a[2]) == 0)
      context->textMatrix = context->graphicsMatrix = context->imageMatrix = &context->matrices[0];
  } else {
    // Flags, slots and the first three rows of adjust must keep the same order: text, graphics,
    // images.
    constexpr std::array<WORD, 3> kMatrixFlags = {GCOL_OPT_TEXT_MATRIX, GCOL_OPT_GRAPHICS_MATRIX,
                                                  GCOL_OPT_IMAGE_MATRIX};
    ColourMatrix** slots[3] = {&context->textMatrix, &context->graphicsMatrix, &context->imageMatrix};
    for (size_t k = 0; k < 3; ++k) {
      const SHORT* a = options->adjust[k];
      if ((f & kMatrixFlags[k]) && clr_BuildAdjustMatrix(&context->matrices[k], a[0], a[1], a[2]) == 0)
        *slots[k] = &context->matrices[k];
    }
  }
  if (f & GCOL_OPT_COMMON_GRAY) {
    const SHORT* a = options->adjust[GCOL_ADJUST_COMMON];
    // Gray takes brightness and contrast, columns 0 and 2; saturation has no effect on a gray
    // value.
    if (clr_BuildGrayAdjust(&context->grays[0], a[0], a[2]) == 0)
      context->textGray = context->graphicsGray = &context->grays[0];
  } else {
    const SHORT* t = options->adjust[GCOL_ADJUST_TEXT];
    const SHORT* g = options->adjust[GCOL_ADJUST_GRAPHICS];
    if ((f & GCOL_OPT_TEXT_GRAY) && clr_BuildGrayAdjust(&context->grays[0], t[0], t[2]) == 0)
      context->textGray = &context->grays[0];
    if ((f & GCOL_OPT_GRAPHICS_GRAY) && clr_BuildGrayAdjust(&context->grays[1], g[0], g[2]) == 0)
      context->graphicsGray = &context->grays[1];
  }
  // The table and profile 1 both use transforms[0]. gcol_ReadOptions keeps them apart, since the
  // correction setting is either 1 or 2.
  if ((f & GCOL_OPT_TABLE) &&
      icc_BuildTemperatureTransform(&context->transforms[0], options->temperature, options->gammaTenths) == 0)
    context->tableA = &context->transforms[0];

  int result = 0;
  if (f & GCOL_OPT_ICC1) {
    if (local_LoadProfile(&context->transforms[0], options->profile1) == 0)
      context->icc1 = &context->transforms[0];
    else
      result = GCOL_PROFILE1_FAILED;
  }
  // Profile 2 is not tried after profile 1 has failed, so one result names one profile and the
  // user is asked once.
  if ((f & GCOL_OPT_ICC2) && result == 0) {
    if (options->profile2IsProfile1) {
      // Both pointers now name transforms[0]; the record is still freed once, through its slot.
      context->icc2 = context->icc1;
    } else if (local_LoadProfile(&context->transforms[1], options->profile2) == 0) {
      context->icc2 = &context->transforms[1];
    } else {
      result = GCOL_PROFILE2_FAILED;
    }
  }
  // Runs even after a profile failure, because the user may choose to go on with this context. A
  // missing bridge does not change the result.
  if (f & GCOL_OPT_ENHANCE) gcol_BindColourBridge(context, printer);
  return result;
}

// gcol_CreateContext: the job's colour context from its settings; a profile
// that cannot be used is asked about once. Returns 0, -1 bad input or settings, -2 no memory, -3 / -4 cancelled.
int gcol_CreateContext(ColourContext** out, const ColourSettingsSource* settings, HMODULE resources,
                       HANDLE printer) {
  if (!out) return -1;
  *out = nullptr;
  if (!settings) return -1;
  // GPTR zeroes the memory, so pointers not set later read as null, which the conversions take as
  // a step that is off.
  auto* context = static_cast<ColourContext*>(GlobalAlloc(GPTR, sizeof(ColourContext)));
  if (!context) return -2;
  // Both transforms are initialised before anything can fail, as gcol_DestroyContext frees both on
  // the failure path.
  icc_InitTransform(&context->transforms[0]);
  icc_InitTransform(&context->transforms[1]);
  ColourOptions options{};
  int result = gcol_ReadOptions(settings, &options, &context->options, &context->enhancementMode);
  if (result == 0) result = gcol_BindEnhancer(context, &options, printer);
  if (result == GCOL_PROFILE1_FAILED || result == GCOL_PROFILE2_FAILED) {
    const WCHAR* name = result == GCOL_PROFILE1_FAILED ? options.profile1 : options.profile2;
    // After OK the context is kept with the failed profile's pointer null. When profile 2 failed,
    // text and graphics still use profile 1 while images go without an ICC step.
    if (local_ConfirmWithoutProfile(resources, name)) result = 0;
  }
  if (result != 0) {
    gcol_DestroyContext(context);
    return result;
  }
  *out = context;
  return 0;
}

// gcol_DestroyContext: releases the transforms, the bridge and the context.
// context (null: nothing). Returns 0.
int gcol_DestroyContext(ColourContext* context) {
  if (!context) return 0;
  // Shared records are released once, through their own slot.
  if (context->icc2 == context->icc1) context->icc2 = nullptr;
  // These pointers only refer to the two slots freed below, so clearing them releases nothing.
  context->tableA = context->icc1 = context->icc2 = nullptr;
  icc_FreeTransform(&context->transforms[0]);
  icc_FreeTransform(&context->transforms[1]);
  // Must come before GlobalFree: the bridge's module, entry points and library handle are stored
  // in the context.
  gcol_ReleaseColourBridge(context);
  GlobalFree(context);
  return 0;
}
