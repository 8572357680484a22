// A back-end session on a real spooler job, with the stand-in loaded by
// name from the machine root, and helpers that record sheet sides into the
// stream's work file and play them back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "doc.h"
#include "hba.h"
#include "hbif.h"
#include "machine-fixture.h"
#include "ost.h"
#include "pcr.h"
#include "pcw.h"
#include "wkf.h"

class PageStreamTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the session block and initialises the stand-in; control is the
  // stand-in's control file (empty: none).
  void startSession(const std::string& control = "");
  // Opens the page store of the stream (once).
  void beginStore();

  // Records one side in mode 2: body runs with the stream recording; the
  // side's bytes as stored come back.
  std::string recordSide(const std::function<void()>& body);
  // Records raw bytes as a side, with an optional record after them and
  // more raw bytes after that. Returns the side number.
  WORD storeSide(const std::string& bytes, bool withRecord = false, const std::string& after = "");
  // Starts reading a side and plays its first stretch; unless asked to
  // stay, the rest of the side is then read through so the cursor is idle.
  int playSide(WORD side, DWORD chunk, bool stay = false);
  // Reads the side being read through to its end (cursor idle).
  void finishSide();

  // The stand-in's log lines without their numbers.
  std::vector<std::string> logLines() const;
  size_t logMark() const { return logLines().size(); }
  std::vector<std::string> logSince(size_t mark) const;
  // Only the calls (no WARN lines).
  std::vector<std::string> callsSince(size_t mark) const;

  // Starts a job and a page on the back end directly (mode 1).
  void openPage();

  static std::string hex(const std::string& bytes);
  static std::string unhex(const std::string& text);

  OutputStream* stream_ = nullptr;
  HANDLE printer_ = nullptr;
  DWORD job_ = 0;
  WORD nextSide_ = 0;
  bool store_ = false;
};
