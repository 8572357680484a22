// devquery's exported option classes: one opened printer, its connection,
// every value read from it over SNMP, and the option keys that answer
// them. The classes are exported whole (constructors, copies, virtual
// operations, the readers), under their decorated member names.
#pragma once

#include "platform/wintypes.h"
#include "pmcnet.h"

#define DVQ_EXPORT_CLASS __attribute__((visibility("default")))

// devquery's own results, beside the SNMP core's codes.
namespace NDvqResult {
constexpr NPmcResult::ECode eBadArgument = static_cast<NPmcResult::ECode>(-2);
constexpr NPmcResult::ECode eNoMemory = static_cast<NPmcResult::ECode>(-3);
constexpr NPmcResult::ECode eUnknown = static_cast<NPmcResult::ECode>(-5);
constexpr NPmcResult::ECode eNotOpened = static_cast<NPmcResult::ECode>(-8);
constexpr NPmcResult::ECode eBadIndex = static_cast<NPmcResult::ECode>(-11);
constexpr NPmcResult::ECode eBadVersion = static_cast<NPmcResult::ECode>(-1);
}  // namespace NDvqResult

constexpr int kDvqHrDeviceRows = 50;
constexpr int kDvqInputTrayRows = 20;
constexpr int kDvqOutputTrayRows = 20;

// One row of the host-resources device table.
struct DVQHrDeviceRow {
  int deviceIndex;
  int deviceStatus;
  char description[64];
};

// One input tray of the printer.
struct DVQInputTrayRow {
  int trayIndex;  // the row's 1-based place in the printer's input table
  int inputType;
  int mediaSize;
  int mediaDirection;
  int maxCapacity;     // sheets, or -1
  int currentPercent;  // or -1
  int dimFeed;         // media dimension in the feed direction
  int dimCrossFeed;    // across the feed direction
  char name[64];
  char modelName[64];
  char description[256];
  char mediaType[256];
};

// One output tray of the printer.
struct DVQOutputTrayRow {
  int rowNumber;
  int outputType;
  int offsetStacking;
};

struct DvqAccess;

// The connection to one printer and every value read from it.
class DVQ_EXPORT_CLASS CDVQDevCommOption {
 public:
  CDVQDevCommOption();
  CDVQDevCommOption(const CDVQDevCommOption& other);
  CDVQDevCommOption& operator=(const CDVQDevCommOption& other);

  // destroy: deletes the object.
  virtual void destroy();
  // SetCommunityStr: the community of every read (null or over 255 characters: ignored).
  virtual void SetCommunityStr(const char* community);
  // refresh_options: clears and reads every value; 0 or the first failing code.
  virtual NPmcResult::ECode refresh_options();
  // Init: keeps the protocol (1 IP, 2 IPX; others -2), the address (over
  // 63 characters or null: -2, nothing kept), the port of the protocol,
  // the time-out, the retries and the spare value.
  virtual NPmcResult::ECode Init(IPmcNetworkAddress::EProtocol protocol, const char* address, ULONG timeout,
                                 ULONG retries, ULONG spare);
  virtual bool is_supported_OID(const char* prefix) = 0;
  // get_option (text): a pointer to the key's text inside the object.
  virtual NPmcResult::ECode get_option(const char* key, const char** value, int index) const;
  // get_option (unsigned): no key exists: -2 for null pointers, else -5.
  virtual NPmcResult::ECode get_option(const char* key, ULONG* value, int index) const;
  virtual NPmcResult::ECode get_option(const char* key, LONG* value, int index) const;
  virtual NPmcResult::ECode get_option(const char* key, bool* value, int index) const;
  virtual ~CDVQDevCommOption();

 protected:
  NPmcResult::ECode refresh_hrdevice_table();
  NPmcResult::ECode refresh_input_tray_table();
  NPmcResult::ECode refresh_output_tray_table();
  NPmcResult::ECode refresh_prt_media_table();
  NPmcResult::ECode refresh_memory_size();
  NPmcResult::ECode refresh_storage_info();
  NPmcResult::ECode refresh_system_attributes();
  NPmcResult::ECode refresh_netware_attributes();
  NPmcResult::ECode parse_version_value();
  NPmcResult::ECode refresh_paper_size_group_setting();
  bool has_device_index(int index) const;
  void initialize_data();
  // MediaDimensionToMediumSize: for unit 4 (micrometres) and dimensions of
  // 0 or more, the size code of the first media row within 2000 µm on both
  // sides and the direction (3 feed >= cross-feed, else 2); otherwise, and
  // when no row fits, nothing is written.
  static void MediaDimensionToMediumSize(LONG unit, LONG feed, LONG crossFeed, LONG* sizeCode, LONG* direction);
  // ConvertMediumLevel: for unit 8 (sheets) the maximum and the level in
  // percent (-1 for a level below 0 or a maximum below 1); other units
  // write nothing.
  static void ConvertMediumLevel(LONG unit, LONG maximum, LONG level, LONG* maximumOut, LONG* percentOut);

  IPmcNetworkAddress::EProtocol m_protocol;
  char m_address[64];
  WORD m_port;
  ULONG m_timeout;
  ULONG m_retries;
  ULONG m_spare;
  char m_community[256];
  bool m_communitySet;
  char m_romVersion[64];
  char m_sysName[256];
  char m_netwareName[256];
  bool m_duplexModule;
  bool m_manualSheetInserter;
  bool m_offsetStacking;
  bool m_device105Running;
  bool m_device108Running;
  bool m_ramDisk;
  int m_memorySize;
  int m_versionMajor;
  int m_versionMinor;
  int m_versionPatch;
  int m_hrDeviceCount;
  DVQHrDeviceRow m_hrDevices[kDvqHrDeviceRows];
  int m_inputTrayCount;
  DVQInputTrayRow m_inputTrays[kDvqInputTrayRows];
  int m_outputTrayCount;
  DVQOutputTrayRow m_outputTrays[kDvqOutputTrayRows];

  friend struct DvqAccess;
};

// A printer of the supported model: the model check at Init, and the
// sysObjectID it read.
class DVQ_EXPORT_CLASS CDVQPemmicOrimOption : public CDVQDevCommOption {
 public:
  CDVQPemmicOrimOption();
  CDVQPemmicOrimOption(const CDVQPemmicOrimOption& other);
  CDVQPemmicOrimOption& operator=(const CDVQPemmicOrimOption& other);

  // Init: the base Init, then the model check (-2 for another model).
  NPmcResult::ECode Init(IPmcNetworkAddress::EProtocol protocol, const char* address, ULONG timeout, ULONG retries,
                         ULONG spare) override;
  // is_supported_OID: whether the sysObjectID begins with prefix (null: true).
  bool is_supported_OID(const char* prefix) override;
  NPmcResult::ECode get_option(const char* key, const char** value, int index) const override;
  using CDVQDevCommOption::get_option;
  NPmcResult::ECode get_option(const char* key, LONG* value, int index) const override;
  NPmcResult::ECode get_option(const char* key, bool* value, int index) const override;
  ~CDVQPemmicOrimOption() override;

 private:
  NPmcResult::ECode is_supported_device() const;

  mutable char m_sysObjectId[256];

  friend struct DvqAccess;
};
