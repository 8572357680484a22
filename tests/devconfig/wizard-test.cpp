// The search wizard, driven as a person drives it under the modal script:
// its pages and buttons, the search and its list, the address and
// community edits with what they refuse, the search details, the title
// font, the layout of right-to-left languages, and the printer a finished
// wizard selects.
#include <cstring>
#include <filesystem>

#include "devconfig-fixture.h"
#include "pngw.h"

namespace {

// The sheet's pages in their order.
constexpr int kMethodPage = 0;
// Next leads here from the method page while 3202 is checked, and it is entering this page that
// runs the search.
constexpr int kFoundPage = 1;
// With 3203 checked, Next jumps over the found page to this one, and Back returns straight to the
// method page.
constexpr int kAddressPage = 2;

// Writes one line for each address, in the order in which the fake reports them, all with the test
// model's OID. No addresses give an empty text, which adds no printer to the fake's answers.
std::string local_Found(std::initializer_list<const char*> addresses) {
  std::string lines;
  for (const char* address : addresses) lines += std::string("found ") + address + " \"" + kTestModelOid + "\"\n";
  return lines;
}

// Reads at most 511 characters and gives an empty text for a window without one.
std::u16string local_Text(HWND window) {
  WCHAR text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

// A test queues what is to happen in each dialog with the step functions, then starts the
// selection, which runs those steps while it is inside its modal dialogs. Code in a stepWizard
// lambda therefore runs during select, and what a lambda captures by reference must live until
// select has returned.
class WizardTest : public DevconfigTest {
 protected:
  void SetUp() override {
    DevconfigTest::SetUp();
    doubleScript(kHoldWorkers);
    // The tests compare exact numbers of beeps, so what earlier tests left in the counter must go
    // first.
    plat_BeepClear();
  }
  // A device whose workers wait for the script's steps, over the fake's
  // answers control; the port "NONE" has no address, so its selection goes
  // to the wizard at once. The modal script begins.
  AdcDevice* openHeld(const std::string& control) {
    // The fake's answers are in place before the device is opened. The modal script begins even
    // when opening fails, so the caller checks the pointer before it queues steps.
    script(control);
    AdcDevice* d = open("portaddr.dll", kHeldDevquery);
    beginScript();
    return d;
  }
  // The steps must already be queued. The selection's own answer is returned, while a step that
  // was never reached is reported here, so callers need not check for it.
  AdcResult runWizard(AdcDevice* d) {
    const AdcResult answer = select(d, "NONE");
    EXPECT_TRUE(endScript()) << "every step was taken";
    return answer;
  }
  // Looks up the current page at each call. A handle taken before Next or Back still belongs to
  // the page that was left, so it has to be fetched again after a move.
  static HWND page(HWND frame) { return plat_PropSheetPageWindow(frame, plat_PropSheetCurrentPage(frame)); }
  static HWND item(HWND frame, int id) { return GetDlgItem(page(frame), id); }
  static bool enabled(HWND control) { return IsWindowEnabled(control) != FALSE; }
  static bool shown(HWND control) { return IsWindowVisible(control) != FALSE; }
  // For Back, Next, Finish and Cancel, which belong to the frame. Controls of a page are children
  // of the page's window and need clickOnPage.
  static void click(HWND frame, int id) { EXPECT_TRUE(plat_Click(GetDlgItem(frame, id))) << id; }
  static void clickOnPage(HWND frame, int id) { EXPECT_TRUE(plat_Click(item(frame, id))) << id; }
  // Back, Next and Finish as enabled and shown: "B" "N" "F", "-" for a
  // button not usable.
  static std::string buttons(HWND frame) {
    // A page posts its button state when it becomes current, so the posted messages have to be
    // handled before the buttons are read. "B-F", for example, means that Back and Finish can be
    // used and Next cannot.
    plat_Pump();
    std::string state;
    for (auto [id, letter] : {std::pair{PSH_BACK_ID, 'B'}, {PSH_NEXT_ID, 'N'}, {PSH_FINISH_ID, 'F'}}) {
      HWND button = GetDlgItem(frame, id);
      state += enabled(button) && shown(button) ? letter : '-';
    }
    return state;
  }
  static std::vector<std::string> lines(HWND list) {
    std::vector<std::string> found;
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[512] = {};
      SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      found.push_back(std::string(text) + " #" + std::to_string(SendMessageW(list, LB_GETITEMDATA, i, 0)));
    }
    return found;
  }
  // Types the four numbers of an IPv4 address into the edits from 3301.
  static void typeIpv4(HWND window, std::initializer_list<const char16_t*> parts) {
    // The four edits have consecutive ids, 3301 to 3304, so the parts must come in address order.
    // The window may be the address page or the details dialog, which use the same ids.
    int id = 3301;
    for (const char16_t* part : parts) EXPECT_TRUE(plat_SetText(GetDlgItem(window, id++), part));
  }
  std::vector<std::string> snmpCalls(std::initializer_list<const char*> calls) const {
    return test_FakeSnmpCalls(snmpLog(), calls);
  }
};

TEST_F(WizardTest, PagesButtonsAndMoves) {
  AdcDevice* d = openHeld(test_ModelPrinter() + local_Found({"10.231.0.41", "10.231.0.42"}) + "transport 3 1\n");
  ASSERT_NE(d, nullptr);
  HWND parent = plat_CreateTestWindow(nullptr, nullptr, nullptr, u"DevconfigCaller");
  ASSERT_NE(parent, nullptr);
  // The wizard's step comes before that of the search although the search ends first: the progress
  // dialog opens inside the click on Next, while this lambda is still running. That click returns
  // once the search is over, so the page can be checked on the next line.
  stepWizard([&](HWND frame) {
    EXPECT_EQ(GetWindow(frame, GW_OWNER), parent);
    EXPECT_FALSE(IsWindowEnabled(parent)) << "the caller's window waits";
    EXPECT_EQ(plat_PropSheetPageCount(frame), 3);
    EXPECT_EQ(local_Text(frame), u"Search Printer");
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), kMethodPage);
    EXPECT_EQ(buttons(frame), "-N-");
    EXPECT_EQ(IsDlgButtonChecked(page(frame), 3202), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(page(frame), 3203), BST_UNCHECKED);
    // Without a community of the caller's, its edit and texts are hidden.
    for (int id : {3307, 3308, 3309}) EXPECT_FALSE(shown(item(frame, id))) << id;
    // "Specify Address" goes to the address page, Back returns.
    clickOnPage(frame, 3203);
    click(frame, PSH_NEXT_ID);
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), kAddressPage);
    EXPECT_EQ(buttons(frame), "B-F");
    click(frame, PSH_BACK_ID);
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), kMethodPage);
    EXPECT_EQ(buttons(frame), "-N-");
    // "Broadcast" searches: the list holds what was found, newest first.
    clickOnPage(frame, 3202);
    click(frame, PSH_NEXT_ID);
    ASSERT_EQ(plat_PropSheetCurrentPage(frame), kFoundPage);
    EXPECT_EQ(buttons(frame), "B-F");
    HWND list = item(frame, 3401);
    // The fake reports .41 and then .42, and each printer is put at the top. The newest is also
    // the one selected at first, index 0.
    EXPECT_EQ(lines(list), (std::vector<std::string>{"10.231.0.42\tInkvale-A2 #1", "10.231.0.41\tInkvale-A2 #1"}));
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
    click(frame, IDCANCEL);
  });
  stepProgress(kSearchCaption);
  // Called directly and not through runWizard, because this test passes an owner window. It
  // therefore has to end the script itself.
  EXPECT_EQ(select(d, "NONE", parent), ADC_SUCCESS) << "a cancelled wizard answers 0";
  EXPECT_TRUE(endScript());
  EXPECT_TRUE(IsWindowEnabled(parent));
  DestroyWindow(parent);
  EXPECT_EQ(text(d, ADC_KEY_NETWORKADDRESS), "<answer 7>");
  const auto finds = snmpCalls({"find.init"});
  ASSERT_EQ(finds.size(), 1u);
  EXPECT_NE(finds[0].find("address=\"255.255.255.255\" protocol=1"), std::string::npos) << finds[0];
  // Every page posts its buttons when it becomes current.
  DWORD activations = 0;
  for (DWORD i = 0; i < plat_PropSheetLogCount(); ++i) {
    PlatSheetLogEntry entry{};
    ASSERT_TRUE(plat_PropSheetLogGet(i, &entry));
    // An answer of 0 accepts the activation. Anything else would keep the page from showing or
    // send the wizard to another one.
    if (entry.message == WM_NOTIFY && entry.code == PSN_SETACTIVE) {
      ++activations;
      EXPECT_EQ(entry.answer, 0) << entry.page;
    }
  }
  // The four are the method page at the start, the address page, the method page again after Back,
  // and the found page.
  EXPECT_EQ(activations, 4u);
}

TEST_F(WizardTest, FinishOnAFoundPrinterSelectsIt) {
  AdcDevice* d = openHeld(test_ModelPrinter() + local_Found({"10.231.0.41", "10.231.0.42"}));
  ASSERT_NE(d, nullptr);
  stepWizard([&](HWND frame) {
    click(frame, PSH_NEXT_ID);
    ASSERT_EQ(plat_PropSheetCurrentPage(frame), kFoundPage);
    EXPECT_TRUE(plat_ChooseIndex(item(frame, 3401), 1, FALSE));
    // Emptied between the search and Finish, so that inits[0] below comes from the retrieve and
    // not from anything the search read.
    ASSERT_TRUE(test_WriteHostFile(rootPath("log/pmcnet-fake.log"), ""));
    click(frame, PSH_FINISH_ID);
  });
  stepProgress(kSearchCaption);
  stepProgress(kRetrieveCaption);
  EXPECT_EQ(runWizard(d), ADC_SUCCESS);
  EXPECT_EQ(text(d, ADC_KEY_NETWORKADDRESS), "10.231.0.41");
  const auto inits = snmpCalls({"getdata.init"});
  ASSERT_FALSE(inits.empty());
  EXPECT_NE(inits[0].find("address=\"10.231.0.41\" protocol=1"), std::string::npos) << inits[0];
  EXPECT_TRUE(boxes().empty());
}

TEST_F(WizardTest, FinishWithoutAPrinterInTheListIsRefused) {
  // A printer answers the search with an address that cannot be opened:
  // its host-name probe fails, and the list stays empty.
  AdcDevice* d = openHeld(test_ModelPrinter() + local_Found({"10.231.0.300"}));
  ASSERT_NE(d, nullptr);
  stepWizard([&](HWND frame) {
    click(frame, PSH_NEXT_ID);
    ASSERT_EQ(plat_PropSheetCurrentPage(frame), kFoundPage);
    // The page is shown although its list is empty, because the search did get an answer. Only a
    // search that nobody answers sends the wizard back to the first page.
    EXPECT_EQ(SendMessageW(item(frame, 3401), LB_GETCOUNT, 0, 0), 0);
    click(frame, PSH_FINISH_ID);
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), kFoundPage) << "the wizard stays";
    click(frame, IDCANCEL);
  });
  stepProgress(kSearchCaption);
  stepBox();
  EXPECT_EQ(runWizard(d), ADC_SUCCESS);
  EXPECT_EQ(boxes(), (std::vector<TestBox>{
                         {"Warning", "Select a printer that you want to get the printer information from the list.",
                          MB_SETFOREGROUND | MB_ICONWARNING}}));
}

TEST_F(WizardTest, AFailedSearchReportsAndReturnsToTheFirstPage) {
  AdcDevice* d = openHeld(test_ModelPrinter());  // nobody answers
  ASSERT_NE(d, nullptr);
  stepWizard([&](HWND frame) {
    click(frame, PSH_NEXT_ID);
    // A single click on Next goes to the found page and back again: the search runs while that
    // page is being activated, and its failure turns the activation away.
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), kMethodPage);
    EXPECT_EQ(buttons(frame), "-N-");
    click(frame, IDCANCEL);
  });
  stepProgress(kSearchCaption);
  stepBox();
  EXPECT_EQ(runWizard(d), ADC_SUCCESS);
  EXPECT_EQ(boxes(), (std::vector<TestBox>{{"Warning", "Unable to find Orim C5 printer from the network.",
                                            MB_SETFOREGROUND | MB_ICONWARNING}}));
  // The found page answered its activation with the first page's template.
  bool back = false;
  for (DWORD i = 0; i < plat_PropSheetLogCount(); ++i) {
    PlatSheetLogEntry entry{};
    ASSERT_TRUE(plat_PropSheetLogGet(i, &entry));
    // For PSN_SETACTIVE, 0 accepts the page and -1 moves on to a neighbour; any other value names
    // the page to show instead. The last activation of the found page in the log decides.
    if (entry.page == kFoundPage && entry.code == PSN_SETACTIVE) back = entry.answer != 0 && entry.answer != -1;
  }
  EXPECT_TRUE(back);
}

TEST_F(WizardTest, AddressEditsRefuseWhatTheyCannotHold) {
  AdcDevice* d = openHeld(test_ModelPrinter() + "transport 3 1\n");
  ASSERT_NE(d, nullptr);
  stepWizard([&](HWND frame) {
    clickOnPage(frame, 3203);
    click(frame, PSH_NEXT_ID);
    ASSERT_EQ(plat_PropSheetCurrentPage(frame), kAddressPage);
    HWND window = page(frame);
    // The address page opens with the IP button, 3204, checked. Only the edits of the checked kind
    // are enabled: 3301 to 3304 belong to IP, 3305 and 3306 to IPX.
    EXPECT_EQ(IsDlgButtonChecked(window, 3204), BST_CHECKED);
    EXPECT_TRUE(enabled(GetDlgItem(window, 3301)));
    EXPECT_FALSE(enabled(GetDlgItem(window, 3305)));
    // 256 is no byte: the 6 goes, the caret stays behind "25", a beep.
    HWND first = GetDlgItem(window, 3301);
    EXPECT_TRUE(plat_Click(first));
    EXPECT_TRUE(plat_Type(u"256"));
    EXPECT_EQ(local_Text(first), u"25");
    // Both start at 9, a position the text does not have, so an EM_GETSEL that fills in nothing
    // cannot pass as the right caret.
    DWORD start = 9, end = 9;
    SendMessageW(first, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(end, 2u);
    EXPECT_EQ(plat_BeepCount(), 1u);
    PlatControlState state{};
    ASSERT_TRUE(plat_ReadControl(first, &state));
    EXPECT_EQ(state.limit, 3u);
    // IPX: hexadecimal digits, upper case, 8 and 12 of them.
    clickOnPage(frame, 3205);
    EXPECT_FALSE(enabled(first));
    HWND network = GetDlgItem(window, 3305);
    HWND node = GetDlgItem(window, 3306);
    EXPECT_TRUE(enabled(network));
    EXPECT_TRUE(plat_Click(network));
    // The letters c, a and f are taken and turned into upper case. The g is no hexadecimal digit,
    // so it is dropped with the second beep, the first being the one for 256.
    EXPECT_TRUE(plat_Type(u"cafg"));
    EXPECT_EQ(local_Text(network), u"CAF");
    EXPECT_EQ(plat_BeepCount(), 2u);
    ASSERT_TRUE(plat_ReadControl(node, &state));
    EXPECT_EQ(state.limit, 12u);
    // A network of 7 digits is no address: the focus leaves Finish.
    EXPECT_TRUE(plat_SetText(network, u"000CAFE"));
    // The node has its full 12 digits, so the network, one digit short of 8, is the only reason
    // for the refusal.
    EXPECT_TRUE(plat_SetText(node, u"00AA00BB00CC"));
    HWND finish = GetDlgItem(frame, PSH_FINISH_ID);
    click(frame, PSH_FINISH_ID);
    // The key press that moves the focus is still in the message queue when the click returns, so
    // it has to be handled before the focus is read.
    plat_Pump();
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), kAddressPage);
    EXPECT_NE(GetFocus(), finish) << "the TAB key press moved the focus on";
    click(frame, IDCANCEL);
  });
  // One box only, for Finish. The characters refused while typing beep and show no message.
  stepBox();
  EXPECT_EQ(runWizard(d), ADC_SUCCESS);
  EXPECT_EQ(boxes(),
            (std::vector<TestBox>{{"Warning", "Incorrect address specified.", MB_SETFOREGROUND | MB_ICONWARNING}}));
  EXPECT_TRUE(snmpCalls({"getdata.init"}).empty()) << "nothing was retrieved";
}

TEST_F(WizardTest, AnAddressTypedIsRetrievedAndAFailureKeepsTheWizard) {
  AdcDevice* d = openHeld(test_ModelPrinter() + "transport 3 1\n");
  ASSERT_NE(d, nullptr);
  stepWizard([&](HWND frame) {
    clickOnPage(frame, 3203);
    click(frame, PSH_NEXT_ID);
    // Not the printer's model: message 4102, and the wizard stays.
    doubleScript(std::string(kHoldWorkers) + "DVQIsSupportedOID 0\n");
    // Typed into the page while the double rejects the model, so the address is valid and the
    // retrieve does run; it is the printer that is refused.
    typeIpv4(page(frame), {u"10", u"231", u"0", u"43"});
    click(frame, PSH_FINISH_ID);
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), kAddressPage);
    // IPX then, with the printer's model.
    doubleScript(kHoldWorkers);
    clickOnPage(frame, 3205);
    EXPECT_TRUE(plat_SetText(item(frame, 3305), u"0000CAFE"));
    EXPECT_TRUE(plat_SetText(item(frame, 3306), u"00AA00BB00CC"));
    // The lambda ends without Cancel because a successful retrieve lets Finish close the wizard.
    click(frame, PSH_FINISH_ID);
  });
  // One retrieve for each Finish, with the box of the failed one between them. The IPX retrieve
  // adds no box of its own.
  stepProgress(kRetrieveCaption);
  stepBox();
  stepProgress(kRetrieveCaption);
  EXPECT_EQ(runWizard(d), ADC_SUCCESS);
  EXPECT_EQ(text(d, ADC_KEY_NETWORKADDRESS), "0000CAFE:00AA00BB00CC");
  const auto inits = snmpCalls({"getdata.init"});
  ASSERT_FALSE(inits.empty());
  // The log is not emptied here, so its first getdata.init belongs to the failed IP address and
  // its last to the IPX one.
  EXPECT_NE(inits.front().find("address=\"10.231.0.43\" protocol=1"), std::string::npos) << inits.front();
  EXPECT_NE(inits.back().find("address=\"0000CAFE:00AA00BB00CC\" protocol=2"), std::string::npos) << inits.back();
  ASSERT_EQ(boxes().size(), 1u);
  // Only the beginning is compared here; the whole text is checked in the test of the messages.
  EXPECT_EQ(boxes()[0].text.rfind("Unable to get printer information from the specified printer address.", 0), 0u);
  EXPECT_EQ(boxes()[0].style, static_cast<UINT>(MB_SETFOREGROUND | MB_ICONWARNING));
}

// IPX is unavailable for two separate reasons: in mode 1 because the fake has no such transport,
// and in mode 2 although it has one. The wizard must look the same in both cases.
TEST_F(WizardTest, WithoutIpxTheIpxButtonsAreDisabled) {
  struct Case {
    WORD mode;
    const char* transports;
  } cases[] = {{1, ""}, {2, "transport 3 1\n"}};
  for (const Case& c : cases) {
    AdcDevice* d = openHeld(test_ModelPrinter() + c.transports);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(setWord(d, ADC_ATTR_MODE, c.mode), ADC_SUCCESS);
    stepWizard([&](HWND frame) {
      // Opens the details dialog, whose step is queued after the wizard's. The click returns only
      // when that dialog has closed, so the next line acts on the method page again.
      clickOnPage(frame, 3201);
      clickOnPage(frame, 3203);
      click(frame, PSH_NEXT_ID);
      HWND window = page(frame);
      EXPECT_FALSE(enabled(GetDlgItem(window, 3205)));
      EXPECT_FALSE(enabled(GetDlgItem(window, 3305)));
      EXPECT_FALSE(enabled(GetDlgItem(window, 3306)));
      EXPECT_EQ(IsDlgButtonChecked(window, 3204), BST_CHECKED);
      EXPECT_TRUE(enabled(GetDlgItem(window, 3301)));
      click(frame, IDCANCEL);
    });
    stepAction(PLAT_MODAL_DIALOG, u"Search Details", [&](HWND dialog) {
      EXPECT_FALSE(enabled(GetDlgItem(dialog, 3205)));
      EXPECT_EQ(IsDlgButtonChecked(dialog, 3205), BST_UNCHECKED);
      EXPECT_EQ(IsDlgButtonChecked(dialog, 3204), BST_CHECKED);
      EXPECT_TRUE(plat_Click(GetDlgItem(dialog, IDCANCEL)));
    });
    EXPECT_EQ(runWizard(d), ADC_SUCCESS) << c.mode;
    close(d);
  }
}

TEST_F(WizardTest, SearchDetailsChooseTheBroadcastAddress) {
  AdcDevice* d = openHeld(test_ModelPrinter() + local_Found({"10.231.0.41"}));
  ASSERT_NE(d, nullptr);
  stepWizard([&](HWND frame) {
    clickOnPage(frame, 3201);
    // The details stay with the device: a second look shows them.
    clickOnPage(frame, 3201);
    click(frame, PSH_NEXT_ID);
    click(frame, IDCANCEL);
  });
  stepAction(PLAT_MODAL_DIALOG, u"Search Details", [&](HWND dialog) {
    EXPECT_EQ(local_Text(GetDlgItem(dialog, 3301)), u"255");
    EXPECT_EQ(local_Text(GetDlgItem(dialog, 3304)), u"255");
    EXPECT_FALSE(enabled(GetDlgItem(dialog, 3301))) << "the address is the user's only when ticked";
    EXPECT_TRUE(plat_Click(GetDlgItem(dialog, 3206)));
    EXPECT_TRUE(enabled(GetDlgItem(dialog, 3301)));
    typeIpv4(dialog, {u"10", u"231", u"0", u"255"});
    EXPECT_TRUE(plat_Click(GetDlgItem(dialog, IDOK)));
  });
  stepAction(PLAT_MODAL_DIALOG, u"Search Details", [&](HWND dialog) {
    EXPECT_EQ(IsDlgButtonChecked(dialog, 3206), BST_CHECKED);
    // The third number, 0, has to come back as "0" and not as an empty edit.
    EXPECT_EQ(local_Text(GetDlgItem(dialog, 3303)), u"0");
    EXPECT_TRUE(enabled(GetDlgItem(dialog, 3303)));
    EXPECT_TRUE(plat_Click(GetDlgItem(dialog, IDOK)));
  });
  stepProgress(kSearchCaption);
  EXPECT_EQ(runWizard(d), ADC_SUCCESS);
  const auto finds = snmpCalls({"find.init"});
  ASSERT_EQ(finds.size(), 1u);
  EXPECT_NE(finds[0].find("address=\"10.231.0.255\" protocol=1"), std::string::npos) << finds[0];
}

TEST_F(WizardTest, CommunityIsCheckedAndTakenAtNext) {
  // The check depends on the ANSI code page: the refused character needs two bytes in 932, while
  // half-width katakana need one. The setting outlives the device, so it is put back to 1252 at
  // the end.
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  AdcDevice* d = openHeld(test_ModelPrinter() + local_Found({"10.231.0.41"}));
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(setText(d, ADC_ATTR_COMMUNITYNAME, "secret"), ADC_SUCCESS);
  stepWizard([&](HWND frame) {
    HWND edit = item(frame, 3309);
    PlatControlState state{};
    ASSERT_TRUE(plat_ReadControl(edit, &state));
    EXPECT_TRUE(state.visible);
    EXPECT_EQ(std::u16string(state.text), u"secret");
    // The name handed in by the caller is masked, so the person at the wizard sees its length but
    // not its text.
    EXPECT_EQ(state.passwordChar, u'*');
    EXPECT_EQ(state.limit, 32u);
    // A double-byte character of code page 932 (0x81 0x41) is refused.
    EXPECT_TRUE(plat_SetText(edit, u"ab\u3001"));
    click(frame, PSH_NEXT_ID);
    // The refusal keeps the wizard on its page and puts the caller's name back, masked again and
    // with the focus, so that a new one can be typed at once.
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), kMethodPage);
    ASSERT_TRUE(plat_ReadControl(edit, &state));
    EXPECT_EQ(std::u16string(state.text), u"secret");
    EXPECT_EQ(state.passwordChar, u'*');
    EXPECT_TRUE(state.focused);
    // Emptied, a new name is typed in the clear; half-width katakana pass.
    EXPECT_TRUE(plat_SetText(edit, u""));
    ASSERT_TRUE(plat_ReadControl(edit, &state));
    // Emptying the edit takes the mask away, so what is typed from here on can be read.
    EXPECT_EQ(state.passwordChar, 0);
    EXPECT_TRUE(plat_Type(u"ne\uFF71"));
    click(frame, PSH_NEXT_ID);
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), kFoundPage);
    click(frame, IDCANCEL);
  });
  stepBox();
  stepProgress(kSearchCaption);
  EXPECT_EQ(runWizard(d), ADC_SUCCESS);
  EXPECT_EQ(boxes(),
            (std::vector<TestBox>{{"Warning",
                                   "Invalid value in Community name. Specify within a range of 0 to 32 alphanumeric "
                                   "characters.",
                                   MB_SETFOREGROUND | MB_ICONWARNING}}));
  const auto communities = snmpCalls({"find.set_community"});
  // Only one search set a community: the refused Next never got as far as searching. The katakana
  // U+FF71 arrives as its single byte in code page 932, 0xB1.
  ASSERT_EQ(communities.size(), 1u);
  EXPECT_NE(communities[0].find("community=\"ne\\xB1\""), std::string::npos) << communities[0];
  ASSERT_TRUE(plat_SetAnsiCodePage(1252));
}

TEST_F(WizardTest, TitleFontAndRightToLeftLayout) {
  struct Case {
    WORD language;
    bool rtl;
    const char16_t* caption;
  } cases[] = {{1033, false, u"Search Printer"}, {1041, false, u"プリンタ検索"}, {1037, true, u"Search Printer"}};
  // Hebrew, 1037, is the right-to-left case. Its caption is the English one, so the layout follows
  // the language asked for and not the language of the texts.
  for (const Case& c : cases) {
    AdcDevice* d = openHeld(test_ModelPrinter());
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(setWord(d, ADC_ATTR_LANGID, c.language), ADC_SUCCESS);
    stepWizard([&](HWND frame) {
      EXPECT_EQ(local_Text(frame), c.caption);
      EXPECT_EQ((GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0, c.rtl) << c.language;
      NONCLIENTMETRICSW metrics{};
      metrics.cbSize = sizeof metrics;
      ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
      // The title's font is the system's message font with another weight, face and height. The
      // remaining fields must stay as the system gives them, because the whole structure is
      // compared below.
      LOGFONTW expected = metrics.lfMessageFont;
      expected.lfWeight = 700;
      // The comparison is by bytes and includes what follows the end of the name, so remains of
      // the longer or shorter system face name have to be cleared first.
      std::memset(expected.lfFaceName, 0, sizeof expected.lfFaceName);
      std::memcpy(expected.lfFaceName, u"MS Shell Dlg", sizeof u"MS Shell Dlg");
      HDC screen = GetDC(nullptr);
      // Nine points in pixels: at 96 dots per inch 9 * 96 / 72 is 12, and the minus sign asks for
      // the height of the characters without the leading. The check for -12 below therefore holds
      // only at 96 dots per inch.
      expected.lfHeight = -MulDiv(9, GetDeviceCaps(screen, LOGPIXELSY), 72);
      ReleaseDC(nullptr, screen);
      auto font = reinterpret_cast<HFONT>(SendMessageW(item(frame, 2103), WM_GETFONT, 0, 0));
      ASSERT_NE(font, nullptr);
      LOGFONTW actual{};
      ASSERT_EQ(GetObjectW(font, sizeof actual, &actual), static_cast<int>(sizeof actual));
      EXPECT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0) << c.language;
      EXPECT_EQ(actual.lfHeight, -12);
      click(frame, IDCANCEL);
    });
    EXPECT_EQ(runWizard(d), ADC_SUCCESS);
    close(d);
  }
}

// Whether a button's text, in the button's font, fits inside its raised
// edge with a pixel to spare on each side.
bool local_TextFits(HWND button) {
  const std::u16string text = local_Text(button);
  RECT client{};
  GetClientRect(button, &client);
  HDC dc = GetDC(button);
  // A fresh device context has the system font. Without the button's own font selected, the text
  // would be measured at the wrong size.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
  RECT need{0, 0, 0, 0};
  // DT_CALCRECT draws nothing and only widens the rectangle to the text. The & of a button's label
  // counts as a shortcut mark here, as it does on the button, and takes no width.
  DrawTextW(dc, text.c_str(), -1, &need, DT_CALCRECT | DT_SINGLELINE);
  // The old font goes back before the context is released; the button's font belongs to the button
  // and must not stay selected.
  SelectObject(dc, old);
  ReleaseDC(button, dc);
  // Three pixels are kept free at the left and right and two at the top and bottom. A text 60
  // pixels wide, for example, needs a client width of at least 66.
  return need.right + 2 * 3 <= client.right && need.bottom + 2 * 2 <= client.bottom;
}

// The frame's own buttons speak the language of the wizard's pages; a
// language the system has no texts in (Hebrew) gets the user's, English.
TEST_F(WizardTest, FrameButtonsInTheLanguageOfThePages) {
  struct Case {
    WORD language;
    const char16_t* back;
    const char16_t* next;
    const char16_t* finish;
    const char16_t* cancel;
  } cases[] = {
      {1033, u"< &Back", u"&Next >", u"Finish", u"Cancel"},
      {1041, u"< 戻る(&B)", u"次へ(&N) >", u"完了", u"キャンセル"},
      {1042, u"< 뒤로(&B)", u"다음(&N) >", u"마침", u"취소"},
      {2052, u"< 上一步(&B)", u"下一步(&N) >", u"完成", u"取消"},
      {1028, u"< 上一步(&B)", u"下一步(&N) >", u"完成", u"取消"},
      {1037, u"< &Back", u"&Next >", u"Finish", u"Cancel"},
  };
  for (const Case& c : cases) {
    AdcDevice* d = openHeld(test_ModelPrinter());
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(setWord(d, ADC_ATTR_LANGID, c.language), ADC_SUCCESS);
    stepWizard([&](HWND frame) {
      EXPECT_EQ(local_Text(GetDlgItem(frame, PSH_BACK_ID)), c.back) << c.language;
      EXPECT_EQ(local_Text(GetDlgItem(frame, PSH_NEXT_ID)), c.next) << c.language;
      EXPECT_EQ(local_Text(GetDlgItem(frame, PSH_FINISH_ID)), c.finish) << c.language;
      EXPECT_EQ(local_Text(GetDlgItem(frame, IDCANCEL)), c.cancel) << c.language;
      // The labels differ in length between the languages, so each one is measured in its button
      // as well as compared.
      for (int id : {PSH_BACK_ID, PSH_NEXT_ID, PSH_FINISH_ID, IDCANCEL})
        EXPECT_TRUE(local_TextFits(GetDlgItem(frame, id))) << c.language << " " << id;
      click(frame, IDCANCEL);
    });
    EXPECT_EQ(runWizard(d), ADC_SUCCESS);
    close(d);
  }
}

// The wizard's messages, each where it comes, in English and Japanese (on
// a machine of the Japanese ANSI code page, as the formatted one needs).
TEST_F(WizardTest, EveryMessageOfTheWizardInTheLanguageAskedFor) {
  // The texts stand in the order of their message numbers, not in the order in which they appear.
  // The walk below brings up 4106, 4103, 4105, 4101, 4104 and then 4102.
  struct Texts {
    WORD language;
    UINT codePage;
    const char16_t* badName;  // a community the code page refuses
    const char16_t* searching;
    const char16_t* retrieving;
    const char* warning;
    const char* listFailed;    // 4101
    const char* addressFailed;  // 4102
    const char* notFound;      // 4103 with the model
    const char* badAddress;    // 4104
    const char* noSelection;   // 4105
    const char* badCommunity;  // 4106
  } cases[] = {
      {1033, 1252, u"caf\u00E9", kSearchCaption, kRetrieveCaption, "Warning",
       "Unable to get printer information from the selected printer.\n\nYou may get the printer information using one "
       "of the following methods.\n\n Enter the address of the known printer. \n Select another printer that is found.",
       "Unable to get printer information from the specified printer address. \n\nCheck the following. \n\n Did you "
       "enter the address correctly? \n Have you switched on the power of the printer? \n Is the network connected "
       "correctly? \n Is this driver compatible with the printer?",
       "Unable to find Orim C5 printer from the network.", "Incorrect address specified.",
       "Select a printer that you want to get the printer information from the list.",
       "Invalid value in Community name. Specify within a range of 0 to 32 alphanumeric characters."},
      {1041, 932, u"ab\u3001", u"プリンタの検索中", u"プリンタ情報の取得", "警告",
       "選択されたプリンタから情報を取得できませんでした。\n\n以下のいずれかの方法で情報を取得できる場合があります。\n\n"
       "　・プリンタのアドレスを入力して直接指定する\n　・検索された別のプリンタを選択する",
       "入力されたアドレスのプリンタから情報を取得できませんでした。\n\n以下のいずれかを確認してください。\n\n"
       "　・入力されたアドレスが正しいか\n　・プリンタ本体の電源が入っているか\n　・ネットワークに正しく繋がっているか\n"
       "　・対応機種かどうか",
       "ネットワーク上に[Orim C5]プリンタを見つけることができません。", "アドレス指定が不正です。",
       "リストから構成情報を取得するプリンタを選択してください。",
       "コミュニティ名に無効な値が設定されています。半角英数または半角カタカナにて、0から32文字までの範囲内で設定して"
       "ください。"},
  };
  for (const Texts& c : cases) {
    ASSERT_TRUE(plat_SetAnsiCodePage(c.codePage));
    // The double rejects the model throughout, so both retrieves of the walk fail, the one from
    // the list with 4101 and the one from the typed address with 4102.
    doubleScript(std::string(kHoldWorkers) + "DVQIsSupportedOID 0\n");
    AdcDevice* d = openHeld(test_ModelPrinter());
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(setWord(d, ADC_ATTR_LANGID, c.language), ADC_SUCCESS);
    ASSERT_EQ(setText(d, ADC_ATTR_COMMUNITYNAME, "public"), ADC_SUCCESS);
    clearBoxes();
    stepWizard([&](HWND frame) {
      EXPECT_TRUE(plat_SetText(item(frame, 3309), c.badName));  // 4106
      click(frame, PSH_NEXT_ID);
      EXPECT_TRUE(plat_SetText(item(frame, 3309), u"public"));
      click(frame, PSH_NEXT_ID);  // nothing found: 4103
      // The fake's answers are replaced between the searches while the wizard stays open: first
      // nobody answers, then a printer whose address cannot be opened, then a usable one.
      script(test_ModelPrinter() + local_Found({"10.231.0.300"}));
      click(frame, PSH_NEXT_ID);
      click(frame, PSH_FINISH_ID);  // an empty list: 4105
      // A new search needs a new activation of the found page, so the walk goes back to the method
      // page and presses Next again.
      click(frame, PSH_BACK_ID);
      script(test_ModelPrinter() + local_Found({"10.231.0.41"}));
      click(frame, PSH_NEXT_ID);
      // The printer found is already selected in the list, so Finish goes straight to its
      // retrieve.
      click(frame, PSH_FINISH_ID);  // not the model: 4101
      click(frame, PSH_BACK_ID);
      clickOnPage(frame, 3203);
      click(frame, PSH_NEXT_ID);
      click(frame, PSH_FINISH_ID);  // no address: 4104
      typeIpv4(page(frame), {u"10", u"231", u"0", u"43"});
      click(frame, PSH_FINISH_ID);  // not the model: 4102
      click(frame, IDCANCEL);
    });
    // One step for each dialog, in the order in which the lambda's clicks open them. A click added
    // to or taken from the walk needs the same change here, or the steps fall out of line.
    stepBox();
    stepProgress(c.searching);
    stepBox();
    stepProgress(c.searching);
    stepBox();
    stepProgress(c.searching);
    stepProgress(c.retrieving);
    // Two boxes in a row: 4101 ends the retrieve from the list, and 4104 comes for the empty
    // address edits, which start no retrieve.
    stepBox();
    stepBox();
    stepProgress(c.retrieving);
    stepBox();
    EXPECT_EQ(runWizard(d), ADC_SUCCESS);
    constexpr UINT kFlags = MB_SETFOREGROUND | MB_ICONWARNING;
    EXPECT_EQ(boxes(), (std::vector<TestBox>{{c.warning, c.badCommunity, kFlags},
                                             {c.warning, c.notFound, kFlags},
                                             {c.warning, c.noSelection, kFlags},
                                             {c.warning, c.listFailed, kFlags},
                                             {c.warning, c.badAddress, kFlags},
                                             {c.warning, c.addressFailed, kFlags}}))
        << c.language;
    close(d);
  }
  // The code page is left at 932 by the last case and would otherwise carry over into later tests.
  ASSERT_TRUE(plat_SetAnsiCodePage(1252));
}

// Pictures of the wizard's pages and of the dialogs, in each of the
// module's languages, kept beside the test program for a person to look at.
TEST_F(WizardTest, PicturesOfThePagesAndDialogs) {
  const std::string folder = test_PictureFolder("devconfig");
  std::filesystem::create_directories(folder);
  struct Case {
    WORD language;
    const char* name;
    const char16_t* searching;
    const char16_t* retrieving;
    const char16_t* details;
  } cases[] = {{1033, "en", kSearchCaption, kRetrieveCaption, u"Search Details"},
               {1041, "ja", u"プリンタの検索中", u"プリンタ情報の取得", u"検索方法の詳細"},
               {2052, "zh-cn", u"正在搜索打印机", u"获得打印机信息", u"搜索详情"},
               {1028, "zh-tw", u"正在搜尋印表機", u"取得印表機資訊", u"搜尋詳細內容"},
               {1042, "ko", u"프린터 검색 중", u"프린터 정보 취득", u"세부사항 검색"}};
  for (const Case& c : cases) {
    std::vector<std::string> written;
    // Runs inside the dialogs' steps during runWizard and notes each path for the checks
    // afterwards. The number in a file name tells the dialog or page and the suffix the language,
    // as in "devconfig-3002-en.png". A failed write is reported, and the walk goes on.
    auto picture = [&](HWND window, const char* what) {
      const std::string path = folder + "/devconfig-" + what + "-" + c.name + ".png";
      std::string why;
      EXPECT_TRUE(pngw_WriteWindow(window, path, &why)) << path << ": " << why;
      written.push_back(path);
    };
    AdcDevice* d = openHeld(test_ModelPrinter() + local_Found({"10.231.0.41", "10.231.0.42"}) + "transport 3 1\n");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(setWord(d, ADC_ATTR_LANGID, c.language), ADC_SUCCESS);
    ASSERT_EQ(setText(d, ADC_ATTR_COMMUNITYNAME, "public"), ADC_SUCCESS);
    stepWizard([&](HWND frame) {
      picture(frame, "3002");
      clickOnPage(frame, 3201);
      click(frame, PSH_NEXT_ID);
      picture(frame, "3003");
      click(frame, PSH_BACK_ID);
      clickOnPage(frame, 3203);
      click(frame, PSH_NEXT_ID);
      typeIpv4(page(frame), {u"10", u"231", u"0", u"43"});
      picture(frame, "3004");
      click(frame, PSH_FINISH_ID);
    });
    stepAction(PLAT_MODAL_DIALOG, c.details, [&](HWND dialog) {
      picture(dialog, "3101");
      EXPECT_TRUE(plat_Click(GetDlgItem(dialog, IDCANCEL)));
    });
    // The progress dialogs are drawn from within their own steps, while they are still open.
    stepProgress(c.searching, [&](HWND dialog) { picture(dialog, "3102"); });
    stepProgress(c.retrieving, [&](HWND dialog) { picture(dialog, "3103"); });
    EXPECT_EQ(runWizard(d), ADC_SUCCESS);
    EXPECT_EQ(text(d, ADC_KEY_NETWORKADDRESS), "10.231.0.43");
    // Three pages, the details and two progress dialogs make six. A smaller number means that one
    // of the steps did not draw its picture.
    EXPECT_EQ(written.size(), 6u);
    for (const std::string& path : written) EXPECT_GT(std::filesystem::file_size(path), 0u) << path;
    close(d);
  }
}

}  // namespace
