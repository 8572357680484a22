// The test script of modals: nested dialogs and boxes answered in order,
// unexpected and left-open modals as errors that do not hang, letting a
// modal run for other threads and timers, the time limit, the file and
// colour dialogs and the recorded shell calls.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "machine-fixture.h"
#include "platform/platform.h"
#include "user-test-support.h"

namespace {

// A dialog procedure is a plain function pointer and cannot capture, so a test stores a capturing
// lambda here and passes test_Outer or test_Inner to DialogBoxParamW. The lambdas hold references
// to the test's locals, so they must be cleared or replaced before those locals go.
std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> g_outer;
std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> g_inner;

// With no lambda set this returns FALSE for every message and nothing calls EndDialog. Tests use
// that as the dialog that ignores Cancel or waits for ever.
INT_PTR CALLBACK test_Outer(HWND d, UINT m, WPARAM w, LPARAM l) { return g_outer ? g_outer(d, m, w, l) : FALSE; }
INT_PTR CALLBACK test_Inner(HWND d, UINT m, WPARAM w, LPARAM l) { return g_inner ? g_inner(d, m, w, l) : FALSE; }

// A step's action that clicks control id of the modal's window.
void CALLBACK test_ClickStep(const PlatModalInfo* modal, void* data) {
  // The pointer carries the id as its own value and is not the address of anything, so it must not
  // be dereferenced: data of 10 clicks control 10.
  const int id = static_cast<int>(reinterpret_cast<intptr_t>(data));
  EXPECT_TRUE(plat_Click(GetDlgItem(modal->window, id))) << id;
}

// Fields left at zero do not narrow the match: a step with just kind PLAT_MODAL_DIALOG is taken by
// dialog 101 in the tests below.
PlatModalStep test_Step(DWORD kind, DWORD action) {
  PlatModalStep step{};
  step.kind = kind;
  step.action = action;
  return step;
}

class ScriptTest : public WindowSystemTest {
 protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    g_outer = g_inner = nullptr;
  }
  void TearDown() override {
    // Cleared before the base class tears down, so a message sent during that work cannot reach a
    // lambda whose captured locals are gone.
    g_outer = g_inner = nullptr;
    WindowSystemTest::TearDown();
  }
  // Copies the texts in the order the errors arose, so a list taken earlier stays valid after
  // plat_ModalErrorsClear.
  std::vector<std::u16string> Errors() const {
    std::vector<std::u16string> out;
    for (DWORD i = 0; i < plat_ModalErrorCount(); ++i) {
      WCHAR text[256];
      plat_ModalErrorGet(i, text, 256);
      out.emplace_back(text);
    }
    return out;
  }
  MessageRecorder recorder_;
};

// The first step clicks button 10, whose handler opens the inner dialog from inside that click.
// The second clicks OK there, which opens the box, and the third answers it with IDNO. Only then
// do the calls unwind, and the fourth step cancels the outer dialog, which returns 5.
TEST_F(ScriptTest, ABoxInsideADialogInsideADialogTakesTheStepsInOrder) {
  HWND owner = recorder_.Create(nullptr, 0);
  HWND outerDialog = nullptr, innerDialog = nullptr;
  INT_PTR innerResult = 0;
  g_outer = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) outerDialog = dialog;
    if (message == WM_COMMAND && LOWORD(wParam) == 10 && HIWORD(wParam) == BN_CLICKED)
      innerResult = DialogBoxParamW(module_, MAKEINTRESOURCEW(100), dialog, test_Inner, 0);
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 5);
    return FALSE;
  };
  g_inner = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) innerDialog = dialog;
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
      // The box's answer becomes the inner dialog's result, so innerResult shows that IDNO came
      // back through both levels.
      const int answer = MessageBoxW(dialog, u"Really?", u"Question", MB_YESNO | MB_ICONQUESTION);
      EndDialog(dialog, answer);
    }
    return FALSE;
  };
  plat_ScriptBegin();
  PlatModalStep outerClick = test_Step(PLAT_MODAL_DIALOG, PLAT_STEP_ACTION);
  outerClick.templateId = 100;
  outerClick.callback = test_ClickStep;
  outerClick.data = reinterpret_cast<void*>(10);
  // Both dialogs use template 100, so it is the order of the steps, not the template, that tells
  // them apart.
  PlatModalStep innerClick = outerClick;
  innerClick.caption = u"Every class";
  innerClick.data = reinterpret_cast<void*>(IDOK);
  PlatModalStep box = test_Step(PLAT_MODAL_MESSAGEBOX, PLAT_STEP_ANSWER);
  box.caption = u"Question";
  // The box shows "Really?", so a part of the text is enough to match.
  box.text = u"Really";
  box.answer = IDNO;
  PlatModalStep outerCancel = outerClick;
  outerCancel.data = reinterpret_cast<void*>(IDCANCEL);
  for (const PlatModalStep* step : {&outerClick, &innerClick, &box, &outerCancel}) ASSERT_TRUE(plat_ScriptAdd(step));
  // This call returns only once the outer dialog has ended, so all four steps have to be queued
  // before it.
  EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(100), owner, test_Outer, 0), 5);
  EXPECT_EQ(innerResult, IDNO);
  EXPECT_EQ(plat_ScriptRemaining(), 0u);
  plat_ScriptEnd();
  EXPECT_EQ(Errors(), std::vector<std::u16string>{});

  struct Expected {
    DWORD kind;
    HWND owner;
    const char16_t* caption;
    const char16_t* text;
    UINT style;
    DWORD templateId;
    INT_PTR answer;
  };
  // Records stand in the order the modals opened, not the order they closed: the outer dialog
  // comes first although it ends last. Its answer, 5, is filled in when it ends. The owners prove
  // the nesting, each modal being owned by the window before it.
  const Expected expected[] = {
      {PLAT_MODAL_DIALOG, owner, u"Every class", u"", 0x90C808C0, 100, 5},
      {PLAT_MODAL_DIALOG, outerDialog, u"Every class", u"", 0x90C808C0, 100, IDNO},
      {PLAT_MODAL_MESSAGEBOX, innerDialog, u"Question", u"Really?", MB_YESNO | MB_ICONQUESTION, 0, IDNO},
  };
  ASSERT_EQ(plat_ModalCount(), 3u);
  for (DWORD i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    PlatModalRecord record{};
    ASSERT_TRUE(plat_ModalGet(i, &record));
    EXPECT_EQ(record.kind, expected[i].kind);
    EXPECT_EQ(record.owner, expected[i].owner);
    EXPECT_EQ(std::u16string(record.caption), expected[i].caption);
    EXPECT_EQ(std::u16string(record.text), expected[i].text);
    EXPECT_EQ(record.style, expected[i].style);
    EXPECT_EQ(record.templateId, expected[i].templateId);
    EXPECT_EQ(record.answer, expected[i].answer);
  }
  // Only the box counts here; the two dialogs do not.
  EXPECT_EQ(plat_MessageBoxCount(), 1);
  EXPECT_TRUE(DestroyWindow(owner));
}

TEST_F(ScriptTest, AnUnexpectedBoxAndADialogLeftOpenAreErrorsAnsweredWithCancel) {
  plat_ScriptBegin();
  // Neither modal below matches template 999, so this step stays queued until the script ends.
  PlatModalStep other = test_Step(PLAT_MODAL_DIALOG, PLAT_STEP_ANSWER);
  other.templateId = 999;
  ASSERT_TRUE(plat_ScriptAdd(&other));
  // The answer is IDCANCEL even though an MB_OK box has no Cancel button, so the fallback does not
  // depend on the buttons shown.
  EXPECT_EQ(MessageBoxW(nullptr, u"Surprise", u"Box", MB_OK), IDCANCEL);
  // The step that did not match is still there; the dialog does not match it either.
  bool cancelled = false;
  // An unexpected dialog is sent a Cancel command, so its own procedure still runs and picks the
  // result: 77 comes back, not IDCANCEL.
  g_outer = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
      cancelled = true;
      EndDialog(dialog, 77);
    }
    return FALSE;
  };
  EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(101), nullptr, test_Outer, 0), 77);
  EXPECT_TRUE(cancelled);
  // Ending the script adds the third error, the one for the step left over, so the errors must be
  // read after this call.
  plat_ScriptEnd();
  const std::vector<std::u16string> errors = Errors();
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find(u"unexpected message box \"Box\": Surprise"), std::u16string::npos);
  EXPECT_NE(errors[1].find(u"unexpected dialog 101 \"Plain\""), std::u16string::npos);
  EXPECT_NE(errors[2].find(u"steps left: 1"), std::u16string::npos);
  // Errors outlive the script that caused them. Without this the count of 1 below would be 4.
  plat_ModalErrorsClear();

  // Steps used up: a dialog that ignores Cancel is ended all the same.
  g_outer = nullptr;
  plat_ScriptBegin();
  EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(101), nullptr, test_Outer, 0), IDCANCEL);
  plat_ScriptEnd();
  ASSERT_EQ(Errors().size(), 1u);
  // The wording depends on the queue: with a step still waiting the dialog was "unexpected", with
  // none left it is "still open".
  EXPECT_NE(Errors()[0].find(u"still open when the script's steps are used up"), std::u16string::npos);
  plat_ModalErrorsClear();
}

TEST_F(ScriptTest, AStepWhileMatchingAnswersAsManyModalsAsMatchItThenGives) {
  struct Case {
    int boxes;  // message boxes before the dialog
  };
  // Zero boxes checks that the repeating step may be passed over without having matched once.
  const Case cases[] = {{0}, {1}, {3}};
  for (const Case& c : cases) {
    // Drops the "Late" error of the round before, which would otherwise add to this round's count.
    plat_ModalErrorsClear();
    plat_ScriptBegin();
    PlatModalStep boxes = test_Step(PLAT_MODAL_MESSAGEBOX, PLAT_STEP_ANSWER);
    boxes.answer = IDYES;
    boxes.flags = PLAT_STEP_WHILE_MATCHING;
    ASSERT_TRUE(plat_ScriptAdd(&boxes));
    PlatModalStep dialog = test_Step(PLAT_MODAL_DIALOG, PLAT_STEP_ANSWER);
    dialog.answer = 42;
    ASSERT_TRUE(plat_ScriptAdd(&dialog));
    for (int i = 0; i < c.boxes; ++i) EXPECT_EQ(MessageBoxW(nullptr, u"Go on?", u"Box", MB_YESNO), IDYES) << i;
    // A repeating step is not used up by a match, so both steps remain after 0, 1 or 3 boxes.
    EXPECT_EQ(plat_ScriptRemaining(), 2u);
    // The dialog does not match it: it is dropped and the dialog takes the next.
    EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(101), nullptr, test_Outer, 0), 42) << c.boxes;
    EXPECT_EQ(plat_ScriptRemaining(), 0u);
    // A box after it is unexpected again.
    EXPECT_EQ(MessageBoxW(nullptr, u"Late", u"Box", MB_YESNO), IDCANCEL);
    plat_ScriptEnd();
    const std::vector<std::u16string> errors = Errors();
    // The single error is the late box; dropping the repeating step added none.
    ASSERT_EQ(errors.size(), 1u) << c.boxes;
    EXPECT_NE(errors[0].find(u"Late"), std::u16string::npos);
  }
  // Left over at the end it is no error; with an action it is refused.
  plat_ModalErrorsClear();
  plat_ScriptBegin();
  PlatModalStep left = test_Step(PLAT_MODAL_MESSAGEBOX, PLAT_STEP_ANSWER);
  left.flags = PLAT_STEP_WHILE_MATCHING;
  ASSERT_TRUE(plat_ScriptAdd(&left));
  PlatModalStep action = test_Step(PLAT_MODAL_DIALOG, PLAT_STEP_ACTION);
  action.flags = PLAT_STEP_WHILE_MATCHING;
  // The refusal shows only in the return value: no error is recorded, and the refused step is not
  // counted as left over.
  EXPECT_FALSE(plat_ScriptAdd(&action));
  plat_ScriptEnd();
  EXPECT_TRUE(Errors().empty());
}

// The clock stands at 100 and the timer is due 1,000 later. The run step moves the clock to 1,100,
// WM_TIMER starts the worker, and the worker's message 1025 ends the dialog with its lParam, 33.
TEST_F(ScriptTest, ARunStepWaitsForAnotherThreadOrATimer) {
  // The worker starts only once the step has moved the clock on and fired
  // the timer, so the step is taken before the worker's send can end the
  // dialog, whatever the machine's load.
  DWORD start = 100;
  plat_SetTickCount(&start);
  // Declared outside the lambda so that it outlives the dialog and can be joined afterwards;
  // destroying a joinable std::thread ends the process.
  std::thread worker;
  g_outer = [&](HWND dialog, UINT message, WPARAM, LPARAM lParam) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      SetTimer(dialog, 1, 1000, nullptr);
      return TRUE;
    }
    if (message == WM_TIMER) {
      // The timer must stop here: a second WM_TIMER would assign to a worker that is still
      // joinable, which calls std::terminate.
      KillTimer(dialog, 1);
      worker = std::thread([dialog] {
        Sleep(20);
        // A send from another thread returns only after the dialog's thread has handled it, so the
        // modal wait has to let such messages in.
        SendMessageA(dialog, 1025, 0, 33);
      });
      return TRUE;
    }
    if (message == 1025) {
      EndDialog(dialog, lParam);
      return TRUE;
    }
    return FALSE;
  };
  plat_ScriptBegin();
  PlatModalStep run = test_Step(PLAT_MODAL_DIALOG, PLAT_STEP_RUN);
  run.ticks = 1000;
  ASSERT_TRUE(plat_ScriptAdd(&run));
  EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(101), nullptr, test_Outer, 0), 33);
  // If the timer had not fired there would be no thread, and join would throw; the assertion stops
  // the test first.
  ASSERT_TRUE(worker.joinable());
  worker.join();

  // A timer of 1,000 ms fires when the step moves the fixed clock on.
  DWORD ticks = 100;
  // Puts the clock back to 100, so the new timer is again due at 1,100.
  plat_SetTickCount(&ticks);
  g_outer = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) SetTimer(dialog, 1, 1000, nullptr);
    if (message == WM_TIMER) {
      KillTimer(dialog, 1);
      EndDialog(dialog, 44);
    }
    return FALSE;
  };
  run.ticks = 1000;
  // The first dialog used up its run step, so the second needs one of its own. The script is still
  // open and takes it.
  ASSERT_TRUE(plat_ScriptAdd(&run));
  EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(101), nullptr, test_Outer, 0), 44);
  plat_ScriptEnd();
  EXPECT_EQ(Errors(), std::vector<std::u16string>{});
}

// No script is begun and g_outer is empty, so the time limit alone ends this dialog.
TEST_F(ScriptTest, TheTimeLimitEndsADialogThatWaitsForEver) {
  plat_ModalSetTimeLimit(100);
  EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(101), nullptr, test_Outer, 0), IDCANCEL);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find(u"waited past the time limit"), std::u16string::npos);
  plat_ModalErrorsClear();
}

TEST_F(ScriptTest, FileDialogsFillTheOffsetsAndReportAShortBuffer) {
  struct Row {
    const char16_t* file;
    DWORD size;
    BOOL ok;
    WORD offset;
    WORD extension;
    DWORD error;
  };
  // Offsets count characters from the start of the path. In c:\x.y\report.pdf the name starts at 7
  // and the extension at 14, after the dot at 13; the dot in the folder name is ignored. A name
  // without an extension, or ending in its dot, gives 0. The last row needs 6 places for a.txt and
  // its NUL but offers 5.
  const Row rows[] = {
      {u"a.txt", 260, TRUE, 0, 2, 0},      {u"a.", 260, TRUE, 0, 0, 0},
      {u"dir\\a", 260, TRUE, 4, 0, 0},     {u"c:\\x.y\\report.pdf", 260, TRUE, 7, 14, 0},
      {u"a.txt", 5, FALSE, 0, 0, FNERR_BUFFERTOOSMALL},
  };
  plat_ScriptBegin();
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.size));
    PlatModalStep step = test_Step(PLAT_MODAL_OPENFILE, PLAT_STEP_ANSWER);
    step.answer = IDOK;
    step.answerText = row.file;
    // Steps may be added while the script runs: each is queued just before the call that takes it.
    ASSERT_TRUE(plat_ScriptAdd(&step));
    WCHAR file[260] = u"start.txt";
    WCHAR title[64] = {};
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.lpstrFile = file;
    // The size passed on is the row's, not the array's, so the short-buffer row fails while the
    // real array still has room.
    dialog.nMaxFile = row.size;
    dialog.lpstrFileTitle = title;
    dialog.nMaxFileTitle = 64;
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    EXPECT_EQ(GetOpenFileNameW(&dialog), row.ok);
    EXPECT_EQ(CommDlgExtendedError(), row.error);
    if (row.ok) {
      EXPECT_EQ(std::u16string(file), row.file);
      EXPECT_EQ(dialog.nFileOffset, row.offset);
      EXPECT_EQ(dialog.nFileExtension, row.extension);
      // The title is the name without its folder: for dir\a, the text from offset 4, "a".
      EXPECT_EQ(std::u16string(title), std::u16string(row.file).substr(row.offset));
    } else {
      EXPECT_EQ(file[0], 6);  // the size needed, with the NUL
    }
  }
  plat_ScriptEnd();
  // Without a script the dialog answers Cancel; a wrong size is refused.
  WCHAR file[16] = {};
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.lpstrFile = file;
  dialog.nMaxFile = 16;
  EXPECT_FALSE(GetSaveFileNameW(&dialog));
  // Cancel and failure both return FALSE; only the extended error tells them apart, and 0 means
  // Cancel.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  dialog.lStructSize = 76;
  EXPECT_FALSE(GetSaveFileNameW(&dialog));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  PlatModalRecord record{};
  // Records are kept after the script ends. Index 0 is the first row's dialog, with its Flags as
  // the style.
  ASSERT_TRUE(plat_ModalGet(0, &record));
  EXPECT_EQ(record.kind, static_cast<DWORD>(PLAT_MODAL_OPENFILE));
  EXPECT_EQ(std::u16string(record.text), u"a.txt");
  EXPECT_EQ(record.style, static_cast<UINT>(OFN_PATHMUSTEXIST | OFN_HIDEREADONLY));
}

TEST_F(ScriptTest, ColourDialogAndTheRecordedShellCalls) {
  plat_ScriptBegin();
  PlatModalStep colour = test_Step(PLAT_MODAL_COLOR, PLAT_STEP_ANSWER);
  colour.answer = IDOK;
  colour.answerColour = RGB(1, 2, 3);
  ASSERT_TRUE(plat_ScriptAdd(&colour));
  COLORREF custom[16] = {};
  CHOOSECOLORW choose{};
  choose.lStructSize = sizeof(choose);
  // The record keeps this starting colour as text with red first, "#123456", while the scripted
  // colour replaces rgbResult.
  choose.rgbResult = RGB(0x12, 0x34, 0x56);
  choose.lpCustColors = custom;
  choose.Flags = CC_RGBINIT | CC_FULLOPEN;
  EXPECT_TRUE(ChooseColorW(&choose));
  EXPECT_EQ(choose.rgbResult, RGB(1, 2, 3));
  PlatModalStep shell = test_Step(PLAT_MODAL_SHELLEXECUTE, PLAT_STEP_ANSWER);
  shell.answer = 2;  // ERROR_FILE_NOT_FOUND
  ASSERT_TRUE(plat_ScriptAdd(&shell));
  // The returned HINSTANCE is really a number: above 32 means success, and 2 is an error code.
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, u"open", u"http://printer", nullptr, nullptr, SW_SHOW)), 2);
  plat_ScriptEnd();
  // With no script running the call is still recorded and answers 42, which callers read as
  // success.
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, u"open", u"guide.chm", u"-x", u"c:\\", SW_SHOW)), 42);
  EXPECT_TRUE(WinHelpW(nullptr, u"driver.hlp", HELP_CONTEXT, 1234));

  struct Expected {
    DWORD kind;
    const char16_t* caption;
    const char16_t* text;
    const char16_t* detail;
    UINT style;
    DWORD templateId;
    INT_PTR answer;
  };
  // For shell calls, detail joins the parameters and the folder with a bar, a null counting as
  // empty: "|" for the first, "-x|c:\" for the second. WinHelp puts its command in style and its
  // context number, 1234, in templateId.
  const Expected expected[] = {
      {PLAT_MODAL_COLOR, u"", u"#123456", u"", CC_RGBINIT | CC_FULLOPEN, 0, IDOK},
      {PLAT_MODAL_SHELLEXECUTE, u"open", u"http://printer", u"|", SW_SHOW, 0, 2},
      {PLAT_MODAL_SHELLEXECUTE, u"open", u"guide.chm", u"-x|c:\\", SW_SHOW, 0, 42},
      {PLAT_MODAL_WINHELP, u"driver.hlp", u"", u"", HELP_CONTEXT, 1234, TRUE},
  };
  ASSERT_EQ(plat_ModalCount(), 4u);
  for (DWORD i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    PlatModalRecord record{};
    ASSERT_TRUE(plat_ModalGet(i, &record));
    EXPECT_EQ(record.kind, expected[i].kind);
    EXPECT_EQ(std::u16string(record.caption), expected[i].caption);
    EXPECT_EQ(std::u16string(record.text), expected[i].text);
    EXPECT_EQ(std::u16string(record.detail), expected[i].detail);
    EXPECT_EQ(record.style, expected[i].style);
    EXPECT_EQ(record.templateId, expected[i].templateId);
    EXPECT_EQ(record.answer, expected[i].answer);
  }
}

TEST_F(ScriptTest, WithoutAScriptBoxesKeepTheirOldAnswers) {
  // One answer for three boxes: the first takes IDNO, and the others fall back to their first
  // button, Yes and Retry.
  const int answers[] = {IDNO};
  plat_MessageBoxScript(answers, 1);
  EXPECT_EQ(MessageBoxW(nullptr, u"one", u"c", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"two", u"c", MB_YESNO), IDYES);
  EXPECT_EQ(MessageBoxA(nullptr, "three", "c", MB_RETRYCANCEL), IDRETRY);
  EXPECT_EQ(plat_MessageBoxCount(), 3);
  WCHAR text[8];
  // Index 2 is the third box. It came through the ANSI call, yet its text is read back as UTF-16.
  ASSERT_TRUE(plat_MessageBoxGet(2, nullptr, 0, text, 8, nullptr));
  EXPECT_EQ(std::u16string(text), u"three");
  // With no script begun, a box nobody announced is not an error.
  EXPECT_EQ(Errors(), std::vector<std::u16string>{});
}

}  // namespace
