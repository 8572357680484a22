// The layout half of the page set-up: gutter, zoom and fit, the N-up grid,
// orientation, posters and booklets, position and image shift.
#include <cstring>
#include <functional>
#include <vector>

#include "jobsettings-fixture.h"

namespace {

// One option number and the value to store in it. layout() writes a list of these in order, so a
// test row reads as a small devmode.
struct Setting {
  DDMID id;
  long value;
};

// Tests doc_ReadLayout alone: job_, the job snapshot it reads, is filled by hand instead of by
// doc_ReadJobSettings. layout() does not renew the context, so settings from one call stay in the
// devmode for the next call in the same test.
class JobSettingsLayoutTest : public JobSettingsTest {
 protected:
  // Reads the layout after writing the settings; the page set-up starts
  // filled with 0x5A bytes so that unread fields show.
  int layout(const std::vector<Setting>& settings, PageSetup* page) {
    for (const Setting& s : settings) {
      // ASSERT macros cannot be used in a function that returns int. The -2 differs from the 0 and
      // -1 the tests expect, so a setting that was not written cannot pass for a refused layout.
      if (!set(s.id, s.value)) {
        ADD_FAILURE() << "setting " << s.id << " not written";
        return -2;
      }
    }
    // Filled again on each call, so a value left by an earlier call on the same page cannot
    // satisfy the next check.
    memset(page, 0x5A, sizeof *page);
    return doc_ReadLayout(page, &job_, devmode(), printerData());
  }
  JobSettings job_{};
};

// Four fill bytes seen as a DWORD. A field that still equals this was not reached; 16-bit fields
// compare with 0x5A5A instead.
constexpr DWORD kUnread = 0x5A5A5A5Au;

}  // namespace

TEST_F(JobSettingsLayoutTest, GutterSides) {
  // Indexed by the code in option 267. Codes 1 and 3 share side 1, 2 and 7 side 2, 5 and 6 side 3,
  // 4 and 8 side 4; 0 means no gutter.
  const DWORD sides[9] = {0, 1, 2, 1, 4, 3, 3, 2, 4};
  for (long v = 0; v <= 8; ++v) {
    PageSetup page;
    ASSERT_EQ(layout({{267, v}, {268, 30}, {269, 40}}, &page), 0) << v;
    EXPECT_EQ(page.gutterSide, sides[v]) << v;
    // The widths count only with a side: for code 0 the stored 30 and 40 are read as 0.
    EXPECT_EQ(page.gutterFront, sides[v] ? 30 : 0) << v;
    EXPECT_EQ(page.gutterBack, sides[v] ? 40 : 0) << v;
  }
  // The field map stores no gutter code above 8; a devmode from elsewhere
  // can carry one. Find the code's byte (5 and 6 share their edge, so only
  // the code changes) and put 9 there.
  ASSERT_TRUE(set(267, 5));
  std::vector<BYTE> five(context_->settings, context_->settings + PDEV_SETTINGS_BYTES);
  ASSERT_TRUE(set(267, 6));
  std::vector<size_t> changed;
  for (size_t i = 0; i < PDEV_SETTINGS_BYTES; ++i) {
    if (context_->settings[i] != five[i]) changed.push_back(i);
  }
  // Exactly one byte may differ; with more, the patch below could land in another field.
  ASSERT_EQ(changed.size(), 1u);
  ASSERT_EQ(context_->settings[changed[0]], 6);
  context_->settings[changed[0]] = 9;
  ASSERT_EQ(doc_ReadOption(devmode(), printerData(), 267), 9);
  PageSetup page;
  // The empty list matters: writing option 267 again would replace the patched 9.
  EXPECT_EQ(layout({}, &page), -1);
  EXPECT_EQ(page.duplexKind, 0u);  // read before the gutter
  EXPECT_EQ(page.gutterSide, kUnread);
  EXPECT_EQ(page.zoom, kUnread);
  // Posters and booklets have no gutter.
  job_.booklet = 1;
  // On a plain page code 2 gives side 2 and a front width of 30; with job_.booklet set both come
  // out as 0.
  ASSERT_EQ(layout({{267, 2}, {268, 30}}, &page), 0);
  EXPECT_EQ(page.gutterSide, 0u);
  EXPECT_EQ(page.gutterFront, 0);
}

TEST_F(JobSettingsLayoutTest, BindingEdgeAndDuplexKind) {
  // Duplex settings 1, 2 and 3 become kinds 0, 2 and 1. The two refused rows show the order: edge
  // 4 stops before either field is stored, while duplex 4 stops after edge 2 is already in place.
  const struct {
    long edge, duplex;
    int result;
    DWORD edgeKind, duplexKind;
  } cases[] = {{0, 1, 0, 0, 0}, {3, 2, 0, 3, 2}, {1, 3, 0, 1, 1}, {4, 1, -1, kUnread, kUnread}, {2, 4, -1, 2, kUnread}};
  for (const auto& c : cases) {
    PageSetup page;
    EXPECT_EQ(layout({{437, c.edge}, {16, c.duplex}}, &page), c.result) << c.edge << " " << c.duplex;
    EXPECT_EQ(page.bindingEdgeKind, c.edgeKind);
    EXPECT_EQ(page.duplexKind, c.duplexKind);
  }
  job_.poster = 1;
  // A poster needs a size from 2 to 4 each way, or the layout fails before the duplex check means
  // anything.
  job_.posterColumns = job_.posterRows = 2;
  PageSetup page;
  ASSERT_EQ(layout({{437, 0}, {16, 2}}, &page), 0);
  // Duplex setting 2 gives kind 2 on a plain page; a poster is always laid out one-sided.
  EXPECT_EQ(page.duplexKind, 0u);
}

TEST_F(JobSettingsLayoutTest, ZoomAndFit) {
  // Option 1281 switches zoom on, 263 is the percentage, 1283 the fit and 295 the pages per sheet.
  // The range 25 to 400 is checked even at 2 or 4 pages, where a valid zoom is then dropped: 50 at
  // 2 pages gives zoom 0, 100 percent and the fit from 1283. A refused percentage leaves zoom at 1
  // and the later fields unread.
  const struct {
    const char* what;
    std::vector<Setting> settings;
    int result;
    DWORD zoom;
    WORD percent;
    DWORD fit;
  } cases[] = {
      {"zoom 24", {{1281, 1}, {263, 24}, {295, 1}}, -1, 1, 0x5A5A, kUnread},
      {"zoom 401", {{1281, 1}, {263, 401}, {295, 1}}, -1, 1, 0x5A5A, kUnread},
      {"zoom 24 at 2 pages", {{1281, 1}, {263, 24}, {295, 2}}, -1, 1, 0x5A5A, kUnread},
      {"zoom 401 at 4 pages", {{1281, 1}, {263, 401}, {295, 4}}, -1, 1, 0x5A5A, kUnread},
      {"zoom 25", {{1281, 1}, {263, 25}, {295, 1}}, 0, 1, 25, 0},
      {"zoom 400 clears fit", {{1281, 1}, {263, 400}, {1283, 1}, {295, 1}}, 0, 1, 400, 0},
      {"zoom ignored at 2 pages", {{1281, 1}, {263, 50}, {1283, 1}, {295, 2}}, 0, 0, 100, 1},
      {"no zoom: 100 and fit", {{1281, 0}, {263, 50}, {1283, 1}, {295, 1}}, 0, 0, 100, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PageSetup page;
    EXPECT_EQ(layout(c.settings, &page), c.result);
    EXPECT_EQ(page.zoom, c.zoom);
    EXPECT_EQ(page.zoomPercent, c.percent);
    EXPECT_EQ(page.fitToPaper, c.fit);
  }
}

TEST_F(JobSettingsLayoutTest, GridAndOrientation) {
  // Columns times rows is the page count. Counts 2, 8 and 32 have no square grid, so their sheet
  // is turned against the page.
  const struct {
    long pages;
    DWORD turned;
    SHORT columns, rows;
  } grids[] = {{1, 0, 1, 1}, {2, 1, 1, 2}, {4, 0, 2, 2}, {8, 1, 2, 4}, {16, 0, 4, 4}, {32, 1, 4, 8}};
  for (const auto& g : grids) {
    for (long orientation : {1L, 2L}) {
      PageSetup page;
      ASSERT_EQ(layout({{295, g.pages}, {264, 3}, {294, 0}, {7, orientation}}, &page), 0) << g.pages;
      EXPECT_EQ(page.pagesPerSheet, static_cast<DWORD>(g.pages));
      EXPECT_EQ(page.nupOrder, 3u);
      EXPECT_EQ(page.gridTurned, g.turned) << g.pages;
      EXPECT_EQ(page.gridColumns, g.columns) << g.pages;
      EXPECT_EQ(page.gridRows, g.rows) << g.pages;
      const DWORD landscape = orientation == 2 ? 1 : 0;
      EXPECT_EQ(page.pageLandscape, landscape);
      // The turn flips the sheet, not the page: portrait 2-up gives 0 ^ 1 = landscape, landscape
      // 2-up gives 1 ^ 1 = portrait.
      EXPECT_EQ(page.sheetLandscape, landscape ^ g.turned) << g.pages;
    }
  }
  // Option 294 at 0 leaves the choice to option 7 (1 portrait, 2 landscape); 1 and 2 overrule it,
  // so {1, 2} is portrait although option 7 says landscape. A 3 in the option that decides is
  // refused.
  const struct {
    long option294, option7;
    int result;
    DWORD landscape;
  } orientations[] = {{0, 2, 0, 1}, {0, 1, 0, 0}, {1, 2, 0, 0}, {2, 1, 0, 1}, {3, 1, -1, kUnread}, {0, 3, -1, kUnread}};
  for (const auto& o : orientations) {
    PageSetup page;
    EXPECT_EQ(layout({{295, 1}, {294, o.option294}, {7, o.option7}}, &page), o.result) << o.option294 << " " << o.option7;
    EXPECT_EQ(page.pageLandscape, o.landscape);
  }
  PageSetup page;
  // The fit is read before the page order, so it is already stored when order 7 is refused.
  EXPECT_EQ(layout({{264, 7}}, &page), -1);
  EXPECT_EQ(page.fitToPaper, 0u);
  EXPECT_EQ(page.nupOrder, kUnread);
  // Order 6 is accepted and stored before the call fails.
  EXPECT_EQ(layout({{264, 6}, {295, 3}}, &page), -1);
  EXPECT_EQ(page.nupOrder, 6u);
  EXPECT_EQ(page.pagesPerSheet, kUnread);
}

TEST_F(JobSettingsLayoutTest, PosterAndBookletForceOneUp) {
  const struct {
    const char* what;
    DWORD poster, booklet;
    SHORT columns, rows;
  } cases[] = {{"poster", 1, 0, 3, 3}, {"booklet", 0, 1, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The snapshot belongs to the fixture, so the poster flag of the first case would otherwise
    // still be set in the second.
    job_ = {};
    job_.poster = c.poster;
    job_.booklet = c.booklet;
    // Set for the booklet too: without the poster flag the 3 x 3 is ignored and the result is 1 x
    // 1.
    job_.posterColumns = job_.posterRows = 3;
    PageSetup page;
    // On a plain page 8 pages with order 4 would give a turned 2 x 4 grid; here the settings are
    // overruled, not refused. Position 2 is dropped for the poster but kept for the booklet.
    ASSERT_EQ(layout({{295, 8}, {264, 4}, {294, 1}, {382, 2}, {267, 0}, {16, 1}, {322, 0}}, &page), 0);
    EXPECT_EQ(page.nupOrder, 0u);
    EXPECT_EQ(page.pagesPerSheet, 1u);
    EXPECT_EQ(page.gridTurned, 0u);
    EXPECT_EQ(page.gridColumns, 1);
    EXPECT_EQ(page.gridRows, 1);
    EXPECT_EQ(page.sheetLandscape, 0u);
    EXPECT_EQ(page.posterColumns, c.columns);
    EXPECT_EQ(page.posterRows, c.rows);
    EXPECT_EQ(page.pagePosition, c.poster ? 0u : 2u);
  }
  // Poster sizes outside 2 to 4 fail.
  job_ = {};
  job_.poster = 1;
  job_.posterColumns = 5;
  job_.posterRows = 5;
  PageSetup page;
  // The devmode still holds the settings accepted in the loop with 3 x 3, so the poster size is
  // what fails here.
  EXPECT_EQ(layout({}, &page), -1);
}

TEST_F(JobSettingsLayoutTest, BookletFields) {
  // The fold kind is option 322 plus one, and 2 is refused with the kind already cleared to 0.
  // Options 1292 and 324 count only when the cover option 1291 is on. Without a booklet nothing is
  // taken over, and fold 2 does not fail.
  const struct {
    const char* what;
    DWORD booklet;
    std::vector<Setting> settings;
    int result;
    DWORD cover, option1292, coverValue, fold;
  } cases[] = {
      {"fold 0", 1, {{1291, 1}, {1292, 1}, {324, 5}, {322, 0}}, 0, 1, 1, 5, 1},
      {"fold 1 without cover", 1, {{1291, 0}, {1292, 1}, {324, 5}, {322, 1}}, 0, 0, 0, 0, 2},
      {"fold 2 fails", 1, {{1291, 1}, {1292, 0}, {324, 5}, {322, 2}}, -1, 1, 0, 5, 0},
      {"not a booklet", 0, {{1291, 1}, {1292, 1}, {324, 5}, {322, 2}}, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    job_ = {};
    job_.booklet = c.booklet;
    PageSetup page;
    EXPECT_EQ(layout(c.settings, &page), c.result);
    EXPECT_EQ(page.bookletCoverOption, c.cover);
    EXPECT_EQ(page.bookletOption1292, c.option1292);
    EXPECT_EQ(page.bookletCoverValue, c.coverValue);
    EXPECT_EQ(page.bookletFoldKind, c.fold);
  }
}

TEST_F(JobSettingsLayoutTest, PositionShiftAndResolution) {
  // Values out of range fall back here instead of failing: position 5 and shift 3 become 0, and a
  // quality of 0 or -5 becomes 600. The offsets 12 and -7 are taken only for shift kind 1; kind 2
  // is kept but has offsets of 0.
  const struct {
    long position, shift, x, y, quality;
    DWORD pagePosition, shiftKind;
    SHORT shiftX, shiftY;
    WORD resolution;
  } cases[] = {
      {1, 1, 12, -7, 600, 1, 1, 12, -7, 600},
      {4, 2, 12, -7, 0, 4, 2, 0, 0, 600},
      {5, 3, 12, -7, 1200, 0, 0, 0, 0, 1200},
      {0, 0, 12, -7, -5, 0, 0, 0, 0, 600},
  };
  for (const auto& c : cases) {
    PageSetup page;
    ASSERT_EQ(layout({{382, c.position}, {459, c.shift}, {460, c.x}, {461, c.y}, {20, c.quality}}, &page), 0);
    EXPECT_EQ(page.pagePosition, c.pagePosition) << c.position;
    EXPECT_EQ(page.imageShiftKind, c.shiftKind) << c.shift;
    EXPECT_EQ(page.imageShiftX, c.shiftX);
    EXPECT_EQ(page.imageShiftY, c.shiftY);
    EXPECT_EQ(page.resolutionX, c.resolution);
    EXPECT_EQ(page.resolutionY, c.resolution);
  }
  PageSetup page{};
  EXPECT_EQ(doc_ReadLayout(nullptr, &job_, devmode(), printerData()), -1);
  EXPECT_EQ(doc_ReadLayout(&page, nullptr, devmode(), printerData()), -1);
  EXPECT_EQ(doc_ReadLayout(&page, &job_, nullptr, printerData()), -1);
}
