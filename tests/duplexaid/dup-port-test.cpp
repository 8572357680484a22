// The port test that chooses a printer's watcher: local bidirectional
// printers on USB ports 1 to 127 or on ports of the standard TCP/IP
// monitor are followed through their queue, every other printer by events.
#include <gtest/gtest.h>

#include "dup-fixture.h"

namespace {

class DupPortTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_TRUE(plat_SpoolerAddPort(u"IP_10.0.0.5", u"TCPMON.DLL", u"Standard TCP/IP Port"));
    ASSERT_TRUE(plat_SpoolerAddPort(u"IP_10.0.0.6", u"tcpmon.dll (2)", nullptr));
    ASSERT_TRUE(plat_SpoolerAddPort(u"NET_1", u"Local Port", nullptr));
  }
  // A printer on port with these attributes.
  void Add(const char16_t* name, const char16_t* port, DWORD attributes) {
    ASSERT_TRUE(plat_SpoolerAddPrinter(name, u"Orim C5 Driver", port, u"c:\\drv\\prnui.dll", u""));
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &printer, &defaults));
    PRINTER_INFO_2W info{};
    info.Attributes = attributes;
    EXPECT_TRUE(SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&info), 0));
    ClosePrinter(printer);
  }
};

TEST_F(DupPortTest, QueueWatchedOnlyWhenLocalBidirectionalAndOnAKnownPort) {
  constexpr DWORD kBoth = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI;
  struct Case {
    const char16_t* port;
    DWORD attributes;
    DWORD kind;
  };
  static constexpr Case kCases[] = {
      {u"USB001", kBoth, 1},  // leading zeros
      {u"USB1", kBoth, 1},
      {u"USB127", kBoth, 1},
      {u"USB0", kBoth, 0},
      {u"USB128", kBoth, 0},
      {u"USB1x", kBoth, 0},
      {u"USB", kBoth, 0},
      {u"usb001", kBoth, 0},  // "USB" with regard to case, and no such port
      {u"USB001", PRINTER_ATTRIBUTE_LOCAL, 0},
      {u"USB001", PRINTER_ATTRIBUTE_ENABLE_BIDI, 0},
      {u"IP_10.0.0.5", kBoth, 1},
      {u"IP_10.0.0.6", kBoth, 1},  // the monitor's name begins so, in any case
      {u"ip_10.0.0.5", kBoth, 0},  // the port's name exactly
      {u"IP_10.0.0.5", PRINTER_ATTRIBUTE_LOCAL, 0},
      {u"NET_1", kBoth, 0},
      {u"LPT1:", kBoth, 0},
  };
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(dup_U(c.port) + " attributes " + std::to_string(c.attributes));
    const std::u16string name = u"Printer " + dup_W(std::to_string(++n));
    Add(name.c_str(), c.port, c.attributes);
    EXPECT_EQ(dup_IsBidiPort(name.c_str()), c.kind);
  }
  // A printer that cannot be opened is followed by events.
  EXPECT_EQ(dup_IsBidiPort(u"Nowhere"), 0u);
}

}  // namespace
