// A device context of the module's static build on a printer of the sample
// model, with the back-end stand-in in the driver folder: documents are
// printed through the module's own entry operations, the job kind set on
// the context after the document started, and the stand-in's call log read
// back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "doc-replay.h"
#include "machine-fixture.h"
#include "pdev.h"

class ReplayFlowTest : public MachineTest {
 public:
  using JobKind = std::function<void(JobSettings&, PageSetup&)>;
  // One field "key=value" of a call line ("" when absent).
  static std::string field(const std::string& line, const std::string& key);

 protected:
  void SetUp() override;
  void TearDown() override;

  PdevContext* ctx() { return reinterpret_cast<PdevContext*>(pdev_); }
  // Starts the document, and with a job kind also its output: the page
  // set-up is read, then kind changes the job settings, and the header goes
  // out unless the kind defers it.
  void startDocument(const JobKind& kind = nullptr);
  // One page whose body sets the line width to marker, so each stored side
  // can be told apart in the log.
  void page(int marker);
  // Ends the document; its answer.
  BOOL endDocument();

  // The stand-in's calls in order, without their numbers.
  std::vector<std::string> calls() const;
  // The markers of the line-width calls in order.
  std::vector<int> markers() const;
  // The calls whose entry name is name.
  std::vector<std::string> callsOf(const std::string& name) const;
  // The bytes of a spooler job, and the page-begin lines the stand-in
  // wrote into it.
  std::string jobBytes(DWORD job) const;
  std::vector<std::string> pageLines(DWORD job) const;

  HANDLE printer_ = nullptr;
  DWORD job_ = 0;
  // Set before startDocument: the job header is left to the document's end.
  bool deferHeader_ = false;
  HDEV device_ = nullptr;
  DHPDEV pdev_ = nullptr;
  SURFOBJ surface_{};
};
