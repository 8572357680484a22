// devquery's flat interface, for the code that binds it by name.
//
// Every function checks its pointers first and answers -2 for a null one.
// Results: 0 success; -2 bad argument; -3 out of memory; -5 unknown
// command, key or protocol; -8 no printer opened (or no device
// information); -11 tray index out of range; 3 DVQInit could not allocate
// the handle; any other value is a code of the SNMP core, passed through.
// The 16-bit results stay 16 bits (-2 is 0xFFFE).
#pragma once

#include "platform/wintypes.h"

struct DVQHandle;

#define DVQ_OK 0
#define DVQ_BAD_ARGUMENT (-2)
#define DVQ_NO_MEMORY (-3)
#define DVQ_UNKNOWN (-5)
#define DVQ_NOT_OPENED (-8)
#define DVQ_BAD_INDEX (-11)
#define DVQ_NO_HANDLE 3

// Protocols (transports): 1 IP, 2 IPX.
#define DVQ_PROTOCOL_IP 1u
#define DVQ_PROTOCOL_IPX 2u

// Buffer sizes DVQGetDeviceNext and DVQGetOptionValueString write into.
#define DVQ_ADDRESS_BUFFER 32
#define DVQ_MODEL_BUFFER 64
#define DVQ_OID_BUFFER 64
#define DVQ_STRING_BUFFER 256

typedef int (*DVQINIT)(DVQHandle** handle);
typedef void (*DVQUNINIT)(DVQHandle* handle);
typedef int (*DVQCOMMANDSTRING)(DVQHandle* handle, const char* command, const char* value);
typedef int (*DVQCOMMANDINTEGER)(DVQHandle* handle, const char* command, LONG value);
typedef int (*DVQFINDDEVICESNMP)(DVQHandle* handle, const char* address, DWORD protocol, DWORD timeout, DWORD retries,
                                 int* count);
typedef int (*DVQFINDADDFILTER)(DVQHandle* handle, const char* prefix);
typedef void (*DVQFINDCLEARFILTER)(DVQHandle* handle);
typedef void (*DVQFINDRESETPOSITION)(DVQHandle* handle);
typedef SHORT (*DVQGETDEVICENEXT)(DVQHandle* handle, char* address, char* model, BYTE* flag, char* sysObjectId);
typedef int (*DVQINITDEVICE)(DVQHandle* handle, const char* address, DWORD protocol, DWORD timeout, DWORD retries);
typedef SHORT (*DVQISSUPPORTEDOID)(DVQHandle* handle, const char* prefix);
typedef int (*DVQREFRESHOPTIONS)(DVQHandle* handle);
typedef int (*DVQGETOPTIONVALUEBOOLEAN)(DVQHandle* handle, const char* key, WORD index, WORD* value);
typedef int (*DVQGETOPTIONVALUEINTEGER)(DVQHandle* handle, const char* key, WORD index, LONG* value);
typedef int (*DVQGETOPTIONVALUEUINTEGER)(DVQHandle* handle, const char* key, WORD index, ULONG* value);
typedef int (*DVQGETOPTIONVALUESTRING)(DVQHandle* handle, const char* key, WORD index, char* value);
typedef SHORT (*DVQTRANSPORTAVAILABLE)(DWORD transport);

// The device-information functions: -2 for a null handle or out pointer
// (or a kind out of range), else -8.
typedef int (*DVQGETNUMBEROF)(DVQHandle* handle, int* count);
typedef int (*DVQGETNUMBEROFKIND)(DVQHandle* handle, DWORD kind, int* count);
typedef int (*DVQGETINFO)(DVQHandle* handle, int index, void* record);
typedef int (*DVQGETPRINTERINFO)(DVQHandle* handle, void* record);
