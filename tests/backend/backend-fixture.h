// A back-end session on a test machine: the stand-in installed in the
// driver folder, a session block with its records, and the stand-in's call
// log read line by line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hba.h"
#include "hbif.h"
#include "machine-fixture.h"
#include "ost.h"

// The CRC-32 of zip and PNG, as the stand-in's log shows byte blocks.
uint32_t backend_Crc(const void* data, size_t size);
// "<length>:<crc as 8 hex digits>".
std::string backend_Block(const void* data, size_t size);

class BackendTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A session block with records, the stand-in bound and initialised, and
  // the stream's printer handle set to printer.
  void openSession(HANDLE printer);
  void closeSession();

  // A printer handle with a started spooler job (its id in *job).
  HANDLE openJob(DWORD* job);
  std::string jobBytes(DWORD job);

  // Lines the log gained since the last call, without their sequence numbers.
  std::vector<std::string> newLines();

  OutputStream stream_{};
  std::vector<HANDLE> printers_;
  size_t logSeen_ = 0;
};
