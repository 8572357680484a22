// The two kinds of platform script step the sheet tests add again and
// again: the next modal of a kind (and template) answered, or an action run
// inside it.
#pragma once

#include "platform/testing.h"

// test_ScriptAnswer: adds a step that answers the modal of kind (templateId
// 0: any template) with answer; flags as a step's (PLAT_STEP_WHILE_MATCHING).
inline BOOL test_ScriptAnswer(DWORD kind, INT_PTR answer, DWORD templateId = 0, DWORD flags = 0) {
  PlatModalStep step{};
  step.kind = kind;
  step.templateId = templateId;
  step.action = PLAT_STEP_ANSWER;
  step.answer = answer;
  step.flags = flags;
  return plat_ScriptAdd(&step);
}

// test_ScriptAction: adds a step that runs callback(modal, data) inside the
// modal of kind (templateId 0: any template).
inline BOOL test_ScriptAction(DWORD kind, PlatStepAction callback, void* data, DWORD templateId = 0) {
  PlatModalStep step{};
  step.kind = kind;
  step.templateId = templateId;
  step.action = PLAT_STEP_ACTION;
  step.callback = callback;
  step.data = data;
  return plat_ScriptAdd(&step);
}
