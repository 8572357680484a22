// A device context of the sample model (or a variant of it) made by the
// module's own code, a spooler job around its document, settings written
// through the field map, and the back-end stand-in's log and job bytes.
#pragma once

#include <string>
#include <vector>

#include "machine-fixture.h"
#include "pdev.h"

// The entry names of a back-end log in order ("WARN" lines included).
std::vector<std::string> docflow_Entries(const std::string& log);
// The lines of a log whose entry is name.
std::vector<std::string> docflow_Lines(const std::string& log, const std::string& name);
// The CRC-32 (zip) of bytes, as the stand-in prints it.
std::string docflow_Crc(const BYTE* bytes, size_t size);

class DocFlowInnerTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The context of the printer on port; variant: a folder of models under
  // the program folder that replaces the sample model (empty: none);
  // paper: a devmode paper size (0: the model's default).
  void open(const char16_t* port = u"FILE:", const std::string& variant = "", SHORT paper = 0);
  void close();
  PdevContext* ctx() { return reinterpret_cast<PdevContext*>(pdev_); }

  // A setting written through the field map in its own type.
  bool set(DDMID id, long value);
  // The document inside a spooler job.
  void startDoc(const char16_t* name = u"Doc");
  // DrvStartPage and DrvSendPage without drawing.
  bool blankPage();
  bool endDoc(FLONG flags = 0);

  std::string log() const;
  size_t count(const std::string& entry) const;
  std::string jobBytes() const;

  HANDLE printer_ = nullptr;
  HDEV device_ = nullptr;
  DHPDEV pdev_ = nullptr;
  SURFOBJ surface_{};
  DWORD job_ = 0;
  bool jobOpen_ = false;
  bool started_ = false;
  bool opened_ = false;
};
