// The eight exports: their null rules, the attributes by exact name, the
// values before and after a selection, the keys devconfig answers itself,
// devquery's results as devconfig maps them, a devquery that lacks two of
// its entries, and an attach that cannot read its own path.
#include <filesystem>

#include "devconfig-fixture.h"

namespace fs = std::filesystem;

namespace {

// The entry that select(d, "P0") resolves; its address is the one the core's log and
// ADC_KEY_NETWORKADDRESS must show.
constexpr char kPrinterPort[] = "P0=0,10.231.0.20\n";

using ExportsTest = DevconfigTest;

TEST_F(ExportsTest, NullArgumentsAnswerBadArgument) {
  // Uses the export directly, because open() itself records a failure when it gets null.
  EXPECT_EQ(adc.OpenDevice(nullptr, "devquery.dll"), nullptr);
  EXPECT_EQ(adc.OpenDevice("portaddr.dll", nullptr), nullptr);
  EXPECT_EQ(adc.CloseDevice(nullptr), ADC_BAD_ARGUMENT);
  AdcDevice* d = open();
  ASSERT_NE(d, nullptr);
  // Valid arguments for the calls below, so a refusal can only come from the one null under test.
  const WORD word = 1;
  WORD flag = 0;
  LONG number = 0;
  ULONG unsignedNumber = 0;
  char value[ADC_STRING_BUFFER];
  // The calls run in list order, and the index names the failing one: call 3 is SelectDevice
  // without a device. Its null parent is not the fault tested, since select() passes a null parent
  // by default and succeeds.
  const AdcResult answers[] = {
      adc.SetAttribute(nullptr, ADC_ATTR_MODE, &word),
      adc.SetAttribute(d, nullptr, &word),
      adc.SetAttribute(d, ADC_ATTR_MODE, nullptr),
      adc.SelectDevice(nullptr, nullptr, "P0", "Orim C5", kTestModelPrefix),
      adc.SelectDevice(d, nullptr, "P0", nullptr, kTestModelPrefix),
      adc.SelectDevice(d, nullptr, "P0", "Orim C5", nullptr),
      adc.GetValueBoolean(nullptr, "DuplexModule", 0, &flag),
      adc.GetValueBoolean(d, nullptr, 0, &flag),
      adc.GetValueBoolean(d, "DuplexModule", 0, nullptr),
      adc.GetValueInteger(nullptr, "NumberOfInputTray", 0, &number),
      adc.GetValueInteger(d, nullptr, 0, &number),
      adc.GetValueInteger(d, "NumberOfInputTray", 0, nullptr),
      adc.GetValueUInteger(nullptr, "NumberOfInputTray", 0, &unsignedNumber),
      adc.GetValueUInteger(d, nullptr, 0, &unsignedNumber),
      adc.GetValueUInteger(d, "NumberOfInputTray", 0, nullptr),
      adc.GetValueString(nullptr, ADC_KEY_NETWORKADDRESS, 0, value),
      adc.GetValueString(d, nullptr, 0, value),
      adc.GetValueString(d, ADC_KEY_NETWORKADDRESS, 0, nullptr),
  };
  for (size_t i = 0; i < std::size(answers); ++i) EXPECT_EQ(answers[i], ADC_BAD_ARGUMENT) << "call " << i;
  EXPECT_TRUE(snmpLog().empty()) << "devquery is not even asked";
  EXPECT_TRUE(boxes().empty());
}

TEST_F(ExportsTest, AttributesAreKnownByTheirExactNames) {
  AdcDevice* d = open();
  ASSERT_NE(d, nullptr);
  // The rows run in order on one device. The 32-character community is accepted and the
  // 33-character one after it refused, so the first must still be in use at the end. The names
  // that follow differ from real ones in case, by a trailing space or altogether, and must not be
  // taken for them.
  struct Case {
    const char* name;
    LONG number;  // written as WORD for the 16-bit attributes
    const char* text;
    AdcResult answer;
  } cases[] = {
      {ADC_ATTR_LANGID, 1033, nullptr, ADC_SUCCESS},
      {ADC_ATTR_UITIMEOUT, 5, nullptr, ADC_SUCCESS},
      {ADC_ATTR_FINDTIMEOUT, 4, nullptr, ADC_SUCCESS},
      {ADC_ATTR_FINDRETRIES, 2, nullptr, ADC_SUCCESS},
      {ADC_ATTR_RETRTIMEOUT, 7, nullptr, ADC_SUCCESS},
      {ADC_ATTR_RETRRETRIES, 4, nullptr, ADC_SUCCESS},
      {ADC_ATTR_MODE, 1, nullptr, ADC_SUCCESS},
      {ADC_ATTR_EWSTRYADDRESS, 0, "10.231.0.5", ADC_SUCCESS},
      {ADC_ATTR_COMMUNITYNAME, 0, "abcdefghijklmnopqrstuvwxyz012345", ADC_SUCCESS},
      {ADC_ATTR_COMMUNITYNAME, 0, "abcdefghijklmnopqrstuvwxyz0123456", ADC_BAD_ARGUMENT},
      {"_vtzadc_langid", 1041, nullptr, ADC_UNDEFINED},
      {"_VTZADC_LANGID", 1041, nullptr, ADC_UNDEFINED},
      {"_VTZADC_LangId ", 1041, nullptr, ADC_UNDEFINED},
      {"_VTZADC_Timeout", 1, nullptr, ADC_UNDEFINED},
      {"", 1, nullptr, ADC_UNDEFINED},
  };
  for (const Case& c : cases) {
    const std::string name = c.name;
    // Comparing a std::string compares the characters, not the pointers. The three misspelt
    // language names are sent as WORD like the real one, so only the name is wrong in those rows.
    const bool word = name == ADC_ATTR_LANGID || name == ADC_ATTR_MODE || name == "_vtzadc_langid" ||
                      name == "_VTZADC_LANGID" || name == "_VTZADC_LangId ";
    const AdcResult answer = c.text ? setText(d, c.name, c.text)
                             : word ? setWord(d, c.name, static_cast<WORD>(c.number))
                                    : setLong(d, c.name, c.number);
    EXPECT_EQ(answer, c.answer) << "\"" << c.name << "\"";
  }
  // What the accepted ones changed: the retrieve's time-out and retries,
  // the community in use (the refused longer one changed nothing).
  ports(kPrinterPort);
  ASSERT_EQ(select(d, "P0"), ADC_SUCCESS);
  const auto inits = test_FakeSnmpCalls(snmpLog(), {"getdata.init"});
  ASSERT_FALSE(inits.empty());
  // The retrieve time-out of 7 arrives as 7000 and the 4 retries unchanged. The search's own
  // settings, 4 and 2, must not show up here.
  EXPECT_NE(inits[0].find("address=\"10.231.0.20\" protocol=1 port=161 timeout=7000 retries=4"), std::string::npos)
      << inits[0];
  // Checked twice: the value devconfig reports here, and below the community the core was really
  // given.
  EXPECT_EQ(text(d, ADC_KEY_COMMUNITYNAME), "abcdefghijklmnopqrstuvwxyz012345");
  const auto communities = test_FakeSnmpCalls(snmpLog(), {"getdata.set_community"});
  ASSERT_FALSE(communities.empty());
  EXPECT_NE(communities[0].find("community=\"abcdefghijklmnopqrstuvwxyz012345\""), std::string::npos);
}

TEST_F(ExportsTest, ValuesBeforeASelectionAnswerNotSelected) {
  AdcDevice* d = open();
  ASSERT_NE(d, nullptr);
  // The 9 is a marker: a refused call must leave the caller's variable as it was.
  WORD flag = 9;
  LONG number = 9;
  ULONG unsignedNumber = 9;
  EXPECT_EQ(adc.GetValueBoolean(d, "DuplexModule", 0, &flag), ADC_NOT_SELECTED);
  EXPECT_EQ(adc.GetValueInteger(d, "NumberOfInputTray", 0, &number), ADC_NOT_SELECTED);
  EXPECT_EQ(adc.GetValueUInteger(d, "NumberOfInputTray", 0, &unsignedNumber), ADC_NOT_SELECTED);
  // text() turns a refusal into a string, so 7 is the number of ADC_NOT_SELECTED. The list
  // includes the address and community keys, which devconfig answers itself but still only after a
  // selection.
  for (const char* key : {ADC_KEY_NETWORKADDRESS, ADC_KEY_HOSTNAME, ADC_KEY_COMMUNITYNAME, ADC_KEY_MEDIACOLOR,
                          "SysName"})
    EXPECT_EQ(text(d, key), "<answer 7>") << key;
  EXPECT_EQ(flag, 9);
  EXPECT_EQ(number, 9);
  EXPECT_TRUE(snmpLog().empty());
}

TEST_F(ExportsTest, ValuesOfTheSelectedPrinter) {
  ports(kPrinterPort);
  AdcDevice* d = open();
  ASSERT_NE(d, nullptr);
  // Set before the selection, so the retrieve already uses it; read back below as
  // ADC_KEY_COMMUNITYNAME.
  ASSERT_EQ(setText(d, ADC_ATTR_COMMUNITYNAME, "inkvale"), ADC_SUCCESS);
  ASSERT_EQ(select(d, "P0"), ADC_SUCCESS);
  LONG number = -1;
  EXPECT_EQ(adc.GetValueInteger(d, "NumberOfInputTray", 0, &number), ADC_SUCCESS);
  EXPECT_EQ(number, 3);
  EXPECT_EQ(adc.GetValueInteger(d, "InputTrayMaxCapacityInSheets", 0, &number), ADC_SUCCESS);
  EXPECT_EQ(number, 500);
  // An unknown key and a known key with a bad index are told apart: ADC_UNDEFINED here, ADC_ERROR
  // for tray index 7 on the next line.
  EXPECT_EQ(adc.GetValueInteger(d, "NoSuchKey", 0, &number), ADC_UNDEFINED);
  EXPECT_EQ(adc.GetValueInteger(d, "InputTrayIndex", 7, &number), ADC_ERROR) << "a tray index out of range";
  ULONG unsignedNumber = 0;
  // Keys belong to a value type: the same name that gives 3 as an integer is undefined as an
  // unsigned one.
  EXPECT_EQ(adc.GetValueUInteger(d, "NumberOfInputTray", 0, &unsignedNumber), ADC_UNDEFINED);
  WORD flag = 9;
  EXPECT_EQ(adc.GetValueBoolean(d, "DuplexModule", 0, &flag), ADC_SUCCESS);
  // Either 0 or 1 will do; the marker 9 would show that the value was never written.
  EXPECT_LE(flag, 1);
  EXPECT_EQ(text(d, "InputTrayName", 0), "Tray 1");
  EXPECT_EQ(text(d, "InputTrayName", 9), "<answer 1>");
  EXPECT_EQ(text(d, ADC_KEY_HOSTNAME), "Inkvale-A2");
  EXPECT_EQ(text(d, ADC_KEY_MEDIACOLOR), "<answer 1>") << "devquery keeps no tray records";
  // The keys devconfig answers itself ask nothing of the network.
  const size_t calls = snmpLog().size();
  EXPECT_EQ(text(d, ADC_KEY_NETWORKADDRESS), "10.231.0.20");
  EXPECT_EQ(text(d, ADC_KEY_COMMUNITYNAME), "inkvale");
  // An unchanged log length proves that the two reads above made no call to the core.
  EXPECT_EQ(snmpLog().size(), calls);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(ExportsTest, DevqueryResultsMapToDevconfigResults) {
  ports(kPrinterPort);
  AdcDevice* d = open("portaddr.dll", "dvqdouble.dll");
  ASSERT_NE(d, nullptr);
  // Selected before the control file is written, so the selection runs on the real devquery's
  // answers and only the later reads are scripted.
  ASSERT_EQ(select(d, "P0"), ADC_SUCCESS);
  // Four results have a meaning of their own: 0, -5, -2 and 3. The others listed become ADC_ERROR,
  // and the sign counts: 3 means no memory while -3 is a plain error.
  struct Case {
    int devquery;
    AdcResult devconfig;
  } cases[] = {{0, ADC_SUCCESS},     {-5, ADC_UNDEFINED}, {-2, ADC_BAD_ARGUMENT}, {-1, ADC_ERROR},
               {3, ADC_NO_MEMORY},   {-3, ADC_ERROR},     {-8, ADC_ERROR},        {-11, ADC_ERROR},
               {100, ADC_ERROR},     {104, ADC_ERROR},    {110, ADC_ERROR},       {2, ADC_ERROR}};
  for (const Case& c : cases) {
    // Each case replaces the line of the one before. The ASSERT stands in the test body, where a
    // failed write ends the test; inside a helper it would only leave the helper.
    ASSERT_TRUE(test_WriteHostFile(rootPath("log/dvqdouble.ctl"),
                                   "DVQGetOptionValueInteger " + std::to_string(c.devquery) + "\n"));
    LONG number = 0;
    EXPECT_EQ(adc.GetValueInteger(d, "NumberOfInputTray", 0, &number), c.devconfig) << c.devquery;
  }
}

TEST_F(ExportsTest, DevqueryWithoutTwoEntriesServesTheRest) {
  ports(kPrinterPort);
  AdcDevice* d = open("portaddr.dll", "dvqdouble-partial.dll");
  ASSERT_NE(d, nullptr);
  // Without DVQIsSupportedOID every printer counts as supported.
  ASSERT_EQ(select(d, "P0"), ADC_SUCCESS);
  LONG number = 0;
  // Values that do not need the two absent entries must come through as they do with the full
  // devquery.
  EXPECT_EQ(adc.GetValueInteger(d, "NumberOfInputTray", 0, &number), ADC_SUCCESS);
  EXPECT_EQ(number, 3);
  EXPECT_EQ(text(d, ADC_KEY_HOSTNAME), "Inkvale-A2");
  // Tray records are asked for through DVQGetInputTrayInfo, which this build lacks; the answer is
  // the same 1 as with the real devquery, and the device stays usable.
  EXPECT_EQ(text(d, ADC_KEY_MEDIACOLOR), "<answer 1>");
}

TEST_F(ExportsTest, AttachRefusesAPathItCannotHoldWhole) {
  // c:\ + folder + \devconfig.dll: 260 characters load, 261 do not.
  for (size_t folder : {243u, 244u}) {
    const std::string name(folder, 'd');
    fs::create_directories(rootPath("c/" + name));
    fs::copy_file(rootPath("c/drv/devconfig.dll"), rootPath("c/" + name + "/devconfig.dll"));
    const std::u16string path = u"c:\\" + std::u16string(name.begin(), name.end()) + u"\\devconfig.dll";
    ASSERT_EQ(path.size(), folder + 17);
    // Cleared so that the code read after the load cannot be left over from an earlier call.
    SetLastError(0);
    HMODULE copy = LoadLibraryW(path.c_str());
    if (path.size() <= MAX_PATH) {
      EXPECT_NE(copy, nullptr) << GetLastError();
      // Released at once, or tear-down would find one module more than at the start.
      if (copy) FreeLibrary(copy);
    } else {
      EXPECT_EQ(copy, nullptr);
      // This code means the file was found and its attach refused; a path the loader could not
      // open would leave a different error.
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    }
  }
}

}  // namespace
