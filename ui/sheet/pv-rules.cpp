// The simple picture rules: the control pictures named by their records'
// extra data, the model's base picture, the model pictures assembled from
// the settings database's picture layers, and the state icons.
#include <cstring>
#include <vector>

#include "common/bytes.h"
#include "common/fmap.h"
#include "common/session.h"
#include "pv-pictures.h"
#include "ui-utils.h"

namespace {

// A setting of the page's settings: its type and the 8 bytes the field
// map wrote.
struct ReadValue {
  WORD type;
  DWORD size;
  BYTE holder[8];
};

bool local_Read(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id, ReadValue* out) {
  *out = {};
  if (!devmode) return false;
  return fmap_GetValue(id, devmode, printerData, &out->type, &out->size, out->holder) == 0;
}

DWORD local_Number(const ReadValue& value) { return static_cast<DWORD>(pv_HolderNumber(value.type, value.holder)); }

// The number a condition names, its stored bytes little-endian.
DWORD local_StoredNumber(const DddValue& value) {
  if (!value.data) return 0;
  std::span<const BYTE> bytes(static_cast<const BYTE*>(value.data), value.size);
  if (value.size >= 4) return cmn_GetLE32(bytes, 0);
  if (value.size >= 2) return cmn_GetLE16(bytes, 0);
  return value.size == 1 ? bytes[0] : 0;
}

bool local_SameText(const WCHAR* current, const DddValue& value) {
  if (!current || !value.data) return false;
  const auto* bytes = static_cast<const BYTE*>(value.data);
  size_t chars = value.size / 2;
  size_t i = 0;
  for (; i < chars; ++i) {
    WCHAR stored = static_cast<WCHAR>(cmn_LoadLE16(bytes + 2 * i));
    if (stored != current[i]) return false;
    if (stored == 0) return true;
  }
  return current[i] == 0;
}

// Whether the current value equals the condition's, by the setting's type;
// a type without a comparison never holds. -1 when unreadable.
int local_Equal(PictureWork* work, const DddAttribute& attr, bool* comparable) {
  ReadValue current{};
  if (!local_Read(work->devmode, work->printerData, static_cast<DDMID>(attr.ddmid), &current)) return -1;
  *comparable = true;
  switch (current.type) {
    case 1:
    case 4:
    case 5:
      return local_Number(current) == local_StoredNumber(attr.value);
    case 2:
    case 3:
      return (local_Number(current) & 0xFFFF) == (local_StoredNumber(attr.value) & 0xFFFF);
    case 8:
      return (local_Number(current) & 0xFF) == (local_StoredNumber(attr.value) & 0xFF);
    case 6: {
      const WCHAR* text = nullptr;
      std::memcpy(&text, current.holder, sizeof text);
      return local_SameText(text, attr.value);
    }
    default:
      *comparable = false;
      return 0;
  }
}

bool local_IsOptionId(LONG id) { return (id >= 4097 && id <= 4362) || id == 5123; }

constexpr DWORD kModelOptionBit = 0x100000;
constexpr DDMID kModelSkippedId = 4114;

bool local_Closes(BYTE link) { return link == 3 || link == 4; }

// The outcomes of a record's conditions; false when a setting is unreadable.
bool local_Evaluate(PictureWork* work, const DddLayerRecord* layer, bool skipOptionBit, std::vector<BYTE>* holds) {
  holds->assign(layer->conditions.size(), 0);
  for (size_t i = 0; i < layer->conditions.size(); ++i) {
    const DddAttribute& attr = layer->conditions[i].attr;
    if (work->controlId == PV_MODEL_OPTIONS && !local_IsOptionId(attr.ddmid)) continue;
    if (work->controlId == PV_MODEL_DOCUMENT && skipOptionBit && attr.ddmid == kModelSkippedId) continue;
    bool comparable = false;
    int equal = local_Equal(work, attr, &comparable);
    if (equal < 0) return false;
    if (!comparable) continue;
    (*holds)[i] = attr.op == 2 ? !equal : equal;
  }
  return true;
}

const UINT kIcons1199[5][2] = {{358, 1000}, {359, 999}, {360, 997}, {361, 996}, {362, 998}};
const UINT kIcons1205[5][2] = {{363, 368}, {364, 369}, {365, 370}, {366, 372}, {367, 371}};
// The row of a DDMID 267 key in the tables above; -1 outside them.
int local_KeyRow(LONG key) {
  static constexpr int kRows[9] = {0, 1, 2, 1, 3, 4, 4, 2, 3};
  return key >= 0 && key < 9 ? kRows[key] : -1;
}

}  // namespace

BOOL pv_LayerHolds(std::span<const DddCondition> conditions, std::span<const BYTE> holds) {
  size_t n = conditions.size();
  if (n == 0) return TRUE;
  bool last = false;
  size_t i = 0;
  while (i < n) {
    bool held = i < holds.size() && holds[i] != 0;
    BYTE link = conditions[i].link;
    last = held;
    if (held && local_Closes(link)) return TRUE;
    if (held && link == 2) {
      size_t j = i + 1;
      while (j < n && conditions[j].link == 2) ++j;
      if (j >= n) break;
      if (local_Closes(conditions[j].link)) return TRUE;
      i = j + 1;
      continue;
    }
    if (link == 2 || held) {
      // A failed alternative, or a holding part of a group: the next entry.
      ++i;
      continue;
    }
    // A failed condition ends its group; the search counts the entry itself.
    size_t k = i;
    while (k < n && !local_Closes(conditions[k].link)) ++k;
    i = k < n ? k + 1 : i + 1;
  }
  return last ? TRUE : FALSE;
}

// pv_BuildControlPicture: the bitmap whose number is the first word of the
// control record's extra data, as the only layer.
LONG pv_BuildControlPicture(PictureWork* work) {
  // The page writes its index; a page that does not answer leaves it.
  constexpr LONG kNoAnswer = -0x7FFFFFFF;
  LONG pageIndex = kNoAnswer;
  SendMessageW(work->page, WM_UI_GETPAGEINDEX, 0, reinterpret_cast<LPARAM>(&pageIndex));
  if (pageIndex == kNoAnswer) return PV_NO_OBJECT;
  const ControlRecord* record = ui_FindPageControl(work->page, pageIndex, work->controlId);
  const void* extra = ctl_GetExtraData(record);
  if (!extra) return PV_NO_PICTURE;
  DWORD number = 0;
  std::memcpy(&number, extra, sizeof number);
  return pv_AddResourceLayer(work, number, 0, 0);
}

// pv_BuildBasePicture: the model's base picture record as the only layer.
LONG pv_BuildBasePicture(PictureWork* work) {
  DdmSession* session = ui_GetDriverData(work->page);
  if (!session) return PV_BAD_DATABASE;
  std::vector<BYTE> dib;
  if (ddd_GetBasePicture(&session->main, &session->linked, &dib, nullptr, nullptr) != DDD_OK) return PV_BAD_DATABASE;
  HBITMAP bitmap = nullptr;
  LONG result = pv_LoadDibPicture(work->control, dib, &work->palette, &bitmap);
  if (result != PV_OK) return result;
  return pv_AppendLayer(work, bitmap, 0, 0);
}

// pv_BuildModelPicture: every picture-layer record whose conditions hold,
// in the database's order.
LONG pv_BuildModelPicture(PictureWork* work) {
  DdmSession* session = ui_GetDriverData(work->page);
  if (!session) return PV_BAD_DATABASE;
  DWORD words[2] = {};
  cmn_GetFeatureBits(&session->main, words);
  bool skipOptionBit = (words[0] & kModelOptionBit) != 0;
  std::vector<BYTE> holds;
  for (DWORD index = 1;; ++index) {
    DddRecord* record = nullptr;
    int status = ddd_GetNthRecord(DDD_PARSE_FULL, &session->main, &session->linked, 9, index, &record);
    if (status == DDD_ERR_NOT_FOUND) break;
    if (status != DDD_OK || !record) return PV_BAD_DATABASE;
    const auto* layer = static_cast<const DddLayerRecord*>(record);
    LONG result = PV_OK;
    if (!local_Evaluate(work, layer, skipOptionBit, &holds)) {
      result = PV_BAD_SETTING;
    } else if (pv_LayerHolds(layer->conditions, holds)) {
      SHORT x = 0;
      SHORT y = 0;
      std::vector<BYTE> dib;
      if (ddd_GetLayerPicture(&session->main, &session->linked, record, &x, &y, &dib) != DDD_OK) {
        result = PV_BAD_DATABASE;
      } else {
        HBITMAP bitmap = nullptr;
        result = pv_LoadDibPicture(work->control, dib, &work->palette, &bitmap);
        if (result == PV_OK) result = pv_AppendLayer(work, bitmap, x, y);
      }
    }
    ddd_FreeRecord(&record, 9);
    if (result != PV_OK) return result;
  }
  return PV_OK;
}

UINT pv_StateIconNumber(LONG controlId, LONG first, LONG second) {
  switch (controlId) {
    case PV_STATE_ICON_1:
    case PV_STATE_ICON_2: {
      int row = local_KeyRow(first);
      if (row < 0) return 0;
      BYTE byte = static_cast<BYTE>(second);
      if (controlId == PV_STATE_ICON_1) return kIcons1199[row][byte == 2 || byte == 3 ? 1 : 0];
      return kIcons1205[row][byte == 1 || byte == 3 ? 1 : 0];
    }
    case PV_STATE_ICON_3:
      return first != 0 ? (second != 0 ? 803 : 804) : (second != 0 ? 805 : 806);
    case PV_STATE_ICON_4:
      return first != 0 ? (second != 0 ? 802 : 808) : (second != 0 ? 801 : 807);
    default:
      return 0;
  }
}

LONG pv_SetStateIcon(HWND page, LONG controlId) {
  HWND control = GetDlgItem(page, controlId);
  if (!control) return PV_NO_OBJECT;
  bool byKey = controlId == PV_STATE_ICON_1 || controlId == PV_STATE_ICON_2;
  DDMID firstId = byKey ? 267 : 1291;
  DDMID secondId = byKey ? 437 : 322;
  DriverDevmode* devmode = nullptr;
  PrinterDataBuffer* printerData = nullptr;
  ui_GetPageSettings(page, &devmode, &printerData);
  ReadValue first{};
  ReadValue second{};
  if (!local_Read(devmode, printerData, firstId, &first) || !local_Read(devmode, printerData, secondId, &second)) {
    return PV_BAD_SETTING;
  }
  UINT number = pv_StateIconNumber(controlId, static_cast<LONG>(local_Number(first)),
                                   static_cast<LONG>(local_Number(second)));
  if (number == 0) return PV_BAD_ARGUMENTS;
  HICON icon = LoadIconW(ui_GetResourceModule(), MAKEINTRESOURCEW(number));
  if (!icon) return PV_NO_PICTURE;
  SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  return PV_OK;
}
