// The outline of the settings summary and its walk: the static rows, the
// children chosen by a setting's value, the number-list mode or the colour
// class, and the tree items made from them.
#include <cstring>

#include "common/devmode.h"
#include "common/defaults.h"
#include "common/fmap.h"
#include "common/migrate.h"
#include "common/session.h"
#include "common/values.h"
#include "fav.h"
#include "sum.h"
#include "ui-utils.h"

namespace {

constexpr int kHeadingChars = 256;

// H makes a heading from a string resource, S a row from a setting's item, and L a setting row
// with its own label. The walk tells them apart by the fields: an id of 0 means a heading, an id
// with children a group, and an id without children a single value. Text ids and item ids are
// separate numberings: H(5130) is a string, while S(5130) is the setting that sum_FormatLeaf shows
// as a password.
constexpr SummaryTreeRow H(LONG textId, const SummaryTreeRow* children = nullptr) { return {textId, 0, children}; }
constexpr SummaryTreeRow S(WORD id, const SummaryTreeRow* children = nullptr) { return {0, id, children}; }
constexpr SummaryTreeRow L(WORD id, LONG label) { return {label, id, nullptr}; }
// Each row array must end with this entry, since the walk knows no length and stops only at
// SUM_ROW_END.
constexpr SummaryTreeRow kEnd = {SUM_ROW_END, 0, nullptr};

// Page one: paper and layout.
constexpr SummaryTreeRow kMedia[] = {L(267, 5134), S(1283), S(268), S(269), kEnd};
// H(5133) has no children here: sum_AddBranch recognises the id and calls sum_AddMarginBranch,
// which builds heading and lines itself.
constexpr SummaryTreeRow kMargins[] = {S(387), H(5133), kEnd};
constexpr SummaryTreeRow kSize36881[] = {S(382), S(459), S(460), S(461), kEnd};
constexpr SummaryTreeRow kPaper36880[] = {S(267, kMedia), S(36881, kSize36881), H(5110, kMargins), kEnd};
constexpr SummaryTreeRow kOptions36891[] = {S(321), S(437), S(294), S(1330), kEnd};
constexpr SummaryTreeRow kPaperRows[] = {S(334), S(8),    S(7),   S(262),  S(12),  S(1281),
                                         S(263), S(16),   S(270), S(295),  S(264), S(1337),
                                         S(36880, kPaper36880), S(36891, kOptions36891), kEnd};

// Page two: finishing and output.
constexpr SummaryTreeRow kMode0[] = {S(332), S(333), S(388), kEnd};
constexpr SummaryTreeRow kMode1First[] = {S(410), S(414), S(412), kEnd};
constexpr SummaryTreeRow kMode1Second[] = {S(411), S(447), S(413), kEnd};
constexpr SummaryTreeRow kMode1[] = {S(404), S(407), S(405), S(408), S(406), S(409), S(1834),
                                     H(5136, kMode1First), H(5137, kMode1Second), kEnd};
constexpr SummaryTreeRow kModeOtherLast[] = {S(447), kEnd};
constexpr SummaryTreeRow kModeOther[] = {S(404), S(1340), S(407), S(405), S(408), S(406), S(409), S(1834),
                                         H(9260, kModeOtherLast), kEnd};
constexpr SummaryTreeRow kOutput36882[] = {S(1313), S(441), S(389), S(388), kEnd};
constexpr SummaryTreeRow kFormPaper[] = {S(8), S(7), kEnd};
constexpr SummaryTreeRow kFormText[] = {S(327), S(328), kEnd};
constexpr SummaryTreeRow kForm36868[] = {H(5147, kFormPaper), H(5148, kFormText), S(437), S(342), S(343),
                                         S(445), S(1329), kEnd};
// The kMode0 given to 36874 only makes the row a group, because a row without children would be
// formatted as a value. The real children come from local_ModeChildren when the tree is built.
constexpr SummaryTreeRow kFinishRows[] = {S(265), S(453), S(1350), S(388), S(438), S(36874, kMode0),
                                          S(36882, kOutput36882), S(444), S(331), S(18), S(320), S(341),
                                          S(445), S(448), S(449), S(450), S(36868, kForm36868), kEnd};

// Page three: colour.
constexpr SummaryTreeRow k5130[] = {S(274), S(278), S(282), kEnd};
constexpr SummaryTreeRow k5127[] = {S(275), S(279), S(283), kEnd};
constexpr SummaryTreeRow k5128[] = {S(276), S(280), S(284), kEnd};
constexpr SummaryTreeRow k5129[] = {S(277), S(281), S(285), kEnd};
constexpr SummaryTreeRow k5117[] = {S(1314), H(5130, k5130), H(5127, k5127), H(5128, k5128), H(5129, k5129),
                                    kEnd};
constexpr SummaryTreeRow k5123[] = {S(401), S(402), S(403), kEnd};
constexpr SummaryTreeRow k5124[] = {S(392), S(393), S(394), kEnd};
constexpr SummaryTreeRow k5125[] = {S(395), S(396), S(397), kEnd};
constexpr SummaryTreeRow k5126[] = {S(398), S(399), S(400), kEnd};
constexpr SummaryTreeRow k5118[] = {S(1315), H(5123, k5123), H(5124, k5124), H(5125, k5125), H(5126, k5126),
                                    kEnd};
constexpr SummaryTreeRow k5119[] = {S(286), S(287), S(288), S(1832), S(1833), kEnd};
constexpr SummaryTreeRow kColourRows[] = {S(270),  S(1289), S(271), S(293), S(390), S(23), S(291),
                                          H(5117, k5117), H(5118, k5118), H(5119, k5119), kEnd};
// Colour class 2 has the colour balance only.
constexpr SummaryTreeRow kColourClass2Rows[] = {S(271), S(1314), H(5130, k5130), H(5127, k5127), H(5128, k5128),
                                                H(5129, k5129), kEnd};

// Page four: the rest.
constexpr SummaryTreeRow k5177[] = {S(457),  S(1332), S(1324), S(11),   S(1333), S(1331), S(1336), S(1344),
                                    S(8206), S(440),  S(1321), S(1349), S(1854), S(1345), S(1318), S(1316),
                                    S(455),  S(454),  S(1293), S(1294), S(1302), S(330),  S(1319), S(443),
                                    S(345),  S(1325), S(386),  S(464),  S(1861), S(1348), S(1355), kEnd};
constexpr SummaryTreeRow kOtherRows[] = {S(1334), S(1320), S(458), S(5146), S(5147), S(456), H(5177, k5177), kEnd};

constexpr SummaryTreeRow kOutline[] = {H(5102, kPaperRows), H(5103, kFinishRows), H(5104, kColourRows),
                                       H(5120, kOtherRows), kEnd};

// The children that follow a setting's value.
constexpr SummaryTreeRow kBooklet1[] = {S(296), S(1285), kEnd};
constexpr SummaryTreeRow kBooklet2[] = {S(322), S(446), S(323), S(1291), S(1292), S(324), S(1328), kEnd};
constexpr SummaryTreeRow kJob1[] = {S(5129), S(5130), S(335), S(1831), kEnd};
constexpr SummaryTreeRow kJob2[] = {S(5129), S(335), S(1831), kEnd};
constexpr SummaryTreeRow kJob34[] = {S(451), S(452), S(335), S(1831), kEnd};

// The fallback is returned only when the setting cannot be read. Callers pick one that their tests
// cannot mistake for a stored value they look for, such as -1 when testing for 0 or 7.
LONG local_Number(const SummaryWork* work, DDMID id, LONG fallback) {
  WORD type = 0;
  DWORD size = 0;
  BYTE holder[8] = {};
  if (fmap_GetValue(id, work->devmode, work->printerData, &type, &size, holder) != 0) return fallback;
  return val_GetInt(type, holder);
}

// Only 321 and 334 have children that depend on their value. For 334, values 3 and 4 share one
// list, and a value not named here, or an unreadable setting taken as 0, gives no children.
const SummaryTreeRow* local_ValueChildren(const SummaryWork* work, WORD id) {
  const LONG value = local_Number(work, id, 0);
  if (id == 321) return value == 1 ? kBooklet1 : value == 2 ? kBooklet2 : nullptr;
  if (id == 334) {
    if (value == 1) return kJob1;
    if (value == 2) return kJob2;
    return value == 3 || value == 4 ? kJob34 : nullptr;
  }
  return nullptr;
}

const SummaryTreeRow* local_ModeChildren(const SummaryWork* work) {
  SHORT mode = 0;
  // An unreadable mode is treated as 0, so the group still gets the short kMode0 list.
  if (!ui_GetNumberListMode(work->state, &mode)) mode = 0;
  return mode == 0 ? kMode0 : mode == 1 ? kMode1 : kModeOther;
}

// The label of a group: its item's text made one line; false hides it.
bool local_GroupLabel(const SummaryWork* work, DDMID id, std::u16string* label) {
  WORD type = 0;
  WORD count = 0;
  const WCHAR* text = nullptr;
  DddRecord* item = nullptr;
  SHORT status = 0;
  if (!ddm_GetItemInfo(work->session, id, &type, &count, &text, &item, &status) || !text) {
    ddm_FreeItem(&item);
    return false;
  }
  std::u16string copy(text);
  ddm_FreeItem(&item);
  BOOL changed = FALSE;
  // The join refuses a text that begins with "!", which hides the group; the walk then skips its
  // children as well.
  if (!sum_JoinTextLines(copy.data(), &changed)) return false;
  // Assigned through c_str() so that the copy ends at the new terminator. For "Ab\ncd" the joined
  // text has 4 characters, but copy still has its old length of 5.
  label->assign(copy.c_str());
  return true;
}

void local_Expand(HWND tree, HTREEITEM item) {
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
}

}  // namespace

// sum_JoinTextLines: see the header.
BOOL sum_JoinTextLines(WCHAR* text, BOOL* changed) {
  if (changed) *changed = FALSE;
  if (!text) return FALSE;
  if (text[0] == u'!') return FALSE;
  // Works in place: out never runs ahead of in, so no unread character is overwritten. Line feeds
  // are dropped without a space, so "Ab\ncd" becomes "Abcd"; carriage returns stay.
  WCHAR* out = text;
  for (const WCHAR* in = text; *in; ++in) {
    if (*in == u'\n') {
      if (changed) *changed = TRUE;
      continue;
    }
    *out++ = *in;
  }
  *out = 0;
  return TRUE;
}

// sum_InsertLine: see the header.
HTREEITEM sum_InsertLine(HWND tree, HTREEITEM parent, const std::u16string& text) {
  // The tree structure wants a writable pointer, hence the copy. The control keeps its own copy of
  // the text, so this one may go when the function returns.
  std::u16string copy = text;
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  // Lines appear in the order of the calls, which the colour lines and the outline both depend on.
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = copy.data();
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

// sum_AddBranch: see the header.
BOOL sum_AddBranch(SummaryWork* work, const SummaryTreeRow* rows, HTREEITEM parent, BOOL* marked) {
  if (marked) *marked = FALSE;
  if (!work || !rows) return TRUE;
  // Each row passes through one of four cases: group, single value, margin branch or heading. A
  // row that yields no line is skipped together with its children, and the walk goes on with the
  // next.
  for (const SummaryTreeRow* row = rows; row->textId != SUM_ROW_END; ++row) {
    std::u16string line;
    const SummaryTreeRow* children = nullptr;
    BOOL rowMarked = FALSE;
    if (row->id != 0 && row->children) {
      if (!local_GroupLabel(work, row->id, &line)) continue;
      children = row->id == 36874 ? local_ModeChildren(work) : row->children;
    } else if (row->id != 0) {
      // The parent is passed along because the colour setting inserts two of its lines there
      // itself. SUM_LEAF_SKIP and SUM_LEAF_NONE have the same effect here.
      if (sum_FormatLeaf(work, parent, row, &line, &rowMarked) != SUM_LEAF_SHOW) continue;
      children = local_ValueChildren(work, row->id);
    } else if (row->textId == 5133) {
      BOOL branch = FALSE;
      sum_AddMarginBranch(work, parent, &branch);
      if (branch && marked) *marked = TRUE;
      continue;
    } else {
      WCHAR heading[kHeadingChars] = {};
      if (LoadStringW(ui_GetResourceModule(), static_cast<UINT>(row->textId), heading, kHeadingChars) <= 0) continue;
      line = heading;
      // On colour class 2 the colour page lists the balance settings directly under the heading,
      // without the 5117 level.
      children = row->textId == 5104 && ui_GetColorClass(work->session) == 2 ? kColourClass2Rows : row->children;
    }
    // The item must exist before its children, since its handle is their parent.
    HTREEITEM item = sum_InsertLine(work->tree, parent, line);
    if (!item) continue;
    if (children) {
      BOOL below = FALSE;
      sum_AddBranch(work, children, item, &below);
      // A mark below opens this item and is passed on to the caller, so the whole path from page
      // heading to changed setting is unfolded. Expanding comes after the recursion because an
      // item without children cannot open.
      if (below) {
        local_Expand(work->tree, item);
        rowMarked = TRUE;
      }
    }
    if (rowMarked && marked) *marked = TRUE;
  }
  return TRUE;
}

// sum_ShowFavorite: see the header. A stored "for this printer only" job
// kind 7 becomes kind 4 on a sheet that does not offer it.
BOOL sum_ShowFavorite(ControlContext* context, HWND window, DdmSession* session, const DriverDevmode* source,
                      LONG number, LONG treeId) {
  (void)context;
  UiState* state = ui_GetUiState(window);
  FavoriteCatalog* catalog = ui_GetFavoriteCatalog(state);
  HWND tree = GetDlgItem(window, treeId);
  if (!state || !catalog || !catalog->workDevmode || !tree || !session) return FALSE;
  DriverDevmode* current = nullptr;
  PrinterDataBuffer* printerData = nullptr;
  if (!ui_GetPageSettings(window, &current, &printerData)) return FALSE;
  DriverDevmode* work = catalog->workDevmode;
  // Given settings are copied as they are, and number is not used to load anything. Otherwise the
  // favourite is loaded over a copy of the sheet's current settings.
  if (source) {
    memcpy(work, source, dm_GetDevmodeSize(0));
  } else {
    // A favourite holds the devmode's first part; the rest is the sheet's.
    memcpy(work, current, dm_GetDevmodeSize(0));
    // A failed load returns before the tree is cleared, so the lines already on display remain.
    if (!usr_LoadFavorite(state->printer, session, current, printerData, static_cast<int>(number), work, nullptr, 0,
                          nullptr, 0, nullptr)) {
      return FALSE;
    }
    // These two exist only so that local_Number can read the sheet's settings and the loaded
    // favourite in turn; their unit is never used and stays 0.
    SummaryWork probe{window, tree, state, session, current, printerData, number, 0};
    SummaryWork loaded{window, tree, state, session, work, printerData, number, 0};
    if (local_Number(&probe, 4360, -1) == 0 && local_Number(&loaded, 265, -1) == 7) {
      DdmValue four{};
      four.u32 = 4;
      WORD type = 0;
      DWORD size = 0;
      BYTE holder[8] = {};
      // Read again only to learn the setting's type, which the write needs. If the read fails, the
      // value is left alone.
      if (fmap_GetValue(265, work, printerData, &type, &size, holder) == 0)
        ddm_SetValueChecked(265, work, printerData, -1, type, &four);
    }
  }
  SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  SummaryWork summary{window, tree, state, session, work, printerData, number, ui_GetUnit(state)};
  BOOL marked = FALSE;
  sum_AddBranch(&summary, kOutline, TVI_ROOT, &marked);
  // Expanding branches can scroll the tree, so the first item is brought back to the top.
  // TVGN_FIRSTVISIBLE scrolls to it without selecting it.
  const LPARAM first = SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
  if (first) SendMessageW(tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, first);
  return TRUE;
}
