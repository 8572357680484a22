/*
 * Sets up a driver session for the merge and migration tests and reads or writes numbered settings
 * inside raw byte buffers. Reads go through one local helper, which asks the field map for the raw
 * value and its type; the number and text readers then interpret that value. An empty devmode
 * vector or a null printer-data pointer reaches the field map as a null buffer, so a caller can
 * address one buffer alone. The default builders use session_, so open has to succeed before them.
 */
#include "merge-fixture.h"

#include <cstring>
#include <fstream>

#include "common/fmap.h"
#include "common/units.h"
#include "common/values.h"

void MergeTest::SetUp() {
  DriverTest::SetUp();
  installDriverFiles({"models", "merge-models"});
  startDriverModule(DRV_RESET_LOCALE | DRV_RESET_TRACE);
}

bool MergeTest::open(const std::string& db, const char16_t* name) {
  return openPrinter(name, db);
}

Bytes MergeTest::defaultDevmode(const char16_t* printerName) {
  Bytes b(DDM_FULL_DEVMODE_BYTES);
  // A failed build is recorded as a test failure, but the zero-filled buffer is still returned and
  // the test runs on.
  EXPECT_TRUE(ddm_BuildDefaults(session_, test_Dm(b), nullptr, printerName));
  return b;
}

Bytes MergeTest::defaultPrinterData() {
  Bytes b(DDM_PRINTERDATA_BYTES);
  EXPECT_TRUE(ddm_BuildDefaults(session_, nullptr, test_Pd(b), u"DummyName"));
  return b;
}

namespace {
bool local_Read(DDMID id, Bytes& devmode, Bytes* printerData, WORD* type, DWORD* size, DdmValue* value) {
  alignas(8) BYTE raw[8] = {};
  DriverDevmode* dm = devmode.empty() ? nullptr : test_Dm(devmode);
  PrinterDataBuffer* pd = printerData ? test_Pd(*printerData) : nullptr;
  if (fmap_GetValue(id, dm, pd, type, size, raw) != 0) return false;
  // Copies sizeof *value bytes out of raw, so DdmValue must not grow beyond those 8 bytes.
  std::memcpy(value, raw, sizeof *value);
  return true;
}
}  // namespace

long MergeTest::number(DDMID id, Bytes& devmode, Bytes* printerData) {
  WORD type = 0;
  DWORD size = 0;
  DdmValue v{};
  if (!local_Read(id, devmode, printerData, &type, &size, &v)) return -99999;
  return val_GetInt(type, &v);
}

std::u16string MergeTest::text(DDMID id, Bytes& devmode, Bytes* printerData) {
  WORD type = 0;
  DWORD size = 0;
  DdmValue v{};
  if (!local_Read(id, devmode, printerData, &type, &size, &v) || type != CMN_TYPE_WSTR || !v.text)
    return u"(unreadable)";
  // Texts of the field map may stand at odd offsets: copied byte-wise.
  std::u16string out(size / 2, u'\0');
  std::memcpy(out.data(), v.text, out.size() * 2);
  return out.substr(0, out.find(u'\0'));
}

bool MergeTest::setNumber(DDMID id, long value, Bytes& devmode, Bytes* printerData) {
  WORD type = 0;
  DWORD size = 0;
  DdmValue v{};
  // The read serves to learn the field's type; the value it returns is not used.
  if (!local_Read(id, devmode, printerData, &type, &size, &v)) return false;
  LONG n = static_cast<LONG>(value);
  DdmValue holder{};
  if (!val_Copy(type, &holder, &n)) return false;
  return ddm_SetValueChecked(id, devmode.empty() ? nullptr : test_Dm(devmode),
                             printerData ? test_Pd(*printerData) : nullptr, -1, type, &holder) != 0;
}

bool MergeTest::setText(DDMID id, const std::u16string& value, Bytes& devmode, Bytes* printerData) {
  const WCHAR* t = value.c_str();
  // The field map gets the address of the text pointer, and a size in bytes with the terminator:
  // "Bob" gives (3 + 1) * 2 = 8.
  return fmap_SetValue(id, devmode.empty() ? nullptr : test_Dm(devmode), printerData ? test_Pd(*printerData) : nullptr,
                       CMN_TYPE_WSTR, static_cast<DWORD>((value.size() + 1) * 2), &t) == 0;
}

DriverDevmode* test_Dm(Bytes& b) { return reinterpret_cast<DriverDevmode*>(b.data()); }
PrinterDataBuffer* test_Pd(Bytes& b) { return reinterpret_cast<PrinterDataBuffer*>(b.data()); }

void test_PutU16(Bytes& b, size_t offset, WORD value) {
  // Low byte first: 0x401 is stored as 01, then 04. The caller must keep offset + 1 inside the
  // buffer.
  b[offset] = static_cast<std::byte>(value & 0xFF);
  b[offset + 1] = static_cast<std::byte>(value >> 8);
}

std::vector<std::string> test_ReadDevmodeFixtureLines(const std::string& name) {
  std::ifstream in(std::string(DRV_MERGE_DEVMODE_DATA) + "/" + name);
  std::vector<std::string> lines;
  std::string line;
  // A file that cannot be opened yields an empty list, not an error.
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

Bytes test_ReadDevmodeFixture(const std::string& name) {
  Bytes out;
  for (const std::string& line : test_ReadDevmodeFixtureLines(name)) {
    for (size_t i = 0; i + 1 < line.size(); i += 2) {
      // Two digits make one byte, so "0A1F" gives 0x0A and 0x1F. A pair that starts with a non-hex
      // character ends the line.
      if (!isxdigit(static_cast<unsigned char>(line[i]))) break;
      out.push_back(static_cast<std::byte>(std::stoi(line.substr(i, 2), nullptr, 16)));
    }
  }
  return out;
}
