// A device context of the sample model with its job objects made by the
// module's own code, a page body open, and an output stream that records
// the page commands into a real output file under the machine root. The
// engine stand-in knows the module's brush realization, so brushes are
// realized on their first use as the engine would.
#pragma once

#include <string>

#include "hbif.h"
#include "machine-fixture.h"
#include "pdev.h"
#include "sample-context.h"

class DrawingTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a setting in its own type; false when it cannot.
  bool set(DDMID id, long value);
  // The command bytes recorded since the last call.
  std::string taken();
  // The engine log's lines written since the last call.
  std::string engineLines();

  PdevContext* context_ = nullptr;
  SURFOBJ surface_{};
  HANDLE printer_ = nullptr;
  HDEV device_ = nullptr;
  BackendJobBlock backend_{};

 private:
  size_t seen_ = 0;
  size_t logSeen_ = 0;
};

// Big-endian operands of the page command stream.
inline std::string draw_U16(unsigned v) { return test_U16(v); }
inline std::string draw_U32(DWORD v) { return test_U32(v); }
inline std::string draw_F(float f) { return test_F(f); }
inline std::string draw_B(unsigned v) { return test_B(v); }
// Readable form of command bytes for failure messages.
std::string draw_Hex(const std::string& bytes);
