// Defaults that follow the user's country, computed once per process.
#include <array>

#include "common/text.h"
#include "common/units.h"
#include "platform/platform.h"

namespace {

struct LocalCountryRow {
  WORD country;
  BYTE first;
  BYTE second;
};

constexpr std::array<LocalCountryRow, 47> kCountryTable = {{
    {1, 4, 0},   {2, 4, 0},
    {51, 3, 0},  {52, 3, 0},  {54, 3, 0},  {55, 3, 0},  {56, 3, 0},  {57, 3, 0},  {58, 3, 0},
    {60, 2, 0},  {63, 2, 0},  {65, 2, 0},  {66, 2, 0},  {82, 2, 0},  {886, 2, 0},
    {86, 2, 1},  {852, 2, 1},
    {81, 1, 0},
    {7, 0, 0},   {20, 0, 0},  {27, 0, 0},  {30, 0, 0},  {31, 0, 0},  {32, 0, 0},  {33, 0, 0},
    {34, 0, 0},  {36, 0, 0},  {39, 0, 0},  {40, 0, 0},  {41, 0, 0},  {43, 0, 0},  {44, 0, 0},
    {45, 0, 0},  {46, 0, 0},  {47, 0, 0},  {48, 0, 0},  {49, 0, 0},  {61, 0, 0},  {64, 0, 0},
    {90, 0, 0},  {91, 0, 0},  {212, 0, 0}, {351, 0, 0}, {353, 0, 0}, {358, 0, 0}, {359, 0, 0},
    {420, 0, 0},
}};

constexpr int kNotComputed = 255;
constexpr int kLocaleUnreadable = 254;

// Process-wide caches, set on first use without a lock.
int g_measureDefault = 0;  // 0: not computed
int g_countryDefault1 = kNotComputed;
int g_countryDefault2 = kNotComputed;

// The user's country code, or -1 when the locale cannot be read.
int local_CountryCode() {
  WCHAR text[16] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 16) <= 0) return -1;
  return cmn_WideToInt(text);
}

int local_CountryDefault(int column) {
  int country = local_CountryCode();
  if (country < 0) return kLocaleUnreadable;
  for (const LocalCountryRow& row : kCountryTable) {
    if (row.country == country) return column == 0 ? row.first : row.second;
  }
  return 0;
}

}  // namespace

// cmn_GetMeasureDefault: 1 (inch) or 2 (metric) for the user's country.
// asked: 0 answers 2 without looking. The answer is cached per process.
int cmn_GetMeasureDefault(BOOL asked) {
  if (!asked) return 2;
  if (g_measureDefault == 0) {
    int country = local_CountryCode();
    bool inch = country == 1 || country == 2 || (country >= 50 && country <= 59) ||
                (country >= 500 && country <= 599);
    g_measureDefault = inch ? 1 : 2;
  }
  return g_measureDefault;
}

// cmn_SetMeasureDefault: sets the cached measurement answer.
// value: 1 or 2; anything else is ignored.
void cmn_SetMeasureDefault(int value) {
  if (value == 1 || value == 2) g_measureDefault = value;
}

// cmn_GetCountryDefault1: the first country default (cached per process).
// Returns the table's value, 0 for an unknown country, 254 without a locale.
int cmn_GetCountryDefault1(void) {
  if (g_countryDefault1 == kNotComputed) g_countryDefault1 = local_CountryDefault(0);
  return g_countryDefault1;
}

// cmn_GetCountryDefault2: the second country default (cached per process).
// Returns the table's value, 0 for an unknown country, 254 without a locale.
int cmn_GetCountryDefault2(void) {
  if (g_countryDefault2 == kNotComputed) g_countryDefault2 = local_CountryDefault(1);
  return g_countryDefault2;
}

// cmn_ResetLocaleDefaults: forgets the cached answers (tests only).
// No arguments, no result.
void cmn_ResetLocaleDefaults(void) {
  g_measureDefault = 0;
  g_countryDefault1 = kNotComputed;
  g_countryDefault2 = kNotComputed;
}

// cmn_GetLocaleStamp: the cached answers and, while one is missing, the
// country they would be computed from.
void cmn_GetLocaleStamp(int stamp[4]) {
  if (!stamp) return;
  stamp[0] = g_measureDefault;
  stamp[1] = g_countryDefault1;
  stamp[2] = g_countryDefault2;
  const bool pending = g_measureDefault == 0 || g_countryDefault1 == kNotComputed || g_countryDefault2 == kNotComputed;
  stamp[3] = pending ? local_CountryCode() : 0;
}
