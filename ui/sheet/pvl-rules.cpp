// The rules of the page-layout preview: index digits from the settings,
// the rules of the three layout families and of the icon column, the rows
// they collect, and the layers loaded from them.
#include "common/session.h"
#include "pvl-preview.h"
#include "ui-utils.h"

namespace {

// Turns the settings of one preview into table rows and then into bitmap layers.
// pvl_BuildPagePreview reads the settings, has pvl_CollectRows fill a row list and loads the
// layers in list order. A rule builds a mixed-radix index from small helpers that answer -1 for a
// setting they can't place, then hands it to a Collector, which looks up the row in the rule's
// slice. The digits must come in the order and with the bases the slice was laid out by. A failed
// rule adds no row but doesn't stop the rules after it.
constexpr LONG kRuleFailed = 1;
// The same number as pvl_ReadSettings gives for a failed read, so the final result alone doesn't
// tell the two apart.
constexpr LONG kNoFamily = 3;

// An index under construction: each digit multiplies by its base and adds
// its value; an invalid digit (-1) spoils it.
struct Index {
  LONG value;
  bool ok;
};

// The first digit ends up the most significant: 1 of base 2 and then 2 of base 3 give 1, then 1 *
// 3 + 2 = 5. Once ok is false, no later digit can restore it.
void local_Digit(Index* index, LONG base, LONG digit) {
  if (digit < 0 || digit >= base) index->ok = false;
  if (index->ok) index->value = index->value * base + digit;
}

LONG local_O(const PreviewSettings& s) { return s.orientation == 1 ? 0 : (s.orientation == 2 ? 1 : -1); }

// Rotation 1 counts only with orientation 2, and rotation 2 only with orientation 1; otherwise
// both share digit 0 with rotation 0.
LONG local_R(const PreviewSettings& s) {
  switch (s.rotation) {
    case 0:
      return 0;
    case 1:
      return s.orientation == 2 ? 1 : 0;
    case 2:
      return s.orientation == 1 ? 1 : 0;
    default:
      return -1;
  }
}

// One page adds no digit, two pages a base-2 digit, other counts a base-4 digit. An order that
// belongs to another page count, such as 1 with four pages, spoils the index.
void local_N(Index* index, const PreviewSettings& s) {
  if (s.pagesPerSheet == 1) return;
  if (s.pagesPerSheet == 2) {
    local_Digit(index, 2, s.pageOrder == 1 ? 0 : (s.pageOrder == 2 ? 1 : -1));
  } else {
    local_Digit(index, 4, s.pageOrder >= 3 && s.pageOrder <= 6 ? s.pageOrder - 3 : -1);
  }
}

// Values 1 and 2 give opposite digits for a valid sheet. The orientation decides for one page or
// rotation 0, else the rotation: with four pages and rotation 1, value 1 gives 0 and value 2 gives
// 1.
LONG local_K(const PreviewSettings& s) {
  bool single = s.pagesPerSheet == 1 || s.rotation == 0;
  switch (s.value437) {
    case 0:
      return 0;
    case 3:
      return 1;
    case 1:
      if (!single) return s.rotation == 2 ? 1 : 0;
      return s.orientation == 2 ? 1 : 0;
    case 2:
      if (!single) return s.rotation == 1 ? 1 : 0;
      return s.orientation == 1 ? 1 : 0;
    default:
      return -1;
  }
}

// The pairing of duplex and turn selects which punch and staple values set the digit; staple 6
// does so in both pairings. A duplex other than 2 or 3 gives -1.
LONG local_F(const PreviewSettings& s) {
  bool longPair = (s.duplex == 2 && s.turn == 1) || (s.duplex == 3 && s.turn == 2);
  bool shortPair = (s.duplex == 2 && s.turn == 2) || (s.duplex == 3 && s.turn == 1);
  if (longPair) return s.punch == 3 || (s.staple >= 4 && s.staple <= 6) ? 1 : 0;
  if (shortPair) return s.punch == 4 || (s.staple >= 6 && s.staple <= 8) ? 1 : 0;
  return -1;
}

LONG local_S(const PreviewSettings& s) { return s.value322 == 0 ? 0 : (s.value322 == 1 ? 1 : -1); }

LONG local_G(const PreviewSettings& s) {
  switch (s.posterSize) {
    case 514:
      return 0;
    case 771:
      return 1;
    case 1028:
      return 2;
    default:
      return -1;
  }
}

// The start of the pages-per-sheet groups of A1 (4, 8, 16) and A2/A4.
LONG local_PagesGroup(SHORT pages, std::initializer_list<SHORT> values) {
  LONG i = 0;
  for (SHORT v : values) {
    if (v == pages) return i;
    ++i;
  }
  return -1;
}

// Collects the rows of a run of rules and keeps the last non-zero result.
struct Collector {
  PreviewRows* out;
  // A rule that succeeds leaves this alone, so an earlier failure survives to the end of the run.
  LONG last;

  void fail() { last = kRuleFailed; }
  // Adds the row of a finished index (a failed index fails the rule).
  void add(int slice, const Index& index) {
    if (!index.ok) {
      fail();
      return;
    }
    LONG count = 0;
    const PreviewLayerRow* rows = pvl_GetSlice(slice, &count);
    // Stops an index that runs past the slice. A wrong digit order that stays inside it would go
    // unnoticed and pick another bitmap.
    if (!rows || index.value < 0 || index.value >= count) {
      fail();
      return;
    }
    // An empty row is a success that draws nothing. Family 0 adds at most nine rows and the icons
    // six, so 15 of the 16 places are used; beyond the limit rows would be dropped without a
    // failure.
    if (rows[index.value].bitmap != 0 && out->count < PVL_MAX_ROWS) out->rows[out->count++] = rows[index.value];
  }
  void add(int slice, LONG value) { add(slice, Index{value, value >= 0}); }
};

void local_FamilyZero(const PreviewSettings& s, Collector* c) {
  // A0
  c->add(PVL_A0, s.turn == 1 ? 0 : (s.turn == 2 ? 1 : -1));
  // A1
  {
    Index index{0, true};
    int slice = PVL_A1_1;
    switch (s.pagesPerSheet) {
      case 1:
        local_Digit(&index, 2, local_O(s));
        break;
      case 2:
        slice = PVL_A1_2;
        local_Digit(&index, 2, local_O(s));
        local_N(&index, s);
        local_Digit(&index, 2, local_R(s));
        break;
      case 4:
      case 8:
      case 16:
        slice = PVL_A1_4;
        // The group leads the index. Four pages, orientation 2, order 3, rotation 1 and value437 0
        // give 0, 1, 4, 9 and finally 18, which is bitmap 7022 + 18 = 7040.
        index.value = local_PagesGroup(s.pagesPerSheet, {4, 8, 16});
        local_Digit(&index, 2, local_O(s));
        local_N(&index, s);
        local_Digit(&index, 2, local_R(s));
        break;
      case 32:
        slice = PVL_A1_32;
        local_Digit(&index, 2, local_O(s));
        local_Digit(&index, 2, local_R(s));
        break;
      default:
        index.ok = false;
        break;
    }
    local_Digit(&index, 2, local_K(s));
    c->add(slice, index);
  }
  // A2
  if (s.colourMode != 1) {
    Index index{0, true};
    int slice = PVL_A2_1;
    if (s.pagesPerSheet == 1) {
      local_Digit(&index, 2, local_O(s));
    } else {
      slice = PVL_A2_N;
      index.value = local_PagesGroup(s.pagesPerSheet, {2, 4, 8, 16, 32});
      index.ok = index.value >= 0;
      local_Digit(&index, 2, local_O(s));
      local_Digit(&index, 2, local_R(s));
    }
    local_Digit(&index, 2, local_K(s));
    c->add(slice, index);
  }
  // A3
  if (s.pagesPerSheet == 32) {
    Index index{0, true};
    local_Digit(&index, 2, local_O(s));
    local_N(&index, s);
    local_Digit(&index, 2, local_R(s));
    local_Digit(&index, 2, local_K(s));
    c->add(PVL_A3, index);
  }
  // A4 and A5: the same index.
  if (s.duplex != 1) {
    // Duplex picks the half of the slice. One page then needs 2 * 2 * 2 * 2 = 16 rows, the other
    // counts 2 * 5 * 2 * 2 * 2 * 2 = 160.
    Index index{s.duplex == 2 ? 0 : (s.duplex == 3 ? 1 : -1), true};
    index.ok = index.value >= 0;
    bool single = s.pagesPerSheet == 1;
    if (!single && index.ok) {
      LONG group = local_PagesGroup(s.pagesPerSheet, {2, 4, 8, 16, 32});
      index.ok = group >= 0;
      index.value = index.value * 5 + group;
    }
    local_Digit(&index, 2, local_O(s));
    local_Digit(&index, 2, local_F(s));
    if (!single) local_Digit(&index, 2, local_R(s));
    local_Digit(&index, 2, local_K(s));
    c->add(single ? PVL_A4_1 : PVL_A4_N, index);
    if (s.colourMode != 1) c->add(single ? PVL_A5_1 : PVL_A5_N, index);
  }
  // A6
  if (s.duplex != 1) {
    LONG start = -1;
    if (s.duplex == 2) start = s.turn == 1 ? 0 : (s.turn == 2 ? 1 : -1);
    if (s.duplex == 3) start = s.turn == 1 ? 2 : (s.turn == 2 ? 3 : -1);
    Index index{start, start >= 0};
    local_Digit(&index, 2, local_F(s));
    c->add(PVL_A6, index);
  }
  // A7
  if (s.staple != 0) {
    // Eleven staple values fold into nine positions, 0 to 8, which with the two turns cover the 18
    // rows of the slice.
    LONG v = -1;
    if (s.staple == 1 || s.staple == 10) v = 0;
    if (s.staple == 2 || s.staple == 9) v = 1;
    if (s.staple >= 3 && s.staple <= 8) v = s.staple - 1;
    if (s.staple == 11) v = 8;
    Index index{v, v >= 0};
    local_Digit(&index, 2, s.turn == 1 ? 0 : (s.turn == 2 ? 1 : -1));
    c->add(PVL_A7, index);
  }
  // A8
  if (s.punch != 0) {
    LONG v = -1;
    if (s.punch == 1 || s.punch == 5) v = 0;
    if (s.punch >= 2 && s.punch <= 4) v = s.punch - 1;
    LONG extra = -1;
    if (s.value5154 == 1) extra = 2;
    if (s.value5154 == 0 && (s.value445 == 0 || s.value445 == 1)) extra = s.value445;
    Index index{v, v >= 0};
    local_Digit(&index, 3, extra);
    local_Digit(&index, 2, s.turn == 1 ? 0 : (s.turn == 2 ? 1 : -1));
    c->add(PVL_A8, index);
  }
}

void local_FamilyTwo(const PreviewSettings& s, Collector* c) {
  auto os = [&s](bool withK) {
    Index index{0, true};
    local_Digit(&index, 2, local_O(s));
    local_Digit(&index, 2, local_S(s));
    if (withK) local_Digit(&index, 2, local_K(s));
    return index;
  };
  if (s.value446 != 0) c->add(PVL_B0, os(false));
  if (s.value446 != 0 && s.flag1328 != 0) c->add(PVL_B1, os(false));
  c->add(PVL_B2, os(false));
  // The rows of B3 with K 0 are empty, so only K 1 adds a bitmap there.
  c->add(PVL_B3, os(true));
  if (s.colourMode != 1) c->add(PVL_B4, os(true));
  if (s.flag1328 != 0) c->add(PVL_B5, os(false));
}

void local_FamilyOne(const PreviewSettings& s, Collector* c) {
  // For colour mode 1, orientation 2, poster size 1028 and K 0 the index runs 0, 1, 1 * 3 + 2 = 5
  // and 10, which is bitmap 7553 + 10 = 7563.
  Index index{s.colourMode != 1 ? 1 : 0, true};
  local_Digit(&index, 2, local_O(s));
  local_Digit(&index, 3, local_G(s));
  local_Digit(&index, 2, local_K(s));
  c->add(PVL_C0, index);
  if (s.flag1285 != 0) {
    Index poster{0, true};
    local_Digit(&poster, 2, local_O(s));
    local_Digit(&poster, 3, local_G(s));
    c->add(PVL_C1, poster);
  }
}

void local_Icons(const PreviewSettings& s, BOOL kind2, Collector* c) {
  {
    Index index{0, true};
    local_Digit(&index, 2, local_O(s));
    local_Digit(&index, 4, s.value437 <= 3 ? s.value437 : -1);
    c->add(PVL_D0, index);
  }
  if (!kind2) c->add(PVL_D1, s.collate ? 1 : 0);
  if (!kind2) {
    // With flag1313 set, value441 1, banner 1 and value458 1 the index is (2 * 3 + 1) * 2 + 1 =
    // 15. Index 0 is the slice's empty row and shows no icon.
    LONG start = s.flag1313 == 0 ? 0 : (s.value441 == 1 ? 2 : 1);
    Index index{start, true};
    local_Digit(&index, 3, s.banner <= 2 ? s.banner : -1);
    local_Digit(&index, 2, s.value458 == 1 ? 1 : (s.value458 == 0 || s.value458 == 2 ? 0 : -1));
    c->add(PVL_D2, index);
  }
  {
    LONG start = (s.flag1296 ? 2 : 0) + (s.text297 && s.text297[0] ? 1 : 0);
    Index index{start, true};
    local_Digit(&index, 2, s.value339 == 1 ? 1 : 0);
    c->add(PVL_D3, index);
  }
  if (s.flag1330 != 0 || s.staple == 9 || s.staple == 10 || s.punch == 5) c->add(PVL_D4, local_O(s));
  if (!kind2 && s.value448 != 0) {
    Index index{s.value448 >= 1 && s.value448 <= 4 ? s.value448 - 1 : -1, true};
    index.ok = index.value >= 0;
    local_Digit(&index, 2, s.value449 <= 1 ? s.value449 : -1);
    c->add(PVL_D5, index);
  }
}

}  // namespace

LONG pvl_CollectRows(const PreviewSettings* settings, BOOL kind2, LONG readResult, PreviewRows* out) {
  if (!settings || !out) return PV_BAD_ARGUMENTS;
  *out = {};
  const PreviewSettings& s = *settings;
  Collector family{out, 0};
  switch (s.family) {
    case 0:
      local_FamilyZero(s, &family);
      break;
    case 1:
      local_FamilyOne(s, &family);
      break;
    case 2:
      local_FamilyTwo(s, &family);
      break;
    default:
      // An unknown family adds no sheet rows, yet the icons below are still collected.
      family.last = kNoFamily;
      break;
  }
  Collector icons{out, 0};
  // Both collectors append to the same list, so the icon rows follow the family's rows and are
  // loaded after them.
  local_Icons(s, kind2, &icons);
  if (icons.last != 0) return icons.last;
  if (family.last != 0) return family.last;
  return readResult;
}

LONG pvl_BuildPagePreview(PictureWork* work) {
  PreviewSettings settings{};
  // A failed read doesn't end the build: the rows are chosen from the defaults and whatever was
  // read before the failure.
  LONG read = pvl_ReadSettings(work->page, work->devmode, work->printerData, &settings);
  DdmSession* session = ui_GetDriverData(work->page);
  BOOL kind2 = session && ddm_GetTable23Kind(&session->main) == 2;
  PreviewRows rows{};
  LONG result = pvl_CollectRows(&settings, kind2, read, &rows);
  for (LONG i = 0; i < rows.count; ++i) {
    // A bitmap that fails to load replaces any earlier result, but the remaining layers are still
    // tried.
    if (pv_AddResourceLayer(work, rows.rows[i].bitmap, rows.rows[i].x, rows.rows[i].y) != PV_OK) result = PV_NO_PICTURE;
  }
  return result;
}
