/*
 * Builds the machine a devconfig test runs on, offers helpers that drive the exports and script
 * modal windows, and takes the machine down again while looking for leaks. SetUp checks that
 * devquery bound the scripted core, records how many modules, windows and GDI objects exist, and
 * only then loads devconfig; TearDown closes what is still open, unloads devconfig and compares
 * the counts. open and close keep devices_ in step with the devices a test still holds, so
 * tear-down closes each remaining one once. Modal steps are queued before the call that shows the
 * windows, and their callbacks live in actions_ until they run.
 */
#include "devconfig-fixture.h"

#include <cstring>
#include <filesystem>
#include <sstream>

#include "host-print.h"
#include "script-steps.h"

namespace fs = std::filesystem;

namespace {

// Encodes each 16-bit unit by itself in one, two or three bytes: U+30A8 becomes E3 82 A8. A null
// text gives an empty string.
std::string local_Utf8(const WCHAR* text) {
  std::string out;
  for (const WCHAR* p = text; p && *p; ++p) {
    uint32_t c = *p;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Sums the live counts of kinds 1 to PLAT_GDI_REGION into the one figure that is compared at
// tear-down. A kind numbered above PLAT_GDI_REGION would not be counted.
DWORD local_GdiObjects() {
  DWORD total = 0;
  for (DWORD kind = 1; kind <= PLAT_GDI_REGION; ++kind) total += plat_GdiLiveCount(kind);
  return total;
}

}  // namespace

// std::hex stays set on a stream, so std::dec puts it back for whatever is printed after the box.
std::ostream& operator<<(std::ostream& out, const TestBox& box) {
  return out << "{\"" << box.caption << "\", \"" << box.text << "\", 0x" << std::hex << box.style << std::dec << "}";
}

// Tests append control lines such as "transport 1 0" straight to this text, so it has to end with
// a line break.
std::string test_ModelPrinter() {
  return "get 1.3.6.1.2.1.1.2 \"" + std::string(kTestModelOid) + "\"\n" + test_SamplePrinter();
}

// A failed ASSERT returns from here at once, but gtest still runs TearDown, which is why module_
// stays null until devconfig is loaded.
void DevconfigTest::SetUp() {
  MachineTest::SetUp();
  ASSERT_EQ(test_InstallDriver(root()), 0);
  ASSERT_TRUE(plat_SetMachineRoot(root().c_str()));
  // The SNMP core that devquery binds in the driver folder must be the fake.
  {
    HMODULE devquery = LoadLibraryW(u"c:\\drv\\devquery.dll");
    ASSERT_NE(devquery, nullptr) << GetLastError();
    // A core loaded from another path gives a null handle here, and one without the pmcfake_IsFake
    // export gives a null function; both count as not fake.
    HMODULE core = GetModuleHandleW(u"c:\\drv\\pmcnet.dll");
    auto isFake = core ? test_Export<BOOL (*)()>(core, "pmcfake_IsFake") : nullptr;
    const bool fake = isFake != nullptr && isFake();
    // The answer is already in fake, because isFake points into a module this call may unload.
    // Freeing before the ASSERT also keeps a failure from leaving the reference behind.
    FreeLibrary(devquery);
    ASSERT_TRUE(fake) << "devquery in c:\\drv did not bind the scripted SNMP core";
  }
  for (const char* file : {"portaddr-basic.dll", "dvqdouble.dll", "dvqdouble-partial.dll"}) {
    std::error_code ec;
    fs::copy_file(test_ProgramFolder() + "/" + file, rootPath(std::string("c/drv/") + file), ec);
    ASSERT_FALSE(ec) << file;
  }
  ports("");
  script(test_ModelPrinter());
  // The baseline is taken after the devquery probe is freed and before devconfig is loaded, so
  // whatever devconfig brings in must be gone again at tear-down.
  modules_ = plat_LoaderModuleCount();
  windows_ = plat_WindowCount();
  gdi_ = local_GdiObjects();
  module_ = LoadLibraryW(u"c:\\drv\\devconfig.dll");
  ASSERT_NE(module_, nullptr) << GetLastError();
  adc.OpenDevice = test_Export<VTZADC_OPENDEVICE>(module_, "VTZADC_OpenDevice");
  adc.CloseDevice = test_Export<VTZADC_CLOSEDEVICE>(module_, "VTZADC_CloseDevice");
  adc.SetAttribute = test_Export<VTZADC_SETATTRIBUTE>(module_, "VTZADC_SetAttribute");
  adc.SelectDevice = test_Export<VTZADC_SELECTDEVICE>(module_, "VTZADC_SelectDevice");
  adc.GetValueBoolean = test_Export<VTZADC_GETVALUEBOOLEAN>(module_, "VTZADC_GetValueBoolean");
  adc.GetValueInteger = test_Export<VTZADC_GETVALUEINTEGER>(module_, "VTZADC_GetValueInteger");
  adc.GetValueUInteger = test_Export<VTZADC_GETVALUEUINTEGER>(module_, "VTZADC_GetValueUInteger");
  adc.GetValueString = test_Export<VTZADC_GETVALUESTRING>(module_, "VTZADC_GetValueString");
  ASSERT_TRUE(adc.OpenDevice && adc.CloseDevice && adc.SetAttribute && adc.SelectDevice && adc.GetValueBoolean &&
              adc.GetValueInteger && adc.GetValueUInteger && adc.GetValueString);
  // Drops modal records made so far, so boxes() starts empty for the test.
  plat_ModalClear();
}

void DevconfigTest::TearDown() {
  // Workers a test left blocked go on, so their devices can go.
  test_FakeSnmpRelease(root());
  if (module_ != nullptr) {
    // Calls the export directly: close() erases from devices_, which would invalidate this loop's
    // iterator.
    for (AdcDevice* device : devices_) adc.CloseDevice(device);
    devices_.clear();
    // The one reference left is SetUp's own LoadLibraryW; with any other still held, the
    // FreeLibrary below would not unload the module.
    EXPECT_TRUE(waitForRefs(module_, 1)) << "devconfig keeps a reference of its own";
    FreeLibrary(module_);
    EXPECT_EQ(GetModuleHandleW(u"c:\\drv\\devconfig.dll"), nullptr);
    module_ = nullptr;
  }
  EXPECT_EQ(plat_LoaderModuleCount(), modules_) << "a module was left loaded";
  EXPECT_EQ(plat_WindowCount(), windows_) << "a window was left";
  EXPECT_EQ(local_GdiObjects(), gdi_) << "a GDI object was left";
  EXPECT_EQ(test_FakeSnmpUnreleased(snmpLog()), 0) << "objects of the SNMP core left unreleased";
  MachineTest::TearDown();
}

// Replaces the whole file. Each entry in lines needs its own line break, since [Settings] follows
// directly after them.
void DevconfigTest::ports(const std::string& lines, int delayMs) {
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/drv/portlib.ini"),
                                 "[Ports]\n" + lines + "[Settings]\nDelayMs=" + std::to_string(delayMs) + "\n"));
}

std::vector<std::string> DevconfigTest::portLog() const {
  std::vector<std::string> lines;
  std::istringstream in(test_ReadHostFile(rootPath("log/portlib.log")));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

AdcDevice* DevconfigTest::open(const char* portLibrary, const char* devquery) {
  AdcDevice* device = adc.OpenDevice(portLibrary, devquery);
  EXPECT_NE(device, nullptr);
  if (device != nullptr) devices_.push_back(device);
  return device;
}

void DevconfigTest::close(AdcDevice* device) {
  // Forgotten first, so tear-down does not close the device a second time.
  std::erase(devices_, device);
  // Read before the close, which must lower it by exactly one: with a single device open, it goes
  // from 2 to 1.
  const DWORD refs = plat_LoaderModuleRefs(module_);
  EXPECT_EQ(adc.CloseDevice(device), ADC_SUCCESS);
  EXPECT_TRUE(waitForRefs(module_, refs - 1));
}

bool DevconfigTest::waitForRefs(HMODULE module, DWORD refs) {
  for (int i = 0; i < 1000; ++i) {
    if (plat_LoaderModuleRefs(module) == refs) return true;
    plat_Pump();
    Sleep(10);
  }
  // One last look, as the count may have changed during the final Sleep.
  return plat_LoaderModuleRefs(module) == refs;
}

// SetAttribute takes an untyped pointer, so the width has to fit the attribute: WORD for language
// and mode, LONG for time-outs and retries. Text goes in as the pointer itself.
AdcResult DevconfigTest::setWord(AdcDevice* device, const char* name, WORD value) {
  return adc.SetAttribute(device, name, &value);
}

AdcResult DevconfigTest::setLong(AdcDevice* device, const char* name, LONG value) {
  return adc.SetAttribute(device, name, &value);
}

AdcResult DevconfigTest::setText(AdcDevice* device, const char* name, const char* value) {
  return adc.SetAttribute(device, name, value);
}

AdcResult DevconfigTest::select(AdcDevice* device, const char* port, HWND parent) {
  return adc.SelectDevice(device, parent, port, "Orim C5", kTestModelPrefix);
}

std::vector<TestBox> DevconfigTest::boxes() const {
  std::vector<TestBox> found;
  for (DWORD i = 0; i < plat_ModalCount(); ++i) {
    PlatModalRecord record{};
    if (plat_ModalGet(i, &record) && record.kind == PLAT_MODAL_MESSAGEBOX)
      found.push_back({local_Utf8(record.caption), local_Utf8(record.text), record.style});
  }
  return found;
}

// Folding a failure into the string lets one comparison check both answer and value.
std::string DevconfigTest::text(AdcDevice* device, const char* key, WORD index) {
  char value[ADC_STRING_BUFFER];
  std::memset(value, 0, sizeof value);
  const AdcResult answer = adc.GetValueString(device, key, index, value);
  return answer == ADC_SUCCESS ? std::string(value) : "<answer " + std::to_string(answer) + ">";
}

void DevconfigTest::stepRun(const char16_t* caption, DWORD ticks) {
  PlatModalStep step{};
  step.kind = PLAT_MODAL_DIALOG;
  step.caption = caption;
  step.action = PLAT_STEP_RUN;
  step.ticks = ticks;
  ASSERT_TRUE(plat_ScriptAdd(&step));
}

void DevconfigTest::stepAction(DWORD kind, const char16_t* caption, std::function<void(HWND)> action) {
  // Kept in a std::list because step.data points at the element, and a list does not move its
  // elements when later steps are added.
  actions_.push_back(std::move(action));
  PlatModalStep step{};
  step.kind = kind;
  step.caption = caption;
  step.action = PLAT_STEP_ACTION;
  // A lambda without captures converts to the plain callback pointer, so the real action has to
  // travel through data.
  step.callback = [](const PlatModalInfo* modal, void* data) {
    (*static_cast<std::function<void(HWND)>*>(data))(modal->window);
  };
  step.data = &actions_.back();
  ASSERT_TRUE(plat_ScriptAdd(&step));
}

void DevconfigTest::stepCancelWizard() {
  stepWizard([](HWND frame) { EXPECT_TRUE(plat_Click(GetDlgItem(frame, IDCANCEL))); });
}

void DevconfigTest::stepBox(INT_PTR answer) {
  ASSERT_TRUE(test_ScriptAnswer(PLAT_MODAL_MESSAGEBOX, answer));
}

bool DevconfigTest::endScript() {
  const bool taken = plat_ScriptRemaining() == 0;
  plat_ScriptEnd();
  return taken;
}

void DevconfigTest::stepProgress(const char16_t* caption, std::function<void(HWND)> before) {
  const std::string go = rootPath("log/pmcnet-fake.go");
  stepAction(PLAT_MODAL_DIALOG, caption, [this, go, before](HWND dialog) {
    if (before) before(dialog);
    ASSERT_TRUE(test_FakeSnmpRelease(root()));
    // Serves messages for up to 1000 rounds of 10 ms, because the dialog belongs to this thread
    // and can end only while its messages are handled.
    for (int i = 0; i < 1000 && !plat_ModalEnded(dialog); ++i) {
      plat_Pump();
      if (!plat_ModalEnded(dialog)) Sleep(10);
    }
    EXPECT_TRUE(plat_ModalEnded(dialog)) << "the worker did not end its dialog";
    std::error_code ec;
    // With the release file gone, the next held worker waits again. The error_code form keeps a
    // failed removal from throwing inside the callback.
    fs::remove(go, ec);
  });
}

// Replaces all earlier lines; the double reads the file at each scripted call, so the change
// counts from the next one.
void DevconfigTest::doubleScript(const std::string& lines) {
  ASSERT_TRUE(test_WriteHostFile(rootPath("log/dvqdouble.ctl"), lines));
}
