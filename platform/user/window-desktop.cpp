// The desktop's facts: system metrics, system colours and their brushes,
// the non-client metrics, and beeps.
//
// System colours (the classic scheme; index: red, green, blue):
//   0 scroll bar 212,208,200      1 background 58,110,165     2 active caption 10,36,106
//   3 inactive caption 128,128,128 4 menu 212,208,200        5 window 255,255,255
//   6 window frame 0,0,0         7 menu text 0,0,0           8 window text 0,0,0
//   9 caption text 255,255,255   10 active border 212,208,200 11 inactive border 212,208,200
//   12 app workspace 128,128,128 13 highlight 10,36,106      14 highlight text 255,255,255
//   15 button face 212,208,200   16 button shadow 128,128,128 17 grey text 128,128,128
//   18 button text 0,0,0         19 inactive caption text 212,208,200 20 button highlight 255,255,255
//   21 3-D dark shadow 64,64,64  22 3-D light 212,208,200    23 info text 0,0,0
//   24 info background 255,255,225 25 (unused) 181,181,181  26 hot light 0,0,128
//   27 gradient active caption 166,202,240 28 gradient inactive caption 192,192,192
//   29 menu highlight 10,36,106  30 menu bar 212,208,200
#include <deque>
#include <mutex>

#include "../gdidc/gdidc-private.h"
#include "platform/gdi-draw.h"
#include "user-private.h"

namespace {

constexpr COLORREF kSysColours[] = {
    RGB(212, 208, 200), RGB(58, 110, 165),   RGB(10, 36, 106),    RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),        RGB(0, 0, 0),        RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200),  RGB(128, 128, 128),  RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128),  RGB(128, 128, 128),  RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),     RGB(212, 208, 200),  RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(181, 181, 181), RGB(0, 0, 128),      RGB(166, 202, 240),  RGB(192, 192, 192), RGB(10, 36, 106),
    RGB(212, 208, 200),
};
constexpr int kSysColourCount = static_cast<int>(sizeof(kSysColours) / sizeof(kSysColours[0]));
static_assert(kSysColourCount == COLOR_MENUBAR + 1);

struct MetricRow {
  int index;
  int value;
};

// Metrics that do not follow the screen.
constexpr MetricRow kMetrics[] = {
    {SM_CXVSCROLL, 17},   {SM_CYHSCROLL, 17},   {SM_CYCAPTION, 18},     {SM_CXBORDER, 1},       {SM_CYBORDER, 1},
    {SM_CXDLGFRAME, 3},   {SM_CYDLGFRAME, 3},   {SM_CYVTHUMB, 17},      {SM_CXHTHUMB, 17},      {SM_CXICON, 32},
    {SM_CYICON, 32},      {SM_CXCURSOR, 32},    {SM_CYCURSOR, 32},      {SM_CYMENU, 19},        {SM_CYVSCROLL, 17},
    {SM_CXHSCROLL, 17},   {SM_CXMIN, 112},      {SM_CYMIN, 27},         {SM_CXSIZE, 18},        {SM_CYSIZE, 18},
    {SM_CXFRAME, 4},      {SM_CYFRAME, 4},      {SM_CXDOUBLECLK, 4},    {SM_CYDOUBLECLK, 4},    {SM_CXICONSPACING, 75},
    {SM_CYICONSPACING, 75}, {SM_CXEDGE, 2},     {SM_CYEDGE, 2},         {SM_CXSMICON, 16},      {SM_CYSMICON, 16},
    {SM_CXMENUCHECK, 13}, {SM_CYMENUCHECK, 13}, {SM_CMONITORS, 1},
};

struct BeepState {
  std::mutex lock;
  std::deque<UINT> beeps;
};

BeepState& local_Beeps() {
  static auto* state = new BeepState;
  return *state;
}

void local_ResetBeeps() {
  BeepState& state = local_Beeps();
  std::lock_guard<std::mutex> guard(state.lock);
  state.beeps.clear();
}

[[maybe_unused]] const bool g_beepsHooked = (plat_AddResetHook(local_ResetBeeps), true);

// The message font: "MS Shell Dlg", 11 pixels at 96 dots per inch.
void local_MessageFont(LOGFONTW* font, LONG weight) {
  *font = LOGFONTW{};
  font->lfHeight = -gdc_MulDiv(8, gdc_Display().dpi, 72);
  font->lfWeight = weight;
  font->lfCharSet = DEFAULT_CHARSET;
  static constexpr char16_t kFace[] = u"MS Shell Dlg";
  for (size_t i = 0; i < sizeof(kFace) / sizeof(kFace[0]); ++i) font->lfFaceName[i] = kFace[i];
}

}  // namespace

// GetSystemMetrics: a metric of the documented table.
// 0 for another index.
PLATAPI int GetSystemMetrics(int index) {
  const SIZE screen = gdc_ScreenSize();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
      return screen.cx;
    case SM_CYSCREEN:
      return screen.cy;
    case SM_CYFULLSCREEN:
      return screen.cy - 18;
    default:
      break;
  }
  for (const MetricRow& row : kMetrics)
    if (row.index == index) return row.value;
  return 0;
}

// GetSysColor: a colour of the table.
// 0 for another index.
PLATAPI DWORD GetSysColor(int index) {
  if (index < 0 || index >= kSysColourCount) return 0;
  return kSysColours[index];
}

// GetSysColorBrush: the stock brush of a system colour.
// Null for another index.
PLATAPI HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= kSysColourCount) return nullptr;
  return gdc_SysColourBrush(index, kSysColours[index]);
}

// SystemParametersInfoW: the non-client metrics, the work area, the icon font.
// FALSE for other actions or a bad record.
PLATAPI BOOL SystemParametersInfoW(UINT action, UINT param, PVOID data, UINT winIni) {
  (void)winIni;
  if (data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  switch (action) {
    case SPI_GETNONCLIENTMETRICS: {
      auto* metrics = static_cast<NONCLIENTMETRICSW*>(data);
      if (metrics->cbSize != sizeof(NONCLIENTMETRICSW) || (param != 0 && param != sizeof(NONCLIENTMETRICSW))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      *metrics = NONCLIENTMETRICSW{};
      metrics->cbSize = sizeof(NONCLIENTMETRICSW);
      metrics->iBorderWidth = 1;
      metrics->iScrollWidth = 17;
      metrics->iScrollHeight = 17;
      metrics->iCaptionWidth = 18;
      metrics->iCaptionHeight = 18;
      local_MessageFont(&metrics->lfCaptionFont, FW_BOLD);
      metrics->iSmCaptionWidth = 12;
      metrics->iSmCaptionHeight = 15;
      local_MessageFont(&metrics->lfSmCaptionFont, FW_BOLD);
      metrics->iMenuWidth = 18;
      metrics->iMenuHeight = 18;
      local_MessageFont(&metrics->lfMenuFont, FW_NORMAL);
      local_MessageFont(&metrics->lfStatusFont, FW_NORMAL);
      local_MessageFont(&metrics->lfMessageFont, FW_NORMAL);
      return TRUE;
    }
    case SPI_GETWORKAREA: {
      const SIZE screen = gdc_ScreenSize();
      *static_cast<RECT*>(data) = RECT{0, 0, screen.cx, screen.cy};
      return TRUE;
    }
    case SPI_GETICONTITLELOGFONT:
      local_MessageFont(static_cast<LOGFONTW*>(data), FW_NORMAL);
      return TRUE;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

// MessageBeep: recorded for tests.
PLATAPI BOOL MessageBeep(UINT type) {
  BeepState& state = local_Beeps();
  std::lock_guard<std::mutex> guard(state.lock);
  state.beeps.push_back(type);
  return TRUE;
}

PLATAPI DWORD plat_BeepCount(void) {
  BeepState& state = local_Beeps();
  std::lock_guard<std::mutex> guard(state.lock);
  return static_cast<DWORD>(state.beeps.size());
}

PLATAPI UINT plat_BeepGet(DWORD index) {
  BeepState& state = local_Beeps();
  std::lock_guard<std::mutex> guard(state.lock);
  return index < state.beeps.size() ? state.beeps[index] : 0;
}

PLATAPI void plat_BeepClear(void) { local_ResetBeeps(); }
