// The job settings after the start of a document, with the real graphics
// module as receiver: the prepared job headers it accepts and prints, the
// measurement system by the model's feature and the user's locale, and the
// fax job with the printer's send list.
#include <algorithm>
#include <cstring>

#include "common/bytes.h"
#include "common/fax.h"
#include "common/migrate.h"
#include "common/pesc.h"
#include "common/pjl.h"
#include "common/session.h"
#include "fax-senddata.h"
#include "uicore-fixture.h"

namespace {

constexpr DDMID kHeaders = 1333;

class JobSettingsTest : public DocEventTest {
 protected:
  struct Printed {
    int job = 0;
    std::vector<BYTE> settings;  // what the graphics module kept after the start
    std::vector<DWORD> jobs;     // the spooler jobs of the document
  };
  Printed print(const char16_t* printer, const std::vector<BYTE>& devmode, const char16_t* name = u"Report") {
    Printed out;
    const DWORD before = plat_SpoolerGetLastJobId();
    HDC dc = CreateDCW(nullptr, printer, nullptr, devmode.empty() ? nullptr : devmode.data());
    EXPECT_NE(dc, nullptr);
    if (!dc) return out;
    DOCINFOW doc{sizeof(DOCINFOW), name, nullptr, nullptr, 0};
    out.job = StartDocW(dc, &doc);
    if (out.job > 0) {
      out.settings.assign(PESC_SETTINGS_BYTES, 0);
      EXPECT_EQ(ExtEscape(dc, PESC_GET_SETTINGS, 0, nullptr, PESC_SETTINGS_BYTES,
                          reinterpret_cast<LPSTR>(out.settings.data())),
                1);
      EXPECT_EQ(StartPage(dc), 1);
      EXPECT_EQ(EndPage(dc), 1);
      EXPECT_EQ(EndDoc(dc), 1);
    }
    EXPECT_TRUE(DeleteDC(dc));
    for (DWORD id = before + 1; id <= plat_SpoolerGetLastJobId(); ++id) out.jobs.push_back(id);
    return out;
  }
  static std::string jobBytes(DWORD job) {
    char path[1024] = {};
    if (!plat_SpoolerGetJobFile(job, FALSE, path, sizeof path)) return {};
    return test_ReadHostFile(path);
  }
  // The event log's lines of one escape code.
  std::vector<std::string> escapeLines(unsigned code) const {
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "escape 0x%04X ", code);
    std::vector<std::string> out;
    for (const std::string& line : logLines("docevents.log"))
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }
  int headerSize(const char16_t* printer) {
    DdmSession* session = test_OpenSession(openPrinter(printer));
    const int size = session ? pjl_GetHeaderSize(&session->main, &session->linked) : -1;
    test_CloseSession(session);
    return size;
  }
};

}  // namespace

TEST_F(JobSettingsTest, PreparedHeadersAreAcceptedAndPrinted) {
  const int slot = headerSize(kSamplePrinter);
  ASSERT_GT(slot, 0);
  // Off: no block goes over.
  Printed plain = print(kSamplePrinter, devmodeWith({{kHeaders, 0}}));
  ASSERT_GT(plain.job, 0);
  EXPECT_TRUE(escapeLines(PESC_SET_JOB_ATTRIBUTES).empty());
  removeLog("docevents.log");
  Printed printed = print(kSamplePrinter, devmodeWith({{kHeaders, 1}}), u"Prepared");
  ASSERT_GT(printed.job, 0);
  EXPECT_EQ(escapeLines(PESC_SET_JOB_ATTRIBUTES),
            (std::vector<std::string>{"escape 0x5025 in=" + std::to_string(pesc_HeaderBlockBytes(1, slot)) +
                                      " out=0 -> 1"}));
  // The header the module prepared, worked out again from the settings the
  // graphics module kept: the job begins with it, changed only where the
  // graphics module patches the booklet total and the second side.
  HANDLE printer = openPrinter(kSamplePrinter);
  DdmSession* session = test_OpenSession(printer);
  ASSERT_NE(session, nullptr);
  std::vector<BYTE> printerData(PESC_OPTION_BLOCK_BYTES, 0);
  ASSERT_TRUE(dm_InitFromPrinterData(printer, reinterpret_cast<PrinterDataBuffer*>(printerData.data()), session));
  PjlJobContext context{};
  context.devmode = reinterpret_cast<DriverDevmode*>(printed.settings.data());
  context.printerData = reinterpret_cast<PrinterDataBuffer*>(printerData.data());
  context.documentName = u"Prepared";
  context.ownerLines = 1;
  context.printer = printer;
  DEVMODEW pub;
  std::memcpy(&pub, printed.settings.data(), sizeof pub);
  context.paperCode = pub.dmPaperSize;
  DWORD size = 0;
  int result = 0;
  BYTE* block = pjl_BuildHeaderBlock(&session->main, &session->linked, &context, 1, nullptr, &size, &result);
  test_CloseSession(session);
  ASSERT_NE(block, nullptr) << result;
  std::vector<BYTE> bytes(block, block + size);
  GlobalFree(block);
  ASSERT_EQ(size, pesc_HeaderBlockBytes(1, slot));
  const DWORD length = cmn_GetLE32(bytes, pesc_HeaderSlot(0, slot));
  const DWORD booklet = cmn_GetLE32(bytes, pesc_HeaderBookletTable(1, slot));
  const DWORD side2 = cmn_GetLE32(bytes, pesc_HeaderBookletTable(1, slot) + 4);
  const std::string header(reinterpret_cast<const char*>(bytes.data()) + pesc_HeaderSlot(0, slot) + 4, length);
  const std::string job = jobBytes(printed.jobs.front());
  ASSERT_GE(job.size(), header.size());
  for (size_t i = 0; i < header.size(); ++i) {
    const bool patched = (booklet && i >= booklet && i < booklet + 16) || (side2 && i >= side2 && i < side2 + 16);
    if (!patched) {
      ASSERT_EQ(job[i], header[i]) << "byte " << i << " of\n" << header << "\njob:\n" << job.substr(0, header.size());
    }
  }
}

class MeasureTest : public DocEventTest, public testing::WithParamInterface<std::tuple<const char*, DWORD, int>> {};

TEST_P(MeasureTest, MeasurementSystemByFeatureAndLocale) {
  const auto [model, country, expected] = GetParam();
  addRecPrinter();
  if (*model) useModel(model);
  plat_SetLocale(country, 0, 0x0409);
  HDC dc = CreateDCW(nullptr, kRecPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW doc{sizeof(DOCINFOW), u"Measure", nullptr, nullptr, 0};
  EXPECT_GT(StartDocW(dc, &doc), 0);
  EXPECT_EQ(EndDoc(dc), 1);
  EXPECT_TRUE(DeleteDC(dc));
  std::vector<EscapeRecord> measure;
  for (const EscapeRecord& r : escapes())
    if (r.code == PESC_SET_MEASURE_SYSTEM) measure.push_back(r);
  ASSERT_EQ(measure.size(), 1u);
  EXPECT_EQ(cmn_GetLE16(measure[0].input, 0), expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, MeasureTest,
                         testing::Values(std::make_tuple("", 1u, 1), std::make_tuple("", 49u, 2),
                                         std::make_tuple("", 52u, 1), std::make_tuple("", 501u, 1),
                                         std::make_tuple("uicore-models/nomeasure", 1u, 2)),
                         [](const testing::TestParamInfo<MeasureTest::ParamType>& info) {
                           return std::string(*std::get<0>(info.param) ? "NoFeature" : "Sample") + "Country" +
                                  std::to_string(std::get<1>(info.param));
                         });

TEST_F(JobSettingsTest, FaxJobTakesThePrintersSendList) {
  useModel("faxmodels");
  const int slot = headerSize(kSamplePrinter);
  ASSERT_GT(slot, 0);
  const std::vector<TestRecipient> five = {{0, u"5550101", 1, u"Ann", u""},
                                           {0, u"5550102", 1, u"Ben", u""},
                                           {0, u"5550103", 1, u"Cal", u""},
                                           {0, u"5550104", 1, u"Dee", u""},
                                           {0, u"5550105", 1, u"Eve", u""}};
  // Without a send list a fax cannot be sent: the receiver refuses the
  // fax data and the document does not start.
  Printed refused = print(kSamplePrinter, devmodeWith({{kHeaders, 1}, {380, 5}}));
  EXPECT_EQ(refused.job, SP_ERROR);
  EXPECT_EQ(escapeLines(PESC_SET_FAX_DATA), (std::vector<std::string>{"escape 0x5024 in=0 out=0 -> -1"}));
  const std::vector<BYTE> list = test_SendData(five, u"Subject", u"");
  ASSERT_TRUE(fax_WriteSendList(openPrinter(kSamplePrinter), list.data(), static_cast<DWORD>(list.size())));
  const struct Row {
    long oneHeading;
    DWORD slots;
  } rows[] = {{0, 5}, {1, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.oneHeading);
    removeLog("docevents.log");
    // A fax to every destination (376, 377), as the fax sheet sets it.
    Printed printed =
        print(kSamplePrinter, devmodeWith({{kHeaders, 1}, {376, 1}, {377, 1}, {380, 5}, {379, row.oneHeading}}));
    ASSERT_GT(printed.job, 0);
    EXPECT_EQ(escapeLines(PESC_SET_FAX_DATA), (std::vector<std::string>{"escape 0x5024 in=0 out=0 -> 1"}));
    EXPECT_EQ(escapeLines(PESC_SET_JOB_ATTRIBUTES),
              (std::vector<std::string>{"escape 0x5025 in=" + std::to_string(pesc_HeaderBlockBytes(row.slots, slot)) +
                                        " out=0 -> 1"}));
    // The graphics module sends to the destinations of the send list: a job
    // for each, or one job for all under one heading.
    EXPECT_EQ(printed.jobs.size(), row.slots);
    std::string all;
    for (DWORD job : printed.jobs) all += jobBytes(job);
    for (const TestRecipient& r : five) {
      std::string number;
      for (char16_t c : r.number) number += static_cast<char>(c);
      EXPECT_NE(all.find(number), std::string::npos) << number << "\n" << all.substr(0, 1200);
    }
  }
}
