// A paper that cannot be resolved without a target devmode: the printer's
// own default devmode gives paper code, length, width and form name, also
// when the spooler holds only the 220 public bytes of it.
#include <cstring>
#include <memory>

#include "common/paper-resolve.h"
#include "common/spl.h"
#include "common/text.h"
#include "settings-fixture.h"

namespace {

class PrinterDefaultPaper : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    ASSERT_TRUE(open(u"Orim", "ORIMC5.DDD"));
    ASSERT_EQ(ddm_BuildDefaults(session_, dm(), pd(), u"Orim"), 1);
  }
  // Makes devmode (of dmSize + dmDriverExtra bytes) the printer's default.
  bool setPrinterDevmode(std::vector<BYTE>& devmode) {
    auto* info = static_cast<PRINTER_INFO_2W*>(spl_GetPrinterInfo(printer_, 2));
    if (!info) return false;
    info->pDevMode = reinterpret_cast<LPDEVMODEW>(devmode.data());
    const bool ok = SetPrinterW(printer_, 2, reinterpret_cast<LPBYTE>(info), 0) != 0;
    cmn_SafeGlobalFree(info);
    return ok;
  }
};

}  // namespace

TEST_F(PrinterDefaultPaper, UnresolvedPaperComesFromThePrintersDefaultDevmode) {
  for (WORD extra : {WORD{1348}, WORD{0}}) {
    SCOPED_TRACE(extra);
    ASSERT_EQ(ddm_BuildDefaults(session_, dm(), pd(), u"Orim"), 1);
    // The printer's default: A5 portrait.
    std::vector<BYTE> printerDefault(devmode_.begin(), devmode_.begin() + CMN_DEVMODE_SIZE);
    auto* p = reinterpret_cast<DriverDevmode*>(printerDefault.data());
    ASSERT_TRUE(setNumber(8, 11, p));
    ASSERT_TRUE(setNumber(9, 2100, p));
    ASSERT_TRUE(setNumber(10, 1480, p));
    DdmValue name{};
    name.text = u"A5";
    ASSERT_EQ(ddm_SetValueChecked(19, p, pd(), -1, CMN_TYPE_WSTR, &name), 1);
    printerDefault[70] = static_cast<BYTE>(extra);
    printerDefault[71] = static_cast<BYTE>(extra >> 8);
    printerDefault.resize(220u + extra);
    ASSERT_TRUE(setPrinterDevmode(printerDefault));

    // The source's paper is no form of the spooler.
    ASSERT_TRUE(setNumber(8, 999));
    ASSERT_EQ(ddm_FixPaperSelection(session_, nullptr, dm(), pd(), printer_, PAPER_BY_NUMBER), 1);
    EXPECT_EQ(number(8), 11);
    EXPECT_EQ(number(9), 2100);
    EXPECT_EQ(number(10), 1480);
    EXPECT_EQ(text(19), u"A5");
    // The direct copy reads the same four settings.
    ASSERT_TRUE(setNumber(8, 9));
    ASSERT_EQ(ddm_CopyPaperFromPrinterDefaults(session_, printer_, dm(), pd()), 1);
    EXPECT_EQ(number(8), 11);
  }
  EXPECT_EQ(ddm_CopyPaperFromPrinterDefaults(session_, printer_, nullptr, pd()), 0);
}
