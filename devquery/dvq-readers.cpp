// The readers that fill an option object over SNMP: one query object per
// reader, every object added before the read, released on every path.
#include <cstdio>
#include <cstring>

#include "dvq-local.h"
#include "platform/platform.h"

namespace {

constexpr char kSysName[] = "1.3.6.1.2.1.1.5";
constexpr char kHrDeviceIndex[] = "1.3.6.1.2.1.25.3.2.1.1";
constexpr char kHrDeviceDescr[] = "1.3.6.1.2.1.25.3.2.1.3";
constexpr char kHrDeviceStatus[] = "1.3.6.1.2.1.25.3.2.1.5";
constexpr char kHrMemorySize[] = "1.3.6.1.2.1.25.2.2";
constexpr char kHrStorageIndex[] = "1.3.6.1.2.1.25.2.3.1.1";
constexpr char kPrtMediaPathType[] = "1.3.6.1.2.1.43.13.4.1.9";
constexpr char kNetWareUnitName[] = "1.3.6.1.4.1.58817.8.64.4.2.1.7.2.19159104";
constexpr char kPaperSizeGroup1[] = "1.3.6.1.4.1.58817.8.53.13.2.1.6.1.1.1";
constexpr char kPaperSizeGroup2[] = "1.3.6.1.4.1.58817.8.53.13.2.1.6.1.1.2";

// The order is a contract with refresh_input_tray_table: each row hands out its values column by
// column, and the reader takes them as type, dimension unit, feed and cross-feed dimension,
// capacity unit, maximum, level, name, model, description and media type. Adding or moving a
// column here means the same change there. The first entry is also where the walk starts.
constexpr DvqObject kInputColumns[] = {
    {"1.3.6.1.2.1.43.8.2.1.2", FALSE},  {"1.3.6.1.2.1.43.8.2.1.3", FALSE},  {"1.3.6.1.2.1.43.8.2.1.6", FALSE},
    {"1.3.6.1.2.1.43.8.2.1.7", FALSE},  {"1.3.6.1.2.1.43.8.2.1.8", FALSE},  {"1.3.6.1.2.1.43.8.2.1.9", FALSE},
    {"1.3.6.1.2.1.43.8.2.1.10", FALSE}, {"1.3.6.1.2.1.43.8.2.1.13", FALSE}, {"1.3.6.1.2.1.43.8.2.1.15", FALSE},
    {"1.3.6.1.2.1.43.8.2.1.18", FALSE}, {"1.3.6.1.2.1.43.8.2.1.21", FALSE},
};
constexpr DvqObject kOutputColumns[] = {
    {"1.3.6.1.2.1.43.9.2.1.2", FALSE}, {"1.3.6.1.2.1.43.9.2.1.7", FALSE}, {"1.3.6.1.2.1.43.9.2.1.24", FALSE}};
constexpr DvqObject kHrDeviceColumns[] = {{kHrDeviceIndex, FALSE}, {kHrDeviceDescr, FALSE}, {kHrDeviceStatus, FALSE}};

constexpr int kHrRunning = 2;
constexpr int kInputSheetFeedManual = 5;
constexpr int kOffsetStackingOn = 3;
constexpr int kRamDiskIndex = 2;
constexpr int kDuplexLongEdge = 3;
constexpr int kDuplexShortEdge = 4;
// Defaults that stay when no known media size fits. Direction 1 can be told apart from a real
// result, which is 2 or 3.
constexpr LONG kNoSize = 10000;
constexpr LONG kNoDirection = 1;

template <size_t N>
constexpr size_t local_Count(const DvqObject (&)[N]) {
  return N;
}

// The walk of a reader: a result table (a failure answers its code without
// a log line) filled by get_data from the first column ("pGetData->get_data()").
NPmcResult::ECode local_Walk(DvqQuery* query, const char* firstColumn) {
  NPmcResult::ECode code = NPmcResult::eSuccess;
  // The table goes into the query at once, so DvqQuery's destructor releases it on the failures
  // below too.
  query->table = g_dvqPmc.createResultTable(&code);
  // A null table with a success code is turned into an error; otherwise the readers would go on to
  // local_Rows with a null table.
  if (!query->table) return code != NPmcResult::eSuccess ? code : NPmcResult::eOutOfMemory;
  if (code != NPmcResult::eSuccess) return code;
  code = query->data->get_data(query->table, firstColumn);
  if (code != NPmcResult::eSuccess) dvq_Log("pGetData->get_data()", code);
  return code;
}

// Visits every row of the walked table in the order the core gives them.
template <typename Visit>
void local_Rows(IPmcResultTable* table, Visit visit) {
  // A position of 0 means the end, so for an empty table visit is not called at all. The closing
  // end call is made after a null row too, with the position reached.
  PmcPosition position = table->begin();
  while (position != 0) {
    IPmcRow* row = table->next_row(position);
    if (!row) break;
    visit(row);
    table->advance(&position);
  }
  table->end(position);
}

// The next column of a row as an integer; a value it lacks reads as 0.
int local_RowInteger(IPmcRow* row) {
  LONG number = 0;
  if (IPmcValue* value = row->next_value(nullptr)) {
    if (value->get_integer(&number) != NPmcResult::eSuccess) number = 0;
    value->release();
  }
  return number;
}

// The next column of a row as text into a field; a value it lacks reads as empty.
void local_RowText(IPmcRow* row, char* field, size_t size) {
  // Emptied first, so each early way out leaves a terminated empty string. The text is copied
  // before its object is released, so the field does not depend on that object.
  field[0] = 0;
  IPmcValue* value = row->next_value(nullptr);
  if (!value) return;
  if (IPmcText* text = value->get_text(nullptr)) {
    dvq_CopyText(field, size, text->text());
    text->release();
  }
  value->release();
}

// UTF-8 text into the OEM code page, through UTF-16, cut at a character.
void local_Utf8ToOem(const char* utf8, char* field, size_t size) {
  field[0] = 0;
  // 256 units are enough: the caller's buffer holds at most 255 bytes of UTF-8, which never become
  // more than 255 UTF-16 units plus the terminator.
  WCHAR wide[256];
  int chars = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 256);
  // A length of -1 makes the result count the terminator, so 1 is an empty text and 0 a failed
  // conversion; both leave the field empty.
  if (chars <= 1) return;
  --chars;  // without the NUL
  while (chars > 0) {
    // With an explicit length no terminator is written, so one byte of the field is held back for
    // it. The call answers 0 when the field is too small, and the loop tries again with a shorter
    // text.
    const int bytes = WideCharToMultiByte(CP_OEMCP, 0, wide, chars, field, static_cast<int>(size) - 1, nullptr, nullptr);
    if (bytes > 0) {
      field[bytes] = 0;
      return;
    }
    // Too long: one character less, never half a surrogate pair.
    --chars;
    // After a cut, a high surrogate (D800 to DBFF) in the last place has lost its partner and goes
    // too: from A, D83D, DE00 the first cut leaves A, D83D, and this line leaves A.
    if (chars > 0 && wide[chars - 1] >= 0xD800 && wide[chars - 1] <= 0xDBFF) --chars;
  }
}

}  // namespace

NPmcResult::ECode DvqAccess::Open(const CDVQDevCommOption& o, DvqQuery* query, const DvqObject* objects,
                                  size_t count) {
  NPmcResult::ECode code = NPmcResult::eSuccess;
  query->data = g_dvqPmc.createGetData(&code);
  // A null object with a success code becomes eOutOfMemory, so callers can rely on query->data
  // being set after a success.
  if (!query->data || code != NPmcResult::eSuccess) {
    if (code == NPmcResult::eSuccess) code = NPmcResult::eOutOfMemory;
    dvq_Log("pmc_create_get_data()", code);
    return code;
  }
  if (o.m_communitySet) query->data->set_community(o.m_community);
  code = query->data->init(o.m_address, o.m_protocol, o.m_port, o.m_timeout, o.m_retries, o.m_spare);
  if (code != NPmcResult::eSuccess) {
    dvq_Log("pGetData->init()", code);
    return code;
  }
  for (size_t i = 0; i < count; ++i) {
    code = query->data->add_oid_string(objects[i].oid, objects[i].scalar);
    if (code != NPmcResult::eSuccess) {
      dvq_Log("pGetData->add_oid_string()", code);
      return code;
    }
  }
  return NPmcResult::eSuccess;
}

NPmcResult::ECode CDVQDevCommOption::refresh_options() {
  // The clearing is needed on each refresh: without it a second call would append the same trays
  // behind the first ones, and a flag such as m_duplexModule would stay true after the module is
  // gone.
  initialize_data();
  using Reader = NPmcResult::ECode (CDVQDevCommOption::*)();
  // The readers run in this order and fill separate members. NetWare stands last, so a failure
  // there still leaves the other readers' values filled, though the call answers the failing code.
  static constexpr Reader kReaders[] = {
      &CDVQDevCommOption::refresh_system_attributes, &CDVQDevCommOption::refresh_hrdevice_table,
      &CDVQDevCommOption::refresh_input_tray_table,  &CDVQDevCommOption::refresh_output_tray_table,
      &CDVQDevCommOption::refresh_memory_size,       &CDVQDevCommOption::refresh_storage_info,
      &CDVQDevCommOption::refresh_prt_media_table,   &CDVQDevCommOption::refresh_netware_attributes,
  };
  for (Reader reader : kReaders) {
    const NPmcResult::ECode code = (this->*reader)();
    // Values of the readers that succeeded stay, and those not reached keep the cleared state: if
    // the input trays fail, the system name and device table are filled and every per-tray key
    // answers -11.
    if (code != NPmcResult::eSuccess) return code;
  }
  return NPmcResult::eSuccess;
}

NPmcResult::ECode CDVQDevCommOption::refresh_system_attributes() {
  DvqQuery query;
  const DvqObject object{kSysName, TRUE};
  NPmcResult::ECode code = DvqAccess::Open(*this, &query, &object, 1);
  if (code != NPmcResult::eSuccess) return code;
  char text[256] = {};
  code = query.data->get_data(text, sizeof text);
  if (code == NPmcResult::eSuccess) dvq_CopyText(m_sysName, sizeof m_sysName, text);
  return code;
}

NPmcResult::ECode CDVQDevCommOption::refresh_hrdevice_table() {
  DvqQuery query;
  NPmcResult::ECode code = DvqAccess::Open(*this, &query, kHrDeviceColumns, local_Count(kHrDeviceColumns));
  if (code == NPmcResult::eSuccess) code = local_Walk(&query, kHrDeviceIndex);
  if (code != NPmcResult::eSuccess) return code;
  local_Rows(query.table, [this](IPmcRow* row) {
    DVQHrDeviceRow read{};
    read.deviceIndex = local_RowInteger(row);
    local_RowText(row, read.description, sizeof read.description);
    read.deviceStatus = local_RowInteger(row);
    // The description of device 2 is kept as the ROM version text that parse_version_value takes
    // apart, cut to 63 bytes.
    if (read.deviceIndex == 2) dvq_CopyText(m_romVersion, sizeof m_romVersion, read.description);
    if (read.deviceIndex == 105 && read.deviceStatus == kHrRunning) m_device105Running = true;
    if (read.deviceIndex == 108 && read.deviceStatus == kHrRunning) m_device108Running = true;
    // The row cap comes after the tests above, so device 105 is noticed even as the 51st row,
    // which is itself not stored.
    if (m_hrDeviceCount < kDvqHrDeviceRows) m_hrDevices[m_hrDeviceCount++] = read;
  });
  return NPmcResult::eSuccess;
}

NPmcResult::ECode CDVQDevCommOption::refresh_input_tray_table() {
  DvqQuery query;
  NPmcResult::ECode code = DvqAccess::Open(*this, &query, kInputColumns, local_Count(kInputColumns));
  if (code == NPmcResult::eSuccess) code = local_Walk(&query, kInputColumns[0].oid);
  if (code != NPmcResult::eSuccess) return code;
  int number = 0;
  local_Rows(query.table, [this, &number](IPmcRow* row) {
    DVQInputTrayRow read{};
    read.trayIndex = ++number;
    read.inputType = local_RowInteger(row);
    const LONG dimensionUnit = local_RowInteger(row);
    read.dimFeed = local_RowInteger(row);
    read.dimCrossFeed = local_RowInteger(row);
    const LONG capacityUnit = local_RowInteger(row);
    const LONG maximum = local_RowInteger(row);
    const LONG level = local_RowInteger(row);
    local_RowText(row, read.name, sizeof read.name);
    local_RowText(row, read.modelName, sizeof read.modelName);
    char description[256];
    local_RowText(row, description, sizeof description);
    local_Utf8ToOem(description, read.description, sizeof read.description);
    local_RowText(row, read.mediaType, sizeof read.mediaType);
    LONG size = kNoSize, direction = kNoDirection;
    MediaDimensionToMediumSize(dimensionUnit, read.dimFeed, read.dimCrossFeed, &size, &direction);
    read.mediaSize = size;
    read.mediaDirection = direction;
    // Other capacity units than sheets give no capacity and no level.
    LONG capacity = -1, percent = -1;
    ConvertMediumLevel(capacityUnit, maximum, level, &capacity, &percent);
    read.maxCapacity = capacity;
    read.currentPercent = percent;
    // Looked at before the cap, so a manual feeder in row 21 still turns InTrayMSI true while its
    // row is not stored.
    if (read.inputType == kInputSheetFeedManual) m_manualSheetInserter = true;
    if (m_inputTrayCount < kDvqInputTrayRows) m_inputTrays[m_inputTrayCount++] = read;
  });
  return NPmcResult::eSuccess;
}

NPmcResult::ECode CDVQDevCommOption::refresh_output_tray_table() {
  DvqQuery query;
  NPmcResult::ECode code = DvqAccess::Open(*this, &query, kOutputColumns, local_Count(kOutputColumns));
  if (code == NPmcResult::eSuccess) code = local_Walk(&query, kOutputColumns[0].oid);
  if (code != NPmcResult::eSuccess) return code;
  int number = 0;
  local_Rows(query.table, [this, &number](IPmcRow* row) {
    DVQOutputTrayRow read{};
    read.rowNumber = ++number;
    read.outputType = local_RowInteger(row);
    char name[64];
    // The name is not kept but must be read: next_value hands out the columns in order, and
    // without this call the offset-stacking read would get the name column instead.
    local_RowText(row, name, sizeof name);
    read.offsetStacking = local_RowInteger(row);
    if (read.offsetStacking == kOffsetStackingOn) m_offsetStacking = true;
    if (m_outputTrayCount < kDvqOutputTrayRows) m_outputTrays[m_outputTrayCount++] = read;
  });
  return NPmcResult::eSuccess;
}

NPmcResult::ECode CDVQDevCommOption::refresh_memory_size() {
  DvqQuery query;
  const DvqObject object{kHrMemorySize, TRUE};
  NPmcResult::ECode code = DvqAccess::Open(*this, &query, &object, 1);
  if (code != NPmcResult::eSuccess) return code;
  LONG kilobytes = 0;
  code = query.data->get_data(&kilobytes);
  if (code != NPmcResult::eSuccess) {
    dvq_Log("pGetData->get_data()", code);
    return code;
  }
  // hrMemorySize is in units of 1024 bytes, so the value is stored as kilobytes and
  // MemorySizeInMByte divides it by 1024.
  m_memorySize = kilobytes;
  return NPmcResult::eSuccess;
}

NPmcResult::ECode CDVQDevCommOption::refresh_storage_info() {
  DvqQuery query;
  const DvqObject object{kHrStorageIndex, FALSE};
  NPmcResult::ECode code = DvqAccess::Open(*this, &query, &object, 1);
  if (code == NPmcResult::eSuccess) code = local_Walk(&query, kHrStorageIndex);
  if (code != NPmcResult::eSuccess) return code;
  local_Rows(query.table, [this](IPmcRow* row) {
    if (local_RowInteger(row) == kRamDiskIndex) m_ramDisk = true;
  });
  return NPmcResult::eSuccess;
}

NPmcResult::ECode CDVQDevCommOption::refresh_prt_media_table() {
  DvqQuery query;
  const DvqObject object{kPrtMediaPathType, FALSE};
  NPmcResult::ECode code = DvqAccess::Open(*this, &query, &object, 1);
  if (code == NPmcResult::eSuccess) code = local_Walk(&query, kPrtMediaPathType);
  if (code != NPmcResult::eSuccess) return code;
  local_Rows(query.table, [this](IPmcRow* row) {
    const int type = local_RowInteger(row);
    // Either duplex path type in a single row is enough; a printer that lists only simplex paths
    // leaves the flag false.
    if (type == kDuplexLongEdge || type == kDuplexShortEdge) m_duplexModule = true;
  });
  return NPmcResult::eSuccess;
}

NPmcResult::ECode CDVQDevCommOption::refresh_netware_attributes() {
  DvqQuery query;
  const DvqObject object{kNetWareUnitName, FALSE};
  NPmcResult::ECode code = DvqAccess::Open(*this, &query, &object, 1);
  if (code != NPmcResult::eSuccess) return code;
  char text[256] = {};
  code = query.data->get_data(text, sizeof text);
  if (code != NPmcResult::eSuccess) {
    dvq_Log("pGetData->get_data()", code);
    return code;
  }
  dvq_CopyText(m_netwareName, sizeof m_netwareName, text);
  return NPmcResult::eSuccess;
}

// Depends on refresh_hrdevice_table having filled m_romVersion; an empty text converts nothing and
// answers -1.
NPmcResult::ECode CDVQDevCommOption::parse_version_value() {
  int major = 0, minor = 0, patch = 0;
  // sscanf answers the number of values converted, so 3 means that all parts were found: "Printer
  // Controller v2.10.3 - Processor" gives 2, 10 and 3. The numbers go into locals first, so a text
  // that does not fit leaves the former version untouched.
  if (sscanf(m_romVersion, "Printer Controller v%d.%d.%d - Processor", &major, &minor, &patch) != 3) {
    dvq_Log("invalid PrinterROMVersion format", NDvqResult::eBadVersion);
    return NDvqResult::eBadVersion;
  }
  m_versionMajor = major;
  m_versionMinor = minor;
  m_versionPatch = patch;
  return NPmcResult::eSuccess;
}

NPmcResult::ECode CDVQDevCommOption::refresh_paper_size_group_setting() {
  DvqQuery query;
  const DvqObject objects[] = {{kPaperSizeGroup1, FALSE}, {kPaperSizeGroup2, FALSE}};
  NPmcResult::ECode code = DvqAccess::Open(*this, &query, objects, 2);
  if (code != NPmcResult::eSuccess) return code;
  PmcValuePair values{};
  code = query.data->get_data(&values);
  if (code != NPmcResult::eSuccess) dvq_Log("pGetData->get_data()", code);
  return code;
}
