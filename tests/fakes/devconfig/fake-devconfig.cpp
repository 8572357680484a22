// A recording devconfig for the tests of the code that drives it. It
// answers from the control file <root>/log/devconfig-fake.ctl, read at every
// call (the library may be loaded anew for each one), and logs each call to
// <root>/log/devconfig-fake.log, one line "<export> <arguments> -> <result>".
//
// Control lines (blank-separated; a text runs to the end of the line):
//   open 0                   the open answers null
//   refuse NAME              setting the attribute NAME answers 3
//   select CODE              the selection answers CODE
//   bool|int|uint KEY INDEX VALUE
//   text KEY INDEX TEXT      the values of a key and index; any other key
//                            answers 3
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

#include "adc_api.h"
#include "platform/platform.h"

// The handle that callers get. VTZADC_OpenDevice allocates it and VTZADC_CloseDevice deletes it;
// between the two, the other exports merely test it for null.
struct AdcDevice {
  int serial;
};

namespace {

// The defaults hold when the control file is missing or does not mention an item: the open and the
// selection succeed, no attribute is refused and no key has a value.
struct Control {
  bool openFails = false;
  std::map<std::string, bool> refused;
  WORD select = ADC_SUCCESS;
  std::map<std::string, std::string> values;  // "kind key index" -> value
};

// Guards g_control and the writing of log lines. It cannot be locked twice by one thread, so
// local_Log must not be called while it is held.
std::mutex g_lock;
Control g_control;
int g_serial = 0;

std::string local_Folder() { return std::string(plat_GetMachineRoot()) + "/log"; }

// Opens, appends and closes for every line, so a test can read the log between calls and a
// reloaded library carries on at its end. If the file cannot be opened, the line is dropped.
void local_Log(const std::string& line) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (FILE* f = std::fopen((local_Folder() + "/devconfig-fake.log").c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

// Builds a fresh Control and then replaces the old one, so settings removed from the file do not
// linger. The lock is taken after the reading is done. Lines with an unknown verb are ignored.
void local_ReadControl() {
  Control control;
  std::ifstream in(local_Folder() + "/devconfig-fake.ctl");
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "open") {
      // A line with the bare word "open" leaves v at 1, and the open succeeds.
      int v = 1;
      words >> v;
      control.openFails = v == 0;
    } else if (verb == "refuse") {
      std::string name;
      words >> name;
      control.refused[name] = true;
    } else if (verb == "select") {
      int code = 0;
      words >> code;
      control.select = static_cast<WORD>(code);
    } else if (verb == "bool" || verb == "int" || verb == "uint" || verb == "text") {
      std::string key, index, value;
      words >> key >> index;
      // Skips the blanks before the value and takes the rest of the line, inner blanks included.
      // "text Model 0 Big Printer" is stored under "text Model 0" as "Big Printer".
      std::getline(words >> std::ws, value);
      control.values[verb + " " + key + " " + index] = value;
    }
  }
  std::lock_guard<std::mutex> hold(g_lock);
  g_control = control;
}

// The index is compared as decimal text, so a control line that says 01 does not answer index 1.
// The kind is part of the lookup too: an "int" line does not answer a "bool" request.
bool local_Value(const char* kind, const char* key, WORD index, std::string* out) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_control.values.find(std::string(kind) + " " + key + " " + std::to_string(index));
  if (it == g_control.values.end()) return false;
  *out = it->second;
  return true;
}

// The quotes keep an empty text apart from a null pointer in the log.
std::string local_Text(const char* text) { return text ? std::string("\"") + text + "\"" : "null"; }

// Attributes that carry a WORD; the others a text.
bool local_IsWordAttribute(const char* name) {
  return strcmp(name, ADC_ATTR_LANGID) == 0 || strcmp(name, ADC_ATTR_MODE) == 0;
}

// Serves the three numeric exports. The text is converted with base 0, so 0x10 gives 16 and 010
// gives 8, and text that is not a number gives 0. The result is then cast to the caller's type:
// 65537 becomes 1 in a WORD.
template <typename T>
AdcResult local_Number(const char* kind, AdcDevice* device, const char* key, WORD index, T* value) {
  local_ReadControl();
  std::string text;
  // Stays the answer when the key has no line of this kind, and the caller's value is then left
  // untouched.
  AdcResult result = ADC_UNDEFINED;
  if (!device || !key || !value) {
    result = ADC_BAD_ARGUMENT;
  } else if (local_Value(kind, key, index, &text)) {
    *value = static_cast<T>(std::strtoll(text.c_str(), nullptr, 0));
    result = ADC_SUCCESS;
  }
  // Shows the text from the control file and not the converted number.
  local_Log(std::string("GetValue ") + kind + " " + (key ? key : "null") + " " + std::to_string(index) + " -> " +
            std::to_string(result) + (result == ADC_SUCCESS ? " " + text : ""));
  return result;
}

}  // namespace

DRV_EXPORT AdcDevice* VTZADC_OpenDevice(const char* portLibrary, const char* devquery) {
  local_ReadControl();
  AdcDevice* device = nullptr;
  // A refused open creates no handle and does not advance the serial number.
  if (!g_control.openFails) device = new AdcDevice{++g_serial};
  local_Log("OpenDevice " + local_Text(portLibrary) + " " + local_Text(devquery) + " -> " +
            (device ? "device" : "null"));
  return device;
}

DRV_EXPORT AdcResult VTZADC_CloseDevice(AdcDevice* device) {
  local_ReadControl();
  local_Log(std::string("CloseDevice -> ") + (device ? "0" : "2"));
  // A null handle is logged like any other call before it is refused.
  if (!device) return ADC_BAD_ARGUMENT;
  delete device;
  return ADC_SUCCESS;
}

DRV_EXPORT AdcResult VTZADC_SetAttribute(AdcDevice* device, const char* name, const void* value) {
  local_ReadControl();
  AdcResult result = ADC_SUCCESS;
  std::string shown = "null";
  if (!device || !name || !value) {
    result = ADC_BAD_ARGUMENT;
  } else {
    WORD word = 0;
    if (local_IsWordAttribute(name)) {
      // The parameter has no type, so the name decides how it is read. Copying the bytes makes no
      // demand on the alignment of the caller's pointer; for other names the value must be a
      // zero-terminated text.
      memcpy(&word, value, sizeof word);
      shown = std::to_string(word);
    } else {
      shown = local_Text(static_cast<const char*>(value));
    }
    // The lock ends with this block. It has to be free again before local_Log takes it, or the
    // call would wait for itself.
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_control.refused.count(name)) result = ADC_UNDEFINED;
  }
  local_Log(std::string("SetAttribute ") + (name ? name : "null") + " " + shown + " -> " + std::to_string(result));
  return result;
}

DRV_EXPORT AdcResult VTZADC_SelectDevice(AdcDevice* device, HWND parent, const char* portName, const char* modelName,
                                         const char* deviceOid) {
  local_ReadControl();
  // A null handle takes precedence over the code from the control file.
  AdcResult result = device ? g_control.select : static_cast<AdcResult>(ADC_BAD_ARGUMENT);
  // The window is logged as present or null, because its handle value would differ from run to
  // run.
  local_Log(std::string("SelectDevice ") + (parent ? "window" : "null") + " " + local_Text(portName) + " " +
            local_Text(modelName) + " " + local_Text(deviceOid) + " -> " + std::to_string(result));
  return result;
}

DRV_EXPORT AdcResult VTZADC_GetValueBoolean(AdcDevice* device, const char* key, WORD index, WORD* value) {
  return local_Number("bool", device, key, index, value);
}

DRV_EXPORT AdcResult VTZADC_GetValueInteger(AdcDevice* device, const char* key, WORD index, LONG* value) {
  return local_Number("int", device, key, index, value);
}

DRV_EXPORT AdcResult VTZADC_GetValueUInteger(AdcDevice* device, const char* key, WORD index, ULONG* value) {
  return local_Number("uint", device, key, index, value);
}

DRV_EXPORT AdcResult VTZADC_GetValueString(AdcDevice* device, const char* key, WORD index, char* value) {
  local_ReadControl();
  std::string text;
  AdcResult result = ADC_UNDEFINED;
  if (!device || !key || !value) {
    result = ADC_BAD_ARGUMENT;
  } else if (local_Value("text", key, index, &text)) {
    // Cuts the text so that it fits with its zero; the caller must supply ADC_STRING_BUFFER bytes.
    // The log line below shows the text as cut.
    text.resize(std::min<size_t>(text.size(), ADC_STRING_BUFFER - 1));
    memcpy(value, text.c_str(), text.size() + 1);
    result = ADC_SUCCESS;
  }
  local_Log(std::string("GetValue text ") + (key ? key : "null") + " " + std::to_string(index) + " -> " +
            std::to_string(result) + (result == ADC_SUCCESS ? " " + text : ""));
  return result;
}

