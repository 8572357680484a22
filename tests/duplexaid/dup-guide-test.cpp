// The guide dialogs made from the program's resources: templates, captions,
// texts and pictures of both layouts in both languages, the button for
// several copies, the heading font, what closing does, the limits of the
// texts and guides without a template; and the four guides as pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "dup-fixture.h"
#include "pngw.h"

namespace {

// The window thread of these tests is the test's own.
class DupGuideTest : public DupTest {
 protected:
  // Start is not called here, so no program thread runs and thread_ stays null. The test fills in
  // the parts of g_dup itself: the resource module, the list lock and a window to own the guides.
  void SetUp() override {
    DupTest::SetUp();
    Use(resources_);
    g_dup.listLock = CreateMutexW(nullptr, FALSE, nullptr);
    owner_ = CreateWindowExW(0, u"Static", u"owner", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    g_dup.mainWindow = owner_;
  }
  void TearDown() override {
    // Guides go before their jobs, because a closing guide clears the job field that names it and
    // would otherwise write to freed memory.
    for (DupJobNode* job : jobs_) {
      if (IsWindow(job->jobGuide)) DestroyWindow(job->jobGuide);
      dup_JobFree(job);
    }
    DestroyWindow(owner_);
    if (g_dup.headingFont) DeleteObject(g_dup.headingFont);
    CloseHandle(g_dup.listLock);
    // g_dup outlives the test, so it is reset for the next one. The font and the lock are released
    // first, since their handles are lost here.
    g_dup = DupProcess{};
    // Only now, with the guides gone, can the modules they were made from be unloaded.
    for (HMODULE module : extra_) FreeLibrary(module);
    DupTest::TearDown();
  }
  // Guides made from now on take their resources from this module; String keeps reading
  // resources_.
  void Use(HMODULE module) { g_dup.instance = module; }
  HMODULE Load(const char16_t* container) {
    HMODULE module = LoadLibraryExW(container, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_NE(module, nullptr);
    extra_.push_back(module);
    return module;
  }
  // A job guide for a job of that language and tray (null when none is made).
  HWND Guide(LANGID language, DWORD tray, DupJobNode** made = nullptr) {
    std::u16string printer;
    // Ids follow the number of jobs made so far, so the first is 1 and the second 2. Duplex is 2
    // here because a one-sided job gets no guide.
    const std::string line = "/ID:" + std::to_string(jobs_.size() + 1) + " /LOCALE:" + std::to_string(language) +
                             " /TRAY:" + std::to_string(tray) + " /DUPLEX:2";
    DupJobNode* job = dup_JobCreate(dup_ParseCommandLine(dup_W(line)), &printer);
    // Recorded before the guide is tried, so TearDown frees the job even when no guide is made.
    jobs_.push_back(job);
    dup_ShowJobGuide(job);
    if (made) *made = job;
    return job->jobGuide;
  }
  std::u16string Text(HWND window) {
    WCHAR text[2048] = {};
    GetWindowTextW(window, text, 2048);
    return text;
  }
  // String id of the program's resources in exactly language, read here.
  std::u16string String(UINT id, LANGID language) {
    // String resources come in blocks of 16, numbered from 1. String 2001 is in block 2001 / 16 +
    // 1 = 126 at index 1, string 2020 in block 127 at index 4. Reading them here gives an expected
    // text that does not depend on the program's own loader.
    HRSRC found = FindResourceExW(resources_, RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), language);
    if (!found) return {};
    const auto* block = static_cast<const BYTE*>(LockResource(LoadResource(resources_, found)));
    const DWORD size = SizeofResource(resources_, found);
    size_t at = 0;
    // The strings have no terminator or index: each is a 16-bit length followed by that many
    // UTF-16 units, so those before the wanted one must be stepped over. The loop ends when no
    // room is left for a length.
    for (UINT i = 0; i < 16 && at + 2 <= size; ++i) {
      const size_t count = block[at] | block[at + 1] << 8;
      at += 2;
      if (i == id % 16) {
        // A string missing from a block that exists has length 0, so it gives the same empty text
        // as a missing block.
        std::u16string text(count, u'\0');
        std::memcpy(text.data(), block + at, count * 2);
        return text;
      }
      at += count * 2;
    }
    return {};
  }
  // The resource ids of the bitmaps a picture control drew.
  std::vector<DWORD> Drawn(HWND control) {
    std::vector<DWORD> ids;
    for (DWORD i = 0; i < plat_DrawCount(control); ++i) {
      PlatDrawItem item;
      // Only blits that carry a resource id count, in drawing order; other drawing is passed over.
      if (plat_DrawGet(control, i, &item) && item.kind == PLAT_DRAW_BLIT && item.resourceId) ids.push_back(item.resourceId);
    }
    return ids;
  }
  SIZE BitmapSize(HWND control) {
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP info{};
    // A control without a bitmap reports 0 by 0, which fails the size checks instead of stopping
    // the test.
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
  }

  HWND owner_ = nullptr;
  std::vector<DupJobNode*> jobs_;
  std::vector<HMODULE> extra_;
};

// What each control of a layout shows, by string numbers.
struct Shown {
  int control;
  UINT first;
  UINT second;  // after two line feeds (0: none)
};
// The manual feeder's layout, used for tray 4. Control 1006 joins strings 2009 and 2010.
constexpr Shown kFeeder[] = {{1000, 2003, 0}, {1001, 2005, 0}, {1002, 2006, 0}, {1004, 2007, 0}, {1006, 2009, 2010},
                             {1008, 2011, 0}, {1009, 2012, 0}, {1010, 2013, 0}, {1012, 2014, 0}, {1016, 2020, 0}};
// The layout for the other trays; it lacks controls 1008, 1009, 1010 and the button 1016.
constexpr Shown kTray[] = {{1000, 2004, 0}, {1001, 2005, 0}, {1002, 2006, 0},
                           {1004, 2015, 0}, {1006, 2016, 0}, {1012, 2014, 0}};

TEST_F(DupGuideTest, BothLayoutsInBothLanguages) {
  struct Case {
    LANGID language;
    DWORD tray;
    DWORD templateId;
    UINT caption;
    DWORD rightPicture;
    SIZE rightSize;
  };
  static constexpr Case kCases[] = {
      {1033, 4, 102, 2001, 131, {364, 155}},
      {1041, 4, 102, 2001, 131, {364, 155}},
      {1033, 1, 103, 2002, 133, {364, 155}},
      {1041, 1, 103, 2002, 133, {364, 155}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.language << " tray " << c.tray);
    HWND guide = Guide(c.language, c.tray);
    ASSERT_NE(guide, nullptr);
    // The guide was made on this thread, so its lines are already in the journal. The last one
    // tells of its showing, which comes after its creation.
    const JournalLine created = Guides().back();
    EXPECT_EQ(created.event, "shown");
    EXPECT_EQ(created.templateId, c.templateId);
    EXPECT_EQ(created.language, c.language);
    EXPECT_EQ(dup_W(created.caption), String(c.caption, c.language));
    EXPECT_EQ(Text(guide), String(c.caption, c.language));
    EXPECT_EQ(GetWindow(guide, GW_OWNER), owner_);
    // An owned window gets no taskbar button of its own without this style.
    EXPECT_NE(GetWindowLongW(guide, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    EXPECT_TRUE(IsWindowVisible(guide));
    // The two tables differ in length, so both are copied into vectors to give the conditional one
    // type.
    for (const Shown& s : c.tray == 4 ? std::vector<Shown>(std::begin(kFeeder), std::end(kFeeder))
                                      : std::vector<Shown>(std::begin(kTray), std::end(kTray))) {
      std::u16string expected = String(s.first, c.language);
      if (s.second) expected += u"\n\n" + String(s.second, c.language);
      EXPECT_EQ(Text(GetDlgItem(guide, s.control)), expected) << s.control;
      // A missing string and a missing control both read as empty and would match each other; this
      // check catches that.
      EXPECT_FALSE(expected.empty()) << s.control;
    }
    EXPECT_EQ(GetDlgItem(guide, 1016) != nullptr, c.tray == 4) << "the button is the manual feeder's";
    EXPECT_EQ(GetDlgItem(guide, 1008) != nullptr, c.tray == 4);
    EXPECT_EQ(GetDlgItem(guide, 1015) != nullptr, c.tray == 4);
    const SIZE left = BitmapSize(GetDlgItem(guide, 1013));
    const SIZE right = BitmapSize(GetDlgItem(guide, 1014));
    EXPECT_EQ(left.cx, 155);
    EXPECT_EQ(left.cy, 155);
    EXPECT_EQ(right.cx, c.rightSize.cx);
    EXPECT_EQ(right.cy, c.rightSize.cy);
    // Drawn reads what the controls have painted, so the painting has to come first.
    ASSERT_TRUE(plat_PaintTree(guide));
    // The left picture, 132, is the same in both layouts; only the right one changes, 131 for the
    // manual feeder and 133 for the tray.
    EXPECT_EQ(Drawn(GetDlgItem(guide, 1013)), std::vector<DWORD>{132});
    EXPECT_EQ(Drawn(GetDlgItem(guide, 1014)), std::vector<DWORD>{c.rightPicture});
  }
  // The pictures are kept with an 8-bit palette (a packed DIB's bit count).
  for (UINT id : {131u, 132u, 133u}) {
    HRSRC found = FindResourceW(resources_, MAKEINTRESOURCEW(id), RT_BITMAP);
    ASSERT_NE(found, nullptr) << id;
    const auto* dib = static_cast<const BYTE*>(LockResource(LoadResource(resources_, found)));
    // The bit count follows the header's size, width and height of four bytes each and the
    // two-byte plane count: 4 + 4 + 4 + 2 = 14. It is stored low byte first.
    EXPECT_EQ(dib[14] | dib[15] << 8, 8) << id;
  }
  // The English texts as written.
  EXPECT_EQ(String(2001, 1033), u"Setting Method for Manual Duplex");
  EXPECT_EQ(String(2016, 1033),
            u"2. Next stack the prints and set them as they are (with the blank side face up) into the paper tray. "
            u"\r\r3. Press the [Set] button. Pages are printed in the order of page 1, then page 3.");
  EXPECT_EQ(String(2020, 1033), u"For printing multiples copies");
  EXPECT_EQ(String(2020, 1041), dup_W("複数部数プリントする場合"));
  // Neither table above uses string 2008, so this line alone covers it here.
  EXPECT_EQ(String(2008, 1033), u"The [Ready] indicator blinks when the even pages (rear sides) have finished printing.");
}

TEST_F(DupGuideTest, ButtonShowsTheTextsForSeveralCopies) {
  for (LANGID language : {LANGID{1033}, LANGID{1041}}) {
    HWND guide = Guide(language, 4);
    ASSERT_NE(guide, nullptr);
    HWND button = GetDlgItem(guide, 1016);
    ASSERT_TRUE(plat_Click(button));
    // The guide belongs to this thread, so messages the click has queued are handled only when the
    // test pumps them.
    plat_Pump();
    EXPECT_FALSE(IsWindowVisible(button));
    // Strings 2017 to 2019 take the place of 2007, 2012 and 2013 in these three controls.
    EXPECT_EQ(Text(GetDlgItem(guide, 1004)), String(2017, language));
    EXPECT_EQ(Text(GetDlgItem(guide, 1009)), String(2018, language));
    EXPECT_EQ(Text(GetDlgItem(guide, 1010)), String(2019, language));
    EXPECT_EQ(Text(GetDlgItem(guide, 1006)), String(2009, language) + u"\n\n" + String(2010, language))
        << "the other texts stay";
    EXPECT_EQ(Text(GetDlgItem(guide, 1012)), String(2014, language));
  }
}

TEST_F(DupGuideTest, HeadingFontIsBoldOneFifthLargerAndShared) {
  // Two guides of different layout and language are open at once, so an equal font handle shows
  // that the font is shared by the whole program and not made per guide.
  HWND first = Guide(1033, 4);
  HWND second = Guide(1041, 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  HFONT font = reinterpret_cast<HFONT>(SendDlgItemMessageW(first, 1000, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font, g_dup.headingFont);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageW(second, 1000, WM_GETFONT, 0, 0)), font) << "one font";
  LOGFONTW heading{}, stock{};
  ASSERT_TRUE(GetObjectW(font, sizeof heading, &heading));
  ASSERT_TRUE(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock));
  EXPECT_EQ(heading.lfWeight, 700);
  // Multiplied before dividing, in whole numbers: a stock height of -11 gives -66 / 5 = -13. The
  // sign stays, so the height is still measured the same way.
  EXPECT_EQ(heading.lfHeight, stock.lfHeight * 6 / 5);
  EXPECT_EQ(heading.lfUnderline, 0);
  EXPECT_EQ(std::u16string(heading.lfFaceName), std::u16string(stock.lfFaceName));
  // The other texts keep the dialog's font.
  EXPECT_NE(reinterpret_cast<HFONT>(SendDlgItemMessageW(first, 1001, WM_GETFONT, 0, 0)), font);
}

TEST_F(DupGuideTest, ClosingSetsTheJobsEventAndTheRequestClosesOnlyItsOwn) {
  DupJobNode* job = nullptr;
  HWND guide = Guide(1033, 1, &job);
  ASSERT_NE(guide, nullptr);
  // A close request for another owner is not this guide's.
  SendMessageW(guide, WM_DUP_CLOSEGUIDE, 0, reinterpret_cast<LPARAM>(&job));
  // The request carried the address of the local variable, not the job that owns the guide, so it
  // has to be ignored.
  EXPECT_TRUE(IsWindow(guide));
  SendMessageW(guide, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(guide));
  EXPECT_EQ(job->jobGuide, nullptr) << "the field that named it is cleared";
  // A wait of 0 ms only asks whether the event is set. Closing by WM_CLOSE sets it, while
  // dup_CloseGuide below leaves it unset, and that tells the two ways of closing apart.
  EXPECT_EQ(WaitForSingleObject(job->jobEvent, 0), WAIT_OBJECT_0);
  // Its own request closes a guide without marking anything.
  DupJobNode* other = nullptr;
  HWND second = Guide(1041, 4, &other);
  dup_CloseGuide(second, other);
  EXPECT_FALSE(IsWindow(second));
  EXPECT_EQ(WaitForSingleObject(other->jobEvent, 0), WAIT_TIMEOUT);
  // No guide for a job printed one-sided.
  std::u16string printer;
  // Built by hand because Guide always asks for duplex 2. It still goes into jobs_, so that
  // TearDown frees it.
  DupJobNode* simplex = dup_JobCreate(dup_ParseCommandLine(u"/ID:99 /DUPLEX:1"), &printer);
  jobs_.push_back(simplex);
  dup_ShowJobGuide(simplex);
  EXPECT_EQ(simplex->jobGuide, nullptr);
}

TEST_F(DupGuideTest, NoTemplateInTheLanguageNoGuide) {
  Use(Load(u"duplexaid-english.rsb"));
  // The English guide comes first to show that the module works; the missing Japanese ones then
  // give null, not an English guide in their place.
  EXPECT_NE(Guide(1033, 4), nullptr);
  EXPECT_EQ(Guide(1041, 4), nullptr);
  EXPECT_EQ(Guide(1041, 1), nullptr);
}

TEST_F(DupGuideTest, TextsOverTheirLimitsLeaveTheirControlsEmpty) {
  Use(Load(u"duplexaid-long-texts.rsb"));
  HWND guide = Guide(1033, 4);
  ASSERT_NE(guide, nullptr);
  // A caption of 260 characters is dropped whole, not cut, and the guide is still made.
  EXPECT_EQ(Text(guide), u"") << "260 characters: no caption";
  EXPECT_EQ(Text(GetDlgItem(guide, 1000)), u"") << "512 characters";
  EXPECT_EQ(Text(GetDlgItem(guide, 1001)).size(), 511u) << "511 characters fit";
  EXPECT_EQ(Text(GetDlgItem(guide, 1002)), u"") << "a missing string";
  // 1006: 500 characters, two line feeds, the second text, cut to 511.
  const std::u16string both = Text(GetDlgItem(guide, 1006));
  ASSERT_EQ(both.size(), 511u);
  // The first text fills places 0 to 499 and the line feeds 500 and 501, so the second starts at
  // 502 and keeps 9 characters: 500 + 2 + 9 = 511. A joined text is cut at the limit, whereas a
  // single one that is too long is left out.
  EXPECT_EQ(both.substr(500, 3), u"\n\nB");
  // A good text is still set although others were refused, so one failure does not end the
  // filling.
  EXPECT_EQ(Text(GetDlgItem(guide, 1004)), u"Short");
  // Without pictures, nothing is set.
  Use(Load(u"duplexaid-no-pictures.rsb"));
  // This module has no texts for the caption and heading either; the guide is made all the same.
  HWND bare = Guide(1033, 4);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(Text(bare), u"");
  EXPECT_EQ(Text(GetDlgItem(bare, 1000)), u"");
}

TEST_F(DupGuideTest, PicturesOfTheFourGuides) {
  const std::string folder = test_PictureFolder("duplex-guide");
  std::error_code ignored;
  // The error code form does not throw; a folder that could not be made shows up below, when the
  // picture cannot be written.
  std::filesystem::create_directories(folder, ignored);
  for (LANGID language : {LANGID{1033}, LANGID{1041}}) {
    for (DWORD tray : {DWORD{4}, DWORD{1}}) {
      HWND guide = Guide(language, tray);
      ASSERT_NE(guide, nullptr);
      // Each guide is painted before its window is written out as a picture.
      ASSERT_TRUE(plat_PaintTree(guide));
      std::string why;
      // The name joins layout and language, as in guide-102-1033.png, so the four guides do not
      // overwrite each other.
      const std::string path = folder + "/guide-" + std::to_string(tray == 4 ? 102 : 103) + "-" +
                               std::to_string(language) + ".png";
      EXPECT_TRUE(pngw_WriteWindow(guide, path, &why)) << why;
      // Reads the file back, so a writer that reports success but leaves nothing behind still
      // fails the test.
      EXPECT_FALSE(test_ReadHostFile(path).empty());
    }
  }
}

}  // namespace
