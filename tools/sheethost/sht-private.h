// What the sheet driver's files share: one run's state, the steps'
// executor, the hosts and text helpers.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sht.h"

struct ShtRun;

// Steps that run inside one modal: the sheet's own, or an expect's.
struct ShtBlock {
  ShtRun* run = nullptr;
  const std::vector<ShtStep>* steps = nullptr;
  bool sheet = false;  // a property sheet (else a dialog)
  bool top = false;    // the host's sheet
  int line = 0;        // the expect's line (0 for the host's sheet)
  DWORD templateId = 0;  // a dialog's template (its pictures' names)
};

struct ShtRun {
  const ShtRequest* request = nullptr;
  ShtResult* result = nullptr;
  std::vector<std::unique_ptr<ShtBlock>> blocks;
  std::map<const ShtStep*, DWORD> queueIndex;  // an expect's place in the script's queue
  DWORD queued = 0;                            // steps added to the script
  DWORD topIndex = 0;                          // the sheet's own step among them
  bool aborted = false;
};

// sht_Queue: the run's script: the host sheet's block first, then every
// expect in the order the modals open (depth first).
void sht_Queue(ShtRun* run);
// sht_Abort: a failure ends the run: the script's steps are dropped and
// the modal of window (may be null) is cancelled.
void sht_Abort(ShtRun* run, HWND window);
// sht_TakeModalErrors: the script's errors become failures and are cleared.
void sht_TakeModalErrors(ShtRun* run);

// sht_DoStep: one step in the modal window (a frame or a dialog); empty, or
// why it failed.
std::string sht_DoStep(ShtRun* run, const ShtBlock* block, HWND window, const ShtStep& step);

// sht_OpenHost: opens the request's host and its sheet, and waits until it closes.
void sht_OpenHost(ShtRun* run);

// Text helpers.
std::u16string sht_Wide(const std::string& utf8);
std::string sht_Narrow(std::u16string_view text);
// "line N: "
std::string sht_At(int line);
