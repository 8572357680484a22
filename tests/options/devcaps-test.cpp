// Device capabilities over the sample model: every code of the table with and
// without a session, devmode and printer data, the paper lists against the
// spooler's forms, the resolutions, the ready media and the extents.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/defaults.h"
#include "common/devcaps.h"
#include "common/devmode.h"
#include "common/spl.h"
#include "options-fixture.h"

namespace {

// The flags for a question with every source present. Tests that want a source missing pass their
// own set to ask.
constexpr DWORD kAll = DC_HAVE_SESSION | DC_HAVE_DEVMODE | DC_HAVE_PRINTERDATA;

// The tests open a model, change settings with setNumber and setText and then ask again on the
// same session, so an answer has to follow the settings as they stand at the call.
class DevCapsTest : public OptionsTest {
 protected:
  // Flags and pointers are kept in step: a source whose flag is missing is passed as null.
  // printer_ goes through whatever the flags say, which lets a test swap the handle alone.
  LONG ask(DWORD code, void* out = nullptr, DWORD flags = kAll) {
    return dc_Dispatch(printer_, code, out, flags, (flags & DC_HAVE_DEVMODE) ? dm() : nullptr,
                       (flags & DC_HAVE_PRINTERDATA) ? pd() : nullptr, (flags & DC_HAVE_SESSION) ? session_ : nullptr);
  }
  // Adds a user form of width x length micrometres.
  bool addForm(const char16_t* name, LONG width, LONG length) {
    FORM_INFO_1W form{};
    form.pName = const_cast<LPWSTR>(name);
    form.Size = {width, length};
    form.ImageableArea = {0, 0, width, length};
    return AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&form));
  }
  // count is both the expected answer and the size of the buffer, which gets one extra WCHAR as a
  // guard. Name i starts at i * DC_PAPER_NAME_CHARS and is read up to its zero.
  std::vector<std::string> names(DWORD code, LONG count) {
    std::vector<WCHAR> buffer(static_cast<size_t>(count) * DC_PAPER_NAME_CHARS + 1, 0xFFFF);
    EXPECT_EQ(ask(code, buffer.data()), count);
    std::vector<std::string> out;
    for (LONG i = 0; i < count; ++i) out.push_back(test_U8(&buffer[static_cast<size_t>(i) * DC_PAPER_NAME_CHARS]));
    EXPECT_EQ(buffer.back(), 0xFFFF);  // nothing written past the slots
    return out;
  }
};

}  // namespace

TEST_F(DevCapsTest, FixedAnswersWithoutSessionOrDevmode) {
  printer_ = nullptr;
  const struct {
    DWORD code;
    LONG answer;
  } cases[] = {
      {DC_VERSION, 1280},      {DC_DRIVER, 8546},       {DC_SIZE, 220},        {DC_EXTRA, 1348},
      {DC_FIELDS, 0x1FF13},    {DC_COPIES, 999},        {DC_ORIENTATION, 90},  {DC_TRUETYPE, 6},
      {DC_PRINTRATEUNIT, 1},   {DC_FILEDEPENDENCIES, 0}, {DC_DUPLEX, -1},      {DC_PAPERS, -1},
      {DC_PAPERSIZE, -1},      {DC_PAPERNAMES, -1},     {DC_MINEXTENT, -1},    {DC_MAXEXTENT, -1},
      {DC_ENUMRESOLUTIONS, -1}, {DC_COLORDEVICE, -1},   {DC_MEDIAREADY, -1},   {DC_PRINTRATE, -1},
      {DC_PRINTRATEPPM, -1},   {DC_STAPLE, -1},
      // Codes without a row: the bins wait for the constraint engine.
      {DC_BINS, -1},           {DC_BINNAMES, -1},       {0, -1},               {19, -1},
      {99, -1},
      // Codes compare as 16 bits.
      {0x10000 | DC_ORIENTATION, 90}, {0xFFFF0000u | DC_TRUETYPE, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dc_Dispatch(nullptr, c.code, nullptr, 0, nullptr, nullptr, nullptr), c.answer) << c.code;
  }
  // Kept out of the table because the answer depends on the Windows version.
  EXPECT_EQ(dc_Dispatch(nullptr, DC_COLLATE, nullptr, 0, nullptr, nullptr, nullptr), dm_IsWinXPOrLater() ? 1 : -1);
  // Filled beforehand so that the write shows: the empty list is a single zero WCHAR, and the
  // second character stays.
  WCHAR text[4] = {u'x', u'y', u'z', 0};
  EXPECT_EQ(dc_Dispatch(nullptr, DC_FILEDEPENDENCIES, text, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(text[1], u'y');
}

TEST_F(DevCapsTest, AnswersFromTheSession) {
  ASSERT_TRUE(open(u"Orim Office", "ORIMC5.DDD"));
  // The expected fields are read from the same session, so this case checks that dc_Dispatch
  // passes them on and holds no figure of its own.
  DWORD fields = 0;
  ASSERT_TRUE(ddm_GetDefaultFields(session_, &fields, DDM_FIELDS_DEFAULT));
  const struct {
    DWORD code;
    LONG answer;
  } cases[] = {
      {DC_FIELDS, static_cast<LONG>(fields)}, {DC_COPIES, 999}, {DC_COLORDEVICE, 1},  // table 5 holds 18
      {DC_PRINTRATE, 35}, {DC_PRINTRATEPPM, 35}, {DC_PRINTRATEUNIT, 1}, {DC_ENUMRESOLUTIONS, 2},
      {DC_MEDIAREADY, 5}, {DC_VERSION, 1280}, {DC_SIZE, 220},
      // Papers need the devmode and printer data too; duplex and staple the printer data.
      {DC_PAPERS, -1}, {DC_MINEXTENT, -1}, {DC_DUPLEX, -1}, {DC_STAPLE, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ask(c.code, nullptr, DC_HAVE_SESSION), c.answer) << c.code;

  // Two resolutions take two LONGs apiece, x then y, so four are written and the fifth must keep
  // its -7.
  LONG pairs[5] = {0, 0, 0, 0, -7};
  EXPECT_EQ(ask(DC_ENUMRESOLUTIONS, pairs, DC_HAVE_SESSION), 2);
  EXPECT_EQ(std::vector<LONG>(pairs, pairs + 5), (std::vector<LONG>{600, 600, 1200, 1200, -7}));
  std::vector<WCHAR> media(5 * DC_PAPER_NAME_CHARS, 0xFFFF);
  EXPECT_EQ(ask(DC_MEDIAREADY, media.data(), DC_HAVE_SESSION), 5);
  EXPECT_EQ(test_U8(&media[0]), "A4");
  EXPECT_EQ(test_U8(&media[DC_PAPER_NAME_CHARS]), "Letter");
}

TEST_F(DevCapsTest, AnswersFromTheDevmodeAndPrinterData) {
  ASSERT_TRUE(open(u"Orim Office", "ORIMC5.DDD"));
  // Setting 6 supplies DC_FIELDS once the devmode takes part. The version changes as well, from
  // 1280 with the session alone to 0x401.
  ASSERT_TRUE(setNumber(6, 0x1234));
  const struct {
    DWORD code;
    LONG answer;
  } cases[] = {
      {DC_VERSION, 0x401}, {DC_DRIVER, 8546}, {DC_SIZE, 220}, {DC_EXTRA, 1348}, {DC_FIELDS, 0x1234},
      {DC_DUPLEX, 0},      {DC_STAPLE, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ask(c.code), c.answer) << c.code;
  ASSERT_TRUE(setNumber(0x1007, 1));
  EXPECT_EQ(ask(DC_DUPLEX), 1);
  // Stapling needs more than 0x1005: with that setting at 1 the answer is still 0, and it turns to
  // 1 when 0x140E is set too.
  ASSERT_TRUE(setNumber(0x1005, 1));
  EXPECT_EQ(ask(DC_STAPLE), 0);
  ASSERT_TRUE(setNumber(0x140E, 1));
  EXPECT_EQ(ask(DC_STAPLE), 1);
  // Both settings still hold 1 here. Without the printer data the answer is -1, not 0, which keeps
  // "unknown" apart from "not available".
  EXPECT_EQ(ask(DC_STAPLE, nullptr, DC_HAVE_SESSION | DC_HAVE_DEVMODE), -1);
}

TEST_F(DevCapsTest, PaperListAgainstTheForms) {
  ASSERT_TRUE(open(u"Orim Office", "ORIMC5.DDD"));
  ASSERT_TRUE(setText(5929, u"Mine"));
  ASSERT_TRUE(addForm(u"Custom Size 1", 100000, 150000));
  // The list itself is of no use here, just its length, so it is freed before the count is
  // checked.
  FORM_INFO_1W* all = nullptr;
  DWORD needed = 0, forms = 0;
  ASSERT_EQ(spl_EnumForms(printer_, &all, &needed, &forms), SPL_FORM_OK);
  GlobalFree(all);
  ASSERT_EQ(forms, PLAT_SPL_BUILTIN_FORMS + 1);

  EXPECT_EQ(ask(DC_PAPERS), 5);
  WORD numbers[6] = {0, 0, 0, 0, 0, 0xEEEE};
  EXPECT_EQ(ask(DC_PAPERS, numbers), 5);
  // The fourth paper answers with the number of the added form. That form stands last, so its
  // number equals the form count. The fifth paper answers 0, and 0xEEEE guards the end.
  EXPECT_EQ(std::vector<WORD>(numbers, numbers + 6), (std::vector<WORD>{9, 1, 11, static_cast<WORD>(forms), 0, 0xEEEE}));

  LONG sizes[11] = {};
  sizes[10] = -3;
  EXPECT_EQ(ask(DC_PAPERSIZE, sizes), 5);
  // Sizes are width and length in tenths of a millimetre. The form's 100000 x 150000 micrometres
  // become 1000 x 1500.
  EXPECT_EQ(std::vector<LONG>(sizes, sizes + 11),
            (std::vector<LONG>{2100, 2970, 2159, 2794, 1480, 2100, 1000, 1500, 1000, 1480, -3}));

  std::vector<std::string> n = names(DC_PAPERNAMES, 5);
  EXPECT_EQ(n[0], "A4");
  EXPECT_EQ(n[1], "Letter");
  EXPECT_EQ(n[3], "Mine (100 x 150 mm)");  // string 5174 with the user's name

  // The width is in the low word and the length in the high word, and the two are taken separately
  // over the papers. The largest width, 2159, is Letter's, while the largest length, 2970, is
  // A4's.
  EXPECT_EQ(ask(DC_MINEXTENT), (1480 << 16) | 1000);
  EXPECT_EQ(ask(DC_MAXEXTENT), (2970 << 16) | 2159);
}

// The same setup as the test before, without addForm. The paper then has number 0 and shows 90 x
// 127 mm where the form gave 100 x 150.
TEST_F(DevCapsTest, CustomPaperWithoutItsFormKeepsTheDatabaseSize) {
  ASSERT_TRUE(open(u"Orim Office", "ORIMC5.DDD"));
  ASSERT_TRUE(setText(5929, u"Mine"));
  WORD numbers[5] = {};
  EXPECT_EQ(ask(DC_PAPERS, numbers), 5);
  EXPECT_EQ(numbers[3], 0);
  std::vector<std::string> n = names(DC_PAPERNAMES, 5);
  EXPECT_EQ(n[3], "Mine (90 x 127 mm)");
}

TEST_F(DevCapsTest, PaperCountWithoutForms) {
  ASSERT_TRUE(open(u"Orim Office", "ORIMC5.DDD"));
  HANDLE real = printer_;
  // The real handle is kept and put back at the end, so the fixture is not left with the made-up
  // one.
  printer_ = reinterpret_cast<HANDLE>(0x5555);  // no printer: the forms cannot be enumerated
  // The counts do not depend on the forms: both codes still answer 5, and it is the numbers that
  // fall back to 0, even for A4.
  EXPECT_EQ(ask(DC_PAPERS), 5);
  EXPECT_EQ(ask(DC_PAPERNAMES), 5);
  WORD numbers[5] = {};
  EXPECT_EQ(ask(DC_PAPERS, numbers), 5);
  EXPECT_EQ(numbers[0], 0);  // no built-in form to name it
  printer_ = real;
}

TEST_F(DevCapsTest, HeaderTablesOfSmallModels) {
  // Colour kind (table 5), copies (table 4) and print rate (table 16) as
  // stored, through models compiled here.
  const struct {
    int table5;
    // Expected DC_COLORDEVICE for the stored kind: 1 gives 0, 2 and 18 give 1, and 0 and 3 give
    // -1.
    LONG colour;
    int copies;
    int rate;
  } cases[] = {{1, 0, 1, 12}, {2, 1, 99, 40}, {18, 1, 999, 35}, {3, -1, 5, 0}, {0, -1, 65535, 7}};
  // Raised between the two names, so CAPS0.DDD belongs to the printer "Caps 1". A fresh pair for
  // each round keeps one model's answers out of the next.
  int n = 0;
  for (const auto& c : cases) {
    std::string name = "CAPS" + std::to_string(n++) + ".DDD";
    std::string source = rootPath("c/driver/" + name + ".dddsrc");
    ASSERT_TRUE(test_WriteHostFile(source, "codepage 1252\nfile main\nheader.version \":1:0:0\"\nheader.format 0x1600\n"
                                           "header.model \"Caps\"\ntable 4 " + std::to_string(c.copies) +
                                               "\ntable 5 " + std::to_string(c.table5) + "\ntable 16 " +
                                               std::to_string(c.rate) + "\n"));
    // The compiler's output is thrown away, so a failed build shows here just as a nonzero status
    // with the file's name.
    std::string command = test_ProgramFolder() + "/dddc -o " + rootPath("c/driver/" + name) + " " + source +
                          " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << name;
    std::u16string printer = u"Caps " + test_W(std::to_string(n).c_str());
    // open fills these members again, so the previous round's handles are closed first, the
    // session before the printer it was opened on. Clearing them keeps closed handles out of the
    // fixture if open fails.
    if (session_) ddm_CloseSession(session_);
    if (printer_) ClosePrinter(printer_);
    session_ = nullptr;
    printer_ = nullptr;
    ASSERT_TRUE(open(printer.c_str(), name)) << name;
    EXPECT_EQ(ask(DC_COLORDEVICE, nullptr, DC_HAVE_SESSION), c.colour) << c.table5;
    // The largest case, 65535, must come back as a positive number and not as -1, so the stored
    // word has to be widened without a sign.
    EXPECT_EQ(ask(DC_COPIES, nullptr, DC_HAVE_SESSION), c.copies) << c.copies;
    EXPECT_EQ(ask(DC_PRINTRATE, nullptr, DC_HAVE_SESSION), c.rate) << c.rate;
    EXPECT_EQ(ask(DC_PAPERS, nullptr, DC_HAVE_SESSION | DC_HAVE_DEVMODE | DC_HAVE_PRINTERDATA), -1);  // no item 8
  }
}
