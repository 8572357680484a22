// devconfig's interface, for the code that loads it by path and binds its
// eight exports by name. All texts are ANSI strings.
//
// A device object is opened with the port library's and devquery's file
// names (a name whose second character is ':' is a path; any other is
// looked for in devconfig's own folder), takes attributes, selects a
// printer (from the printer port, or through the search wizard) and then
// answers option values by devquery's keys. devconfig stays loaded from the
// open to the close of each device object.
#pragma once

#include "platform/wintypes.h"

struct AdcDevice;

// AdcResult: the 16-bit answer of every export but VTZADC_OpenDevice.
typedef WORD AdcResult;
#define ADC_SUCCESS 0
#define ADC_ERROR 1           // internal error, nothing selected, or another devquery failure
#define ADC_BAD_ARGUMENT 2    // a null pointer (or devquery answered -2)
#define ADC_UNDEFINED 3       // an attribute or key that is not defined
#define ADC_CANCELLED 4       // the user cancelled a progress dialog (last result only)
#define ADC_NO_NETWORK 5      // no usable transport
#define ADC_NO_MEMORY 6       // out of memory
#define ADC_NOT_SELECTED 7    // no printer selected yet

// VTZADC_GetValueString writes at most this many bytes, terminator included.
#define ADC_STRING_BUFFER 256

// The attributes of VTZADC_SetAttribute (names compared exactly).
#define ADC_ATTR_LANGID "_VTZADC_LangId"                // WORD language identifier
#define ADC_ATTR_UITIMEOUT "_VTZADC_UiTimeout"          // LONG seconds (0: none)
#define ADC_ATTR_FINDTIMEOUT "_VTZADC_FindTimeout"      // LONG seconds
#define ADC_ATTR_FINDRETRIES "_VTZADC_FindRetries"      // LONG
#define ADC_ATTR_RETRTIMEOUT "_VTZADC_RetrTimeout"      // LONG seconds
#define ADC_ATTR_RETRRETRIES "_VTZADC_RetrRetries"      // LONG
#define ADC_ATTR_MODE "_VTZADC_Mode"                    // WORD: 1 port address, 2 IP address
#define ADC_ATTR_EWSTRYADDRESS "_VTZADC_EWSTryAddress"  // text: the address mode 2 tries
#define ADC_ATTR_COMMUNITYNAME "_VTZADC_CommunityName"  // text of at most 32 characters

// The keys of VTZADC_GetValueString that devconfig answers itself (or
// through other keys of devquery).
#define ADC_KEY_NETWORKADDRESS "_VTZADC_NetworkAddress"
#define ADC_KEY_HOSTNAME "_VTZADC_HostName"
#define ADC_KEY_COMMUNITYNAME "_VTZADC_CommunityName"
#define ADC_KEY_MEDIACOLOR "_VTZADC_MediaColor"

typedef AdcDevice* (*VTZADC_OPENDEVICE)(const char* portLibrary, const char* devquery);
typedef AdcResult (*VTZADC_CLOSEDEVICE)(AdcDevice* device);
typedef AdcResult (*VTZADC_SETATTRIBUTE)(AdcDevice* device, const char* name, const void* value);
typedef AdcResult (*VTZADC_SELECTDEVICE)(AdcDevice* device, HWND parent, const char* portName, const char* modelName,
                                         const char* deviceOid);
typedef AdcResult (*VTZADC_GETVALUEBOOLEAN)(AdcDevice* device, const char* key, WORD index, WORD* value);
typedef AdcResult (*VTZADC_GETVALUEINTEGER)(AdcDevice* device, const char* key, WORD index, LONG* value);
typedef AdcResult (*VTZADC_GETVALUEUINTEGER)(AdcDevice* device, const char* key, WORD index, ULONG* value);
typedef AdcResult (*VTZADC_GETVALUESTRING)(AdcDevice* device, const char* key, WORD index, char* value);
