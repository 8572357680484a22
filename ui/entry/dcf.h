// Device configuration: reading a printer's installed options, trays,
// network address and community from the language monitor's printer data
// or through devconfig (loaded by path for every call), and opening the
// printer's own tool or web page.
#pragma once

#include <string>
#include <vector>

#include "common/ddd.h"
#include "common/session.h"
#include "sheet.h"

struct AdcDevice;

// The answer of a device configuration (dcf_FreeAutoConfiguration frees it
// with every text it holds). Entries with DDMID 0 are empty.
struct DeviceConfigResult {
  SettingValue* networkAddress;  // 0x2011, type 6; null from the language monitor
  SettingValue* community;       // 0x2014, type 6; only with feature bit 48
  WORD optionCount;              // installed options whose record names target 3
  SettingValue* options;
  WORD trayCount;                // six entries per device tray
  SettingValue* trays;
  WORD otherCount;               // the other installed options
  SettingValue* others;
};

// What devconfig is opened with (ANSI texts).
struct DcfOpenArgs {
  std::string portName;
  std::string modelName;
  std::string devconfigPath;
  std::string portLibrary;
  std::string devquery;
  std::string deviceFilter;
};

// One device tray as both sources report it (sizes in 1/100 of the
// driver's 0.1 mm).
struct DcfTrayInfo {
  LONG index;
  LONG direction;
  LONG feedSize;
  LONG crossSize;
  WCHAR mediaName[256];
};

// An entry of the caller's paper size table (0.1 mm).
struct DcfPaperSize {
  WORD code;
  WORD width;
  WORD length;
};
static_assert(sizeof(DcfPaperSize) == 6);

// Value kinds of dcf_GetDeviceValue: the out value is a WORD, LONG, ULONG
// or 256 wide characters.
constexpr int DCF_KIND_BOOL = 1;
constexpr int DCF_KIND_INT = 4;
constexpr int DCF_KIND_UINT = 5;
constexpr int DCF_KIND_TEXT = 6;
constexpr int DCF_TEXT_CHARS = 256;

constexpr WORD DCF_MODE_PORT = 1;
constexpr WORD DCF_MODE_ADDRESS = 2;

constexpr DDMID DCF_NETWORK_ADDRESS = 0x2011;
constexpr DDMID DCF_COMMUNITY = 0x2014;
constexpr DDMID DCF_MODEL_NAME = 259;

// Paper codes of a tray reading: custom size, and no size that fits.
constexpr WORD DCF_PAPER_CUSTOM = 275;
constexpr WORD DCF_PAPER_NONE = 273;
constexpr WORD DCF_MEDIA_NONE = 28;

// ----------------------------------------------------------- the source

// dcf_UsesLanguageMonitor: the printer's port begins with "USB", "VTUSB" or
// "ORIMUSB" and the printer is bidirectional.
BOOL dcf_UsesLanguageMonitor(HANDLE printer);
// The media name of a language-monitor media code ("Anything" for others).
const WCHAR* dcf_MediaName(LONG code);

// ---------------------------------------------------------- the binding

// dcf_SetModulePath: keeps the first path (at most 260 characters); later
// calls answer 1 only for the same path.
BOOL dcf_SetModulePath(const char* path);
// Forgets the path and the loader entries (tests).
void dcf_ResetBindingForTests(void);
AdcDevice* dcf_CallOpenDevice(const char* portLibrary, const char* devquery);
WORD dcf_CallCloseDevice(AdcDevice* device);
WORD dcf_CallSelectDevice(AdcDevice* device, HWND parent, const char* portName, const char* modelName,
                          const char* deviceOid);
WORD dcf_CallSetAttribute(AdcDevice* device, const char* name, const void* value);
WORD dcf_CallGetValueBoolean(AdcDevice* device, const char* key, WORD index, WORD* value);
WORD dcf_CallGetValueInteger(AdcDevice* device, const char* key, WORD index, LONG* value);
WORD dcf_CallGetValueUInteger(AdcDevice* device, const char* key, WORD index, ULONG* value);
WORD dcf_CallGetValueString(AdcDevice* device, const char* key, WORD index, char* value);

// ------------------------------------------------------------- reading

// dcf_BuildOpenArgs: the open arguments from the driver data; 0 when a text
// is missing.
BOOL dcf_BuildOpenArgs(DdmSession* session, const WCHAR* portName, const WCHAR* modelName, DcfOpenArgs* args);
// dcf_OpenSession: devconfig's device with its attributes set and a printer
// selected (mode 1 by port, 2 by IP address); null on any failure.
AdcDevice* dcf_OpenSession(HWND page, const DcfOpenArgs* args, WORD mode, const char* tryAddress);
// dcf_GetDeviceValue: a value of the printer (printer non-null: the
// language monitor's printer data). 1 read, 0 not.
BOOL dcf_GetDeviceValue(int kind, const HANDLE* printer, AdcDevice* device, const char* name, WORD index, void* out);
// dcf_ReadInstalledOptions: the installed-option records' values, those of
// target 3 into first, the others into second.
BOOL dcf_ReadInstalledOptions(DdmSession* session, const HANDLE* printer, AdcDevice* device,
                              std::vector<SettingValue>* first, std::vector<SettingValue>* second);
// dcf_ReadTrays: the device's trays; 0 when any read fails.
BOOL dcf_ReadTrays(const HANDLE* printer, AdcDevice* device, std::vector<DcfTrayInfo>* trays);
// dcf_ReadTrayValues: six entries per device tray that matches a driver
// tray of the tray setting table.
BOOL dcf_ReadTrayValues(DdmSession* session, const HANDLE* printer, AdcDevice* device,
                        const std::vector<SettingValue>& options, WORD paperCount, const DcfPaperSize* papers,
                        std::vector<SettingValue>* trays);
// dcf_MatchTrayPaper: the paper code for a device tray's two sizes.
// trayPapers: the codes the tray takes; driverPapers: {code, width, length}
// of the driver's papers; customMin/customMax: the tray's custom range.
WORD dcf_MatchTrayPaper(LONG feedSize, LONG crossSize, const std::vector<WORD>& trayPapers,
                        const std::vector<DcfPaperSize>& driverPapers, WORD paperCount, const DcfPaperSize* papers,
                        DddSizePair customMin, DddSizePair customMax);
// A driver media record: its code and name.
struct DcfMedia {
  WORD code;
  std::u16string name;
};
// dcf_MatchTrayMedia: the media code of a device media name (28 when none);
// *userName gets the user's name of media 13-17.
WORD dcf_MatchTrayMedia(const WCHAR* deviceName, const std::vector<DcfMedia>& media, std::u16string* userName);
// dcf_EvalConditions: the number of satisfied conditions of the group
// evaluated last (0: not met), -1 when a value cannot be compared.
int dcf_EvalConditions(const std::vector<DddCondition>& conditions, const std::vector<SettingValue>& options);

// dcf_GetAutoConfiguration: the printer's configuration; 1, or 0 with
// nothing allocated. papers: paperCount entries (may be null for 0).
BOOL dcf_GetAutoConfiguration(HWND page, DdmSession* session, const WCHAR* portName, const WCHAR* modelName,
                              WORD paperCount, const DcfPaperSize* papers, DeviceConfigResult** out);
// dcf_FreeAutoConfiguration: 1, 0 for null.
BOOL dcf_FreeAutoConfiguration(DeviceConfigResult* result);
// dcf_ToAnsi: the text in the ANSI code page ("" for null).
std::string dcf_ToAnsi(const WCHAR* text);
// Frees the texts of values (type 6) and clears them.
void dcf_FreeValueTexts(std::vector<SettingValue>* values);

// ------------------------------------------------------------ launching

// dcf_FindNetworkAddress: devconfig in mode 2 with the stored address as
// its try address; the address it reports. 0 on failure.
BOOL dcf_FindNetworkAddress(HWND page, DdmSession* session, const WCHAR* storedAddress, const WCHAR* modelName,
                            std::string* address);
// dcf_LaunchLocalTool: the printer's registered local tool; 1 started.
BOOL dcf_LaunchLocalTool(HANDLE printer, DdmSession* session);
// dcf_OpenWebPage: the local tool of a language-monitor printer, else the
// printer's web page; 1 when one was started.
BOOL dcf_OpenWebPage(ControlContext* context);
