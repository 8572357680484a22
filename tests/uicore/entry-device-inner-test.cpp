// What the device settings leave in the spooler, over the module's static
// build: the directory service's capabilities and the printer's data with
// its layout-word rule.
#include <cstring>

#include "common/devmode-save.h"
#include "common/merge.h"
#include "common/migrate.h"
#include "common/spl.h"
#include "uicore-inner.h"
#include "ui.h"

namespace {

// Checks what the device settings leave in the spooler by calling the module's inner functions
// directly. Each test builds a printer data buffer, sets single numbers in it by id, hands it to
// the publish or save function, and reads the result back from the "DsDriver" values or the
// chunked printer data. The spooler's state lasts through a test, so later steps build on what
// earlier ones stored.
constexpr DDMID kDuplexUnit = 0x1007;
constexpr DDMID kStapleUnit = 0x1005;
constexpr DDMID kSaddleUnit = 0x1014;
constexpr DDMID kFinisher = 0x140E;
constexpr DDMID kLayoutVersion = 8203;
constexpr DDMID kWord = 0x140F;  // a word of the printer data

class DeviceInnerTest : public UiInnerTest {
 protected:
  std::vector<BYTE> printerData() {
    // Zeroed at full size first, then filled from the printer. A failed fill is reported, but the
    // buffer is still returned.
    std::vector<BYTE> data(SPL_PRINTERDATA_BUFFER_BYTES, 0);
    EXPECT_TRUE(dm_InitFromPrinterData(printer_, pd(data), session_));
    return data;
  }
  // A view into the vector, valid as long as the vector is neither resized nor destroyed.
  PrinterDataBuffer* pd(std::vector<BYTE>& bytes) { return reinterpret_cast<PrinterDataBuffer*>(bytes.data()); }
  // A "DsDriver" value: its byte, or -1 when it cannot be read as one byte.
  int dsValue(const char16_t* name) {
    // A single byte of room makes a longer value fail the read. The result -1 cannot be mistaken
    // for a stored byte, which lies between 0 and 255.
    BYTE value = 0;
    DWORD type = 0, needed = 0;
    if (GetPrinterDataExW(printer_, u"DsDriver", name, &type, &value, sizeof value, &needed) != ERROR_SUCCESS ||
        type != REG_BINARY || needed != 1)
      return -1;
    return value;
  }
  // The stored chunked printer data, empty when there is none.
  std::vector<BYTE> storedPrinterData() {
    DWORD size = 0;
    void* holder = nullptr;
    if (!spl_GetChunkedData(printer_, &size, SPL_KIND_PRINTERDATA, 0, &holder, FALSE)) return {};
    // Copied out so that the block handed over in holder can be freed here and callers have
    // nothing to release.
    std::vector<BYTE> out(static_cast<BYTE*>(holder), static_cast<BYTE*>(holder) + size);
    GlobalFree(holder);
    return out;
  }
  long set(std::vector<BYTE>& data, DDMID id, long value) {
    EXPECT_TRUE(dm_SetNumber(id, nullptr, pd(data), value)) << id;
    return value;
  }
};

}  // namespace

TEST_F(DeviceInnerTest, DirectoryServiceCapabilities) {
  // In these rows duplex is published as set, while stapling needs the staple or the saddle unit
  // together with finisher value 1. With both units present but finisher 0, as in the fifth row,
  // stapling is 0.
  struct Case {
    long duplex, staple, saddle, finisher;
    int duplexOut, staplingOut;
  } cases[] = {
      {0, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 1, 0}, {0, 1, 0, 1, 0, 1},
      {0, 0, 1, 1, 0, 1}, {1, 1, 1, 0, 1, 0}, {1, 1, 0, 2, 1, 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(testing::Message() << row.duplex << row.staple << row.saddle << row.finisher);
    // The buffer is fresh for each row, but the published values stay in the spooler, so a 0 after
    // a 1 has to be written and not just left out.
    std::vector<BYTE> data = printerData();
    set(data, kDuplexUnit, row.duplex);
    set(data, kStapleUnit, row.staple);
    set(data, kSaddleUnit, row.saddle);
    set(data, kFinisher, row.finisher);
    EXPECT_EQ(ui_PublishDsCapabilities(printer_, pd(data)), TRUE);
    EXPECT_EQ(dsValue(u"printDuplexSupported"), row.duplexOut);
    EXPECT_EQ(dsValue(u"printStaplingSupported"), row.staplingOut);
  }
  std::vector<BYTE> data = printerData();
  EXPECT_EQ(ui_PublishDsCapabilities(nullptr, pd(data)), FALSE);
  EXPECT_EQ(ui_PublishDsCapabilities(printer_, nullptr), FALSE);
  // Write access is withdrawn for this one check and given back below; a refused write has to show
  // in the return value.
  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(kInnerPrinter, PLAT_SPL_DENY_DATA_WRITE));
  EXPECT_EQ(ui_PublishDsCapabilities(printer_, pd(data)), FALSE);
  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(kInnerPrinter, 0));
}

TEST_F(DeviceInnerTest, TheSheetsPrinterDataUnlessANewerLayoutIsStored) {
  std::vector<BYTE> data = printerData();
  set(data, kWord, 3);
  set(data, kDuplexUnit, 1);
  EXPECT_EQ(ui_SaveDeviceSettings(nullptr, session_, pd(data), TRUE), 0);
  EXPECT_EQ(ui_SaveDeviceSettings(printer_, session_, nullptr, TRUE), 0);

  // Without permission only the user-mode driver and the directory values.
  ASSERT_EQ(ui_SaveDeviceSettings(printer_, session_, pd(data), FALSE), 1);
  EXPECT_TRUE(storedPrinterData().empty());
  EXPECT_EQ(dsValue(u"printDuplexSupported"), 1);
  DWORD type = 0, needed = 0;
  // Asked without a buffer, the spooler answers ERROR_MORE_DATA when the value exists and has
  // content, which proves it was stored without reading it.
  EXPECT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(DM_USER_MODE_DRIVER_VALUE), &type, nullptr, 0, &needed),
            ERROR_MORE_DATA);

  ASSERT_EQ(ui_SaveDeviceSettings(printer_, session_, pd(data), TRUE), 1);
  std::vector<BYTE> stored = storedPrinterData();
  ASSERT_EQ(stored.size(), SPL_PRINTERDATA_BUFFER_BYTES);
  LONG word = 0;
  EXPECT_TRUE(dm_GetNumber(kWord, nullptr, pd(stored), &word));
  EXPECT_EQ(word, 3);

  // A stored layout word above the sheet's keeps everything stored.
  LONG version = 0;
  // The layout word is read from the stored data, so the test holds whatever number the driver
  // uses.
  ASSERT_TRUE(dm_GetNumber(kLayoutVersion, nullptr, pd(stored), &version));
  set(stored, kLayoutVersion, version + 1);
  ASSERT_TRUE(spl_SetChunkedData(printer_, stored.data(), static_cast<DWORD>(stored.size()), SPL_KIND_PRINTERDATA));
  set(data, kWord, 5);
  set(data, kDuplexUnit, 0);
  // Keeping the stored data still counts as success. The sheet now has word 5 and duplex 0, yet
  // the stored word 3 and the published duplex 1 remain.
  ASSERT_EQ(ui_SaveDeviceSettings(printer_, session_, pd(data), TRUE), 1);
  EXPECT_EQ(storedPrinterData(), stored);
  EXPECT_EQ(dsValue(u"printDuplexSupported"), 1);

  // An equal word stores the sheet's.
  set(data, kLayoutVersion, version + 1);
  // Both sides now hold version + 1, so the stored data wins only when its word is strictly
  // greater.
  ASSERT_EQ(ui_SaveDeviceSettings(printer_, session_, pd(data), TRUE), 1);
  // The result is assigned to stored within the call because pd needs a named vector whose bytes
  // outlive the conversion.
  EXPECT_TRUE(dm_GetNumber(kWord, nullptr, pd(stored = storedPrinterData()), &word));
  EXPECT_EQ(word, 5);
  EXPECT_EQ(dsValue(u"printDuplexSupported"), 0);
}
