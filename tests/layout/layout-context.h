// A device context of the sample model made by the module's own code, for
// the layout operations that read the printer's settings (the feed of the
// back side) and write through the graphics-state filter.
#pragma once

#include <string>

#include "layout-fixture.h"
#include "machine-fixture.h"
#include "sample-context.h"

struct OutputStream;

class LayoutContextTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a setting in its own type; false when it cannot.
  bool set(DDMID id, long value);
  // Gives the context an output stream with an open page store and a
  // writer state; the commands of one side are then recorded into the
  // store's work file between beginSide and endSide.
  void openWriter();
  void beginSide();
  // Ends the side and returns its recorded bytes.
  std::string endSide();

  PdevContext* context_ = nullptr;
  HANDLE printer_ = nullptr;
  HDEV device_ = nullptr;

 private:
  OutputStream* stream_ = nullptr;
  WORD nextSide_ = 1;
};

// Big-endian operands of the page command stream.
inline std::string layout_U16(unsigned v) { return test_U16(v); }
inline std::string layout_U32(DWORD v) { return test_U32(v); }
inline std::string layout_F(float f) { return test_F(f); }
inline std::string layout_B(unsigned v) { return test_B(v); }
