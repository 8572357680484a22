// Reading the settings of the page-layout preview: each through its
// display state (a hidden or disabled setting shows its value before
// reading), the colour mode directly, and the turn of the sheet.
#include <cstring>

#include "common/fmap.h"
#include "pvl-preview.h"

namespace {

// Fills the record that the preview rules work from. pvl_ReadSettings starts from the defaults,
// then walks a table of ids and fields, and pvl_ReadSetting overwrites a field only when the
// setting's display state allows it. The first failed read ends the reading, so later fields keep
// their defaults. The turn is derived last, because it depends on the orientation and page count
// just read.
constexpr LONG kReadFailed = 4;

// A state that can't be queried counts as a reason to keep the default, not as a failed read.
bool local_KeepsDefault(HWND page, DDMID id) {
  SHORT state = 0;
  if (!ui_GetSettingDisplayState(page, id, &state, nullptr)) return true;
  return state == 1 || state == 6 || state == 7;
}

void local_Store(int width, DWORD number, void* field) {
  if (width == 1) {
    *static_cast<BYTE*>(field) = static_cast<BYTE>(number);
  } else if (width == 2) {
    *static_cast<SHORT*>(field) = static_cast<SHORT>(number);
  } else {
    *static_cast<LONG*>(field) = static_cast<LONG>(number);
  }
}

LONG local_Direct(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id, int width, void* field) {
  WORD type = 0;
  DWORD size = 0;
  BYTE holder[8] = {};
  if (fmap_GetValue(id, devmode, printerData, &type, &size, holder) != 0) return kReadFailed;
  if (width == 0) {
    // Only the pointer is copied, so the text it points to must outlive the settings record.
    std::memcpy(field, holder, sizeof(const WCHAR*));
  } else {
    local_Store(width, static_cast<DWORD>(pv_HolderNumber(type, holder)), field);
  }
  return 0;
}

}  // namespace

// Fields not set here are 0, which selects family 0 and, as colour mode 0 isn't 1, leaves the
// colour rules on. Turn 1 agrees with orientation 1 and one page.
PreviewSettings pvl_DefaultSettings(void) {
  PreviewSettings s{};
  s.orientation = 1;
  s.turn = 1;
  s.duplex = 1;
  s.pagesPerSheet = 1;
  s.posterSize = 514;
  s.paperSize = 9;
  s.value458 = 2;
  s.value450 = 1;
  return s;
}

LONG pvl_ReadSetting(HWND page, DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id, int width,
                     void* field) {
  if (!field) return 1;
  if (local_KeepsDefault(page, id)) return 0;
  return local_Direct(devmode, printerData, id, width, field);
}

LONG pvl_ReadSettings(HWND page, DriverDevmode* devmode, PrinterDataBuffer* printerData, PreviewSettings* out) {
  if (!out) return 1;
  *out = pvl_DefaultSettings();
  if (!page || !devmode) return 1;
  PreviewSettings& s = *out;
  LONG collate = 0;
  // The field is untyped, so width must match the size of the member it points to; a larger one
  // would overwrite its neighbours.
  struct Field {
    DDMID id;
    int width;
    void* field;
  };
  // In the order of the record, the turn and the colour mode aside.
  const Field fields[] = {
      {294, 2, &s.rotation},   {7, 2, &s.orientation},   {18, 4, &collate},       {16, 2, &s.duplex},
      {1313, 4, &s.flag1313},  {295, 2, &s.pagesPerSheet}, {264, 2, &s.pageOrder}, {321, 2, &s.family},
      {296, 2, &s.posterSize}, {1285, 4, &s.flag1285},   {297, 0, &s.text297},    {320, 2, &s.staple},
      {341, 2, &s.punch},      {8, 2, &s.paperSize},     {322, 2, &s.value322},   {446, 1, &s.value446},
      {437, 1, &s.value437},   {441, 1, &s.value441},    {5154, 1, &s.value5154}, {445, 1, &s.value445},
      {1328, 4, &s.flag1328},  {332, 1, &s.banner},      {458, 1, &s.value458},   {339, 1, &s.value339},
      {1330, 4, &s.flag1330},  {448, 1, &s.value448},    {449, 1, &s.value449},   {450, 1, &s.value450},
  };
  LONG result = 0;
  for (const Field& f : fields) {
    // Read without asking for the display state, so a hidden colour mode still shows its real
    // value.
    if (f.id == 1313 && local_Direct(devmode, printerData, 270, 2, &s.colourMode) != 0) {
      result = kReadFailed;
      break;
    }
    if (pvl_ReadSetting(page, devmode, printerData, f.id, f.width, f.field) != 0) {
      result = kReadFailed;
      break;
    }
  }
  s.collate = collate == 1 ? 1 : 0;
  // An earlier failure skips this loop, and a failure inside it ends it through the result test.
  for (DDMID id = 1296; result == 0 && id <= 1301; ++id) {
    LONG flag = 0;
    if (pvl_ReadSetting(page, devmode, printerData, id, 4, &flag) != 0) {
      result = kReadFailed;
    } else if (flag != 0) {
      s.flag1296 = flag;
      break;
    }
  }
  // Page counts 1, 4 and 16 keep the sheet's orientation and the others swap it: orientation 1
  // with two pages gives turn 2, with four pages turn 1.
  bool common = s.pagesPerSheet == 1 || s.pagesPerSheet == 4 || s.pagesPerSheet == 16;
  s.turn = s.orientation == 1 ? (common ? 1 : 2) : (common ? 2 : 1);
  return result == 0 ? 0 : 3;
}
