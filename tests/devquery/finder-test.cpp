// Discovery over the scripted SNMP core: the calls a search makes with
// their arguments, the model table and the filters, the list of printers
// newest first, and every failure with its log line and the count rule.
#include "devquery-fixture.h"

namespace {

// The tests build near misses from this value by appending text: ".1" adds an arc below the model,
// while a bare "1" turns the last arc 3 into 31, which is a different object.
const std::string kModel = "1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3";

// Holds copies of what GetDeviceNext writes into the caller's buffers, so a record outlives the
// next read.
struct Found {
  std::string address, model, oid;
  BYTE flag;
};

class FinderTest : public DevqueryTest {
 protected:
  // Reads on from the current position, not from the head of the list, and leaves the position at
  // the end. The limit of 300 turns a list that never ends into a failed test instead of a hang.
  // The flag starts at 9 so that one left unwritten cannot pass for the expected 0.
  std::vector<Found> drain(DVQHandle* h) {
    std::vector<Found> found;
    for (int i = 0; i < 300; ++i) {
      char address[32], model[64], oid[64];
      BYTE flag = 9;
      if (dvq.GetDeviceNext(h, address, model, &flag, oid) != 1) break;
      found.push_back({address, model, oid, flag});
    }
    return found;
  }

  // Gives one "found" line per answer, in the order the answers arrive; the list of printers comes
  // out in the reverse order. It returns the text rather than scripting it, so a test can append
  // "fail" lines.
  static std::string answers(std::initializer_list<std::pair<std::string, std::string>> list) {
    std::string text;
    for (const auto& [address, value] : list) text += "found " + address + " \"" + value + "\"\n";
    return text;
  }
};

// An answer is kept when it equals the model or continues it after a dot. Of the five, the one
// ending in 31 shares the characters but not the arc, and the one ending in 37 stops above the
// model, so three remain.
TEST_F(FinderTest, KeepsTheModelsAnswersNewestFirst) {
  script(answers({{"10.231.0.2", kModel},
                  {"10.231.0.3", kModel + ".1.2"},
                  {"10.231.0.4", kModel + "1"},
                  {"10.231.0.5", "1.3.6.1.4.1.58818.1.40.297.93.1.27.37"},
                  {"10.231.0.6", kModel + ".1"}}));
  DVQHandle* h = open();
  int count = -1;
  ASSERT_EQ(dvq.FindDeviceSNMP(h, nullptr, 1, 1000, 0, &count), 0);
  EXPECT_EQ(count, 3);
  const auto found = drain(h);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].address, "10.231.0.6");
  EXPECT_EQ(found[0].oid, kModel + ".1");
  EXPECT_EQ(found[1].address, "10.231.0.3");
  EXPECT_EQ(found[1].oid, kModel + ".1.2");
  EXPECT_EQ(found[2].address, "10.231.0.2");
  EXPECT_EQ(found[2].oid, kModel);
  for (const Found& f : found) {
    EXPECT_EQ(f.model, "Inkvale 7410Q");
    EXPECT_EQ(f.flag, 0);
  }
  char address[32], model[64], oid[64];
  BYTE flag;
  // The end of the list is lasting: further reads answer 0 until FindResetPosition goes back to
  // the newest record.
  EXPECT_EQ(dvq.GetDeviceNext(h, address, model, &flag, oid), 0);
  dvq.FindResetPosition(h);
  ASSERT_EQ(dvq.GetDeviceNext(h, address, model, &flag, oid), 1);
  EXPECT_STREQ(address, "10.231.0.6");
  // A null argument gives the same 0 as the end of the list, so a caller cannot tell the two apart
  // by the result.
  EXPECT_EQ(dvq.GetDeviceNext(h, nullptr, model, &flag, oid), 0);
  EXPECT_EQ(dvq.GetDeviceNext(nullptr, address, model, &flag, oid), 0);
}

// The whole log is compared, so the order of the calls and the releases are part of the
// expectation. Ids are handed out in order of creation: finder 1, answers 2, answer 3, value 4,
// text 5. There is no find.release, because the open handle still holds the finder.
TEST_F(FinderTest, TheCallsOfASearch) {
  script(answers({{"10.231.0.2", kModel}}));
  DVQHandle* h = open();
  // Has to come before the search, which hands the community over between creating the finder and
  // its init.
  ASSERT_EQ(dvq.CommandString(h, "CmdSetCommunityFind", "private"), 0);
  int count = 0;
  ASSERT_EQ(dvq.FindDeviceSNMP(h, nullptr, 1, 1500, 3, &count), 0);
  const std::vector<std::string> expected = {
      "pmc_create_find_device_snmp -> 0 id=1",
      "find.set_community id=1 community=\"private\" -> 0",
      "find.init id=1 address=\"255.255.255.255\" protocol=1 port=161 timeout=1500 retries=3 spare=0 -> 0",
      "find.add_oid_string id=1 oid=\"1.3.6.1.2.1.1.2\" -> 0",
      "find.send_broad_cast id=1 -> 0 id=2 answers=1",
      "answers.begin id=2 -> 0 position=1",
      "answers.next id=2 position=1 -> answer",
      "answer.get_address id=3 size=256 -> 0 \"10.231.0.2\"",
      "answer.get_value id=3 -> 0 id=4",
      "value.get_text id=4 -> 0 id=5",
      "text.text id=5 -> \"" + kModel + "\"",
      "text.release id=5",
      "value.release id=4",
      "answers.advance id=2 -> 0",
      "answers.end id=2 position=0",
      "answers.release id=2",
  };
  EXPECT_EQ(log(), expected);
}

struct SearchCase {
  const char* address;
  DWORD protocol;
  int result;
  const char* init;  // the init line's address and port, or null for no search
};

// A null address means broadcast over protocol 1, even when protocol 2 is asked for. The protocol
// is judged before the address, so "junk" with protocol 3 gives -5; an address in the wrong form
// for a known protocol gives -2.
TEST_F(FinderTest, AddressesAndProtocols) {
  const SearchCase cases[] = {
      {nullptr, 2, 0, "address=\"255.255.255.255\" protocol=1 port=161"},
      {"10.231.0.255", 1, 0, "address=\"10.231.0.255\" protocol=1 port=161"},
      {"10.231.0.2", 1, 0, "address=\"10.231.0.2\" protocol=1 port=161"},
      {"00000000:FFFFFFFFFFFF", 2, 0, "address=\"00000000:FFFFFFFFFFFF\" protocol=2 port=36879"},
      {"10.231.0.2", 2, -2, nullptr},
      {"00000000:FFFFFFFFFFFF", 1, -2, nullptr},
      {"10.231.0.256", 1, -2, nullptr},
      {"10.231.0.2", 0, -5, nullptr},
      {"10.231.0.2", 3, -5, nullptr},
      {"junk", 3, -5, nullptr},
  };
  for (const SearchCase& c : cases) {
    DVQHandle* h = open();
    // Emptied for each case, since the log would otherwise still hold the init lines of earlier
    // cases and the check for exactly one would fail.
    ASSERT_TRUE(test_WriteHostFile(rootPath("log/pmcnet-fake.log"), ""));
    // 77 marks an untouched count. Refused arguments leave it alone, while a search that runs
    // without answers sets it to 0.
    int count = 77;
    EXPECT_EQ(dvq.FindDeviceSNMP(h, c.address, c.protocol, 700, 2, &count), c.result) << (c.address ? c.address : "null");
    const auto inits = logOf({"find.init"});
    if (!c.init) {
      EXPECT_TRUE(inits.empty()) << (c.address ? c.address : "null");
      EXPECT_EQ(count, 77);
    } else {
      ASSERT_EQ(inits.size(), 1u);
      EXPECT_NE(inits[0].find(std::string(c.init) + " timeout=700 retries=2 spare=0"), std::string::npos) << inits[0];
      EXPECT_EQ(count, 0);
    }
    close(h);
  }
  DVQHandle* h = open();
  int count = 0;
  EXPECT_EQ(dvq.FindDeviceSNMP(nullptr, nullptr, 1, 1, 0, &count), -2);
  EXPECT_EQ(dvq.FindDeviceSNMP(h, nullptr, 1, 1, 0, nullptr), -2);
  // Ten characters and 54 blanks make 64, which is refused for its length; the same address
  // without the blanks is accepted above.
  EXPECT_EQ(dvq.FindDeviceSNMP(h, ("10.231.0.2" + std::string(54, ' ')).c_str(), 1, 1, 0, &count), -2);
}

// Without filters the model decides what is kept. Once there are filters, an answer needs to match
// only one of them, and they stay with the handle from search to search until cleared.
TEST_F(FinderTest, Filters) {
  script(answers({{"10.231.0.2", kModel}, {"10.231.0.3", kModel + ".1"}, {"10.231.0.4", kModel + ".1.7"}}));
  DVQHandle* h = open();
  int count = 0;
  ASSERT_EQ(dvq.FindAddFilter(h, (kModel + ".1").c_str()), 0);
  ASSERT_EQ(dvq.FindDeviceSNMP(h, nullptr, 1, 100, 0, &count), 0);
  EXPECT_EQ(count, 2);
  // A second filter widens what is kept.
  ASSERT_EQ(dvq.FindAddFilter(h, kModel.c_str()), 0);
  ASSERT_EQ(dvq.FindDeviceSNMP(h, nullptr, 1, 100, 0, &count), 0);
  EXPECT_EQ(count, 3);
  dvq.FindClearFilter(h);
  dvq.FindClearFilter(nullptr);
  // Equal filters are not merged: 50 copies take 50 slots. None of them matches a scripted answer.
  for (int i = 0; i < 50; ++i) ASSERT_EQ(dvq.FindAddFilter(h, "1.3.6.1.4.1.9"), 0);
  // The 51st filter finds no free slot.
  EXPECT_EQ(dvq.FindAddFilter(h, kModel.c_str()), 0);
  // A count of 0 shows the 51st filter was not stored although adding it answered 0; had it been,
  // all three answers would have matched.
  ASSERT_EQ(dvq.FindDeviceSNMP(h, nullptr, 1, 100, 0, &count), 0);
  EXPECT_EQ(count, 0);
  dvq.FindClearFilter(h);
  ASSERT_EQ(dvq.FindDeviceSNMP(h, nullptr, 1, 100, 0, &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(dvq.FindAddFilter(nullptr, "1"), -2);
  EXPECT_EQ(dvq.FindAddFilter(h, nullptr), -2);
  EXPECT_EQ(dvq.FindAddFilter(h, std::string(64, '1').c_str()), -2);
  EXPECT_EQ(dvq.FindAddFilter(h, std::string(63, '1').c_str()), 0);
  // With no filter stored the count would be 3 again, so 0 proves the filter of 63 characters was
  // taken.
  ASSERT_EQ(dvq.FindDeviceSNMP(h, nullptr, 1, 100, 0, &count), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(FinderTest, ASecondSearchReplacesTheFirst) {
  script(answers({{"10.231.0.2", kModel}, {"10.231.0.3", kModel}}));
  DVQHandle* h = open();
  int count = 0;
  ASSERT_EQ(dvq.FindDeviceSNMP(h, nullptr, 1, 100, 0, &count), 0);
  ASSERT_EQ(count, 2);
  char address[32], model[64], oid[64];
  BYTE flag;
  // One record is read before the second search, so the drain below also shows that a new search
  // starts at the head of its own list.
  ASSERT_EQ(dvq.GetDeviceNext(h, address, model, &flag, oid), 1);
  script(answers({{"10.231.0.9", kModel}}));
  ASSERT_EQ(dvq.FindDeviceSNMP(h, nullptr, 1, 100, 0, &count), 0);
  EXPECT_EQ(count, 1);
  const auto found = drain(h);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].address, "10.231.0.9");
  // The one release is the first search's finder, let go when it was replaced; the second is still
  // held by the open handle.
  EXPECT_EQ(logOf({"find.release"}).size(), 1u);
}

TEST_F(FinderTest, AnswersThatDoNotFitTheRecordAreDropped) {
  // Both texts just fill their fields with the terminator: the value has 63 characters for 64
  // bytes, the address 10 + 21 = 31 for 32. One character more drops the answer whole instead of
  // cutting it short.
  const std::string longValue = kModel + "." + std::string(63 - kModel.size() - 1, '1');
  const std::string longAddress = "10.231.0.4" + std::string(21, 'x');
  script(answers({{"10.231.0.2", longValue},
                  {"10.231.0.3", longValue + "1"},
                  {longAddress, kModel},
                  {longAddress + "x", kModel}}));
  DVQHandle* h = open();
  int count = 0;
  ASSERT_EQ(dvq.FindDeviceSNMP(h, nullptr, 1, 100, 0, &count), 0);
  EXPECT_EQ(count, 2);
  const auto found = drain(h);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].address, longAddress);
  EXPECT_EQ(found[1].oid, longValue);
}

TEST_F(FinderTest, WithoutASearchNothingComesOut) {
  DVQHandle* h = open();
  char address[32], model[64], oid[64];
  BYTE flag;
  dvq.FindResetPosition(h);
  dvq.FindResetPosition(nullptr);
  EXPECT_EQ(dvq.GetDeviceNext(h, address, model, &flag, oid), 0);
}

struct FailureCase {
  const char* call;
  const char* logText;  // null: answered without a log line
  int count;            // the count after the failure (77: untouched)
};

// The count tells how far the search came: it is still 77 when creating the finder or its init
// fails, and 0 from add_oid_string on. The failing call's own code, 100, is the result in each
// case.
TEST_F(FinderTest, EachFailingCallGivesItsLogLineAndCode) {
  const FailureCase cases[] = {
      {"pmc_create_find_device_snmp", "pmc_create_find_device_snmp()", 77},
      {"find.init", "m_pFindDeviceSnmp->init()", 77},
      {"find.add_oid_string", "m_pFindDeviceSnmp->add_oid_string()", 0},
      {"find.send_broad_cast", "m_pFindDeviceSnmp->send_broad_cast()", 0},
      {"answers.begin", nullptr, 0},
  };
  for (const FailureCase& c : cases) {
    script(answers({{"10.231.0.2", kModel}}) + "fail " + c.call + " * 100\n");
    ASSERT_TRUE(test_WriteHostFile(rootPath("log/pmcnet-fake.log"), ""));
    DVQHandle* h = open();
    int count = 77;
    EXPECT_EQ(dvq.FindDeviceSNMP(h, nullptr, 1, 100, 0, &count), 100) << c.call;
    EXPECT_EQ(count, c.count) << c.call;
    const auto lines = logOf({"pmc_log_write"});
    if (c.logText) {
      EXPECT_EQ(lines, std::vector<std::string>{"pmc_log_write tag=\"DVQ\" level=1 text=\"" + std::string(c.logText) +
                                                "\" code=100"})
          << c.call;
    } else {
      EXPECT_TRUE(lines.empty()) << c.call;
    }
    char address[32], model[64], oid[64];
    BYTE flag;
    EXPECT_EQ(dvq.GetDeviceNext(h, address, model, &flag, oid), 0) << c.call;
    close(h);
  }
}

TEST_F(FinderTest, AnAnswerThatCannotBeReadIsDropped) {
  script(answers({{"10.231.0.2", kModel}, {"10.231.0.3", kModel}, {"10.231.0.4", kModel}}) +
         "fail answer.get_address 1 100\nfail value.get_text 2 100\n");
  DVQHandle* h = open();
  int count = 0;
  ASSERT_EQ(dvq.FindDeviceSNMP(h, nullptr, 1, 100, 0, &count), 0);
  EXPECT_EQ(count, 1);
  const auto found = drain(h);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].address, "10.231.0.3");
}

}  // namespace
