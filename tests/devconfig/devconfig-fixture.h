// devconfig loaded by path from the driver folder c:\drv of a machine made
// by the print host's install, with the real devquery, the scripted SNMP
// core and the port-library stand-in beside it: its eight exports bound by
// name, the device objects a test opens (closed again, with a check that
// devconfig lets go of itself and leaves no module, window, GDI object or
// SNMP object behind), the message boxes it showed.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "adc_api.h"
#include "fake-pmcnet.h"
#include "machine-fixture.h"
#include "platform/platform.h"

struct AdcApi {
  VTZADC_OPENDEVICE OpenDevice;
  VTZADC_CLOSEDEVICE CloseDevice;
  VTZADC_SETATTRIBUTE SetAttribute;
  VTZADC_SELECTDEVICE SelectDevice;
  VTZADC_GETVALUEBOOLEAN GetValueBoolean;
  VTZADC_GETVALUEINTEGER GetValueInteger;
  VTZADC_GETVALUEUINTEGER GetValueUInteger;
  VTZADC_GETVALUESTRING GetValueString;
};

// One message box as it was recorded (texts in UTF-8).
struct TestBox {
  std::string caption;
  std::string text;
  UINT style;
  bool operator==(const TestBox&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TestBox& box);

// The sample printer's answers, its sysObjectID included.
std::string test_ModelPrinter();

class DevconfigTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The fake SNMP core's control file and log.
  void script(const std::string& control) { ASSERT_TRUE(test_FakeSnmpScript(root(), control)); }
  std::vector<std::string> snmpLog() const { return test_FakeSnmpLog(root()); }
  // c:\drv\portlib.ini: the [Ports] lines and the per-call delay.
  void ports(const std::string& lines, int delayMs = 0);
  std::vector<std::string> portLog() const;
  // A device object of devconfig (null when it failed), closed at tear-down.
  AdcDevice* open(const char* portLibrary = "portaddr.dll", const char* devquery = "devquery.dll");
  // Closes it and waits until devconfig has let go of it.
  void close(AdcDevice* device);
  // Waits (at most 10 s, serving this thread's messages) until devconfig's
  // reference count is refs; false when it is not.
  bool waitForRefs(HMODULE module, DWORD refs);
  // Attributes of each type.
  AdcResult setWord(AdcDevice* device, const char* name, WORD value);
  AdcResult setLong(AdcDevice* device, const char* name, LONG value);
  AdcResult setText(AdcDevice* device, const char* name, const char* value);
  // Selects the printer behind port (model "Orim C5", the model's prefix).
  AdcResult select(AdcDevice* device, const char* port, HWND parent = nullptr);
  // The message boxes shown since the test began (or since clearBoxes).
  std::vector<TestBox> boxes() const;
  void clearBoxes() { plat_ModalClear(); }
  // A text value, or "<answer N>" when the export answered N.
  std::string text(AdcDevice* device, const char* key, WORD index = 0);

  // A script of the modals a selection shows, in order: a progress dialog
  // (known by its caption) let run for ticks, an action inside a dialog or
  // the wizard, a message box answered. endScript: whether every step was
  // taken (the script ends either way).
  void beginScript() { plat_ScriptBegin(); }
  void stepRun(const char16_t* caption, DWORD ticks = 0);
  // The devquery double's control file.
  void doubleScript(const std::string& lines);
  // A progress dialog whose worker the double holds (kHoldWorkers): the step
  // lets the worker go, waits for the dialog's end and holds the next one.
  // before: called inside the dialog first, while the worker still waits.
  void stepProgress(const char16_t* caption, std::function<void(HWND)> before = nullptr);
  void stepAction(DWORD kind, const char16_t* caption, std::function<void(HWND)> action);
  void stepWizard(std::function<void(HWND)> action) { stepAction(PLAT_MODAL_PROPSHEET, nullptr, std::move(action)); }
  void stepCancelWizard();
  void stepBox(INT_PTR answer = IDOK);
  bool endScript();

  HMODULE module_ = nullptr;
  AdcApi adc{};

 private:
  std::vector<AdcDevice*> devices_;
  std::list<std::function<void(HWND)>> actions_;
  DWORD modules_ = 0;
  DWORD windows_ = 0;
  DWORD gdi_ = 0;
};

// The devquery double's line that holds every retrieve and search at its
// start until a step lets it go, so that its dialog is up for the step.
constexpr char kHoldWorkers[] = "hold DVQInit\n";
constexpr char kHeldDevquery[] = "dvqdouble.dll";

// The captions of the progress dialogs in English.
constexpr const char16_t* kSearchCaption = u"Searching for a Printer";
constexpr const char16_t* kRetrieveCaption = u"Get Printer Information";

// The message box texts devconfig shows, in English and Japanese.
constexpr char kTextInternal[] = "An internal error has occurred.";
constexpr char kTextNoMemory[] = "Internal error. The computer may not have sufficient virtual memory.";
constexpr char kTextNoNetwork[] = "No network connection. Unable to get printer information.";
constexpr char kTextNoIp[] =
    "Use the web browser to view the printer status. \nThe current PC environment is unable to display Printer Status. "
    "\nCheck the network settings of Windows.";
constexpr char kJaInternal[] = "内部エラーが発生しました。";
constexpr char kJaNoMemory[] = "内部エラー。コンピューターの仮想メモリが不足している可能性があります。";
constexpr char kJaNoNetwork[] = "利用可能なネットワークが無いので、構成情報を取得することができません。";
constexpr char kJaNoIp[] =
    "プリンタの状態を見るには、webブラウザーを使用します。\n現在のPC環境では[プリンタの状態]は表示できません。\n"
    "Windowsのネットワークの設定を確認してください。";
