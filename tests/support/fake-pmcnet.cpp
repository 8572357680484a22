/*
 * Drives the scripted SNMP core through files in the machine root's log folder: a control file
 * with its answers, a call log read back, and a go file that frees blocked calls. The log helpers
 * work on plain lines, so a test can read the log once and hand the same lines to the filter and
 * to the release count. The sample printer is a ready control text for the script function.
 */
#include "fake-pmcnet.h"

#include <sstream>

#include "machine-fixture.h"

bool test_FakeSnmpScript(const std::string& root, const std::string& control) {
  return test_WriteHostFile(root + "/log/pmcnet-fake.ctl", control);
}

std::vector<std::string> test_FakeSnmpLog(const std::string& root) {
  std::vector<std::string> lines;
  // A missing log reads as empty text and so gives no lines.
  std::istringstream in(test_ReadHostFile(root + "/log/pmcnet-fake.log"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> test_FakeSnmpCalls(const std::vector<std::string>& lines,
                                            std::initializer_list<const char*> calls) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    // A line without a space is taken whole as the call. The comparison is exact, so
    // "getdata.init" does not match a longer name that starts the same way.
    const std::string call = line.substr(0, line.find(' '));
    for (const char* wanted : calls) {
      if (call == wanted) kept.push_back(line);
    }
  }
  return kept;
}

int test_FakeSnmpUnreleased(const std::vector<std::string>& lines) {
  int made = 0, released = 0;
  for (const std::string& line : lines) {
    // The space at the end of each prefix closes the call name, so a longer name with the same
    // start is not counted.
    const bool creation = line.rfind("pmc_create_get_data ", 0) == 0 || line.rfind("pmc_create_find_device_snmp ", 0) == 0 ||
                          line.rfind("pmc_create_result_table ", 0) == 0 || line.rfind("find.send_broad_cast ", 0) == 0 ||
                          line.rfind("pmc_create_data_gram_socket ", 0) == 0 || line.rfind("value.get_text ", 0) == 0 ||
                          line.rfind("row.next_value ", 0) == 0 || line.rfind("answer.get_value ", 0) == 0;
    // Only a creation logged with result 0 and an id counts as made. Three such lines and two with
    // ".release id=" leave 1; more releases than creations give a negative number.
    if (creation && line.find("-> 0 id=") != std::string::npos) ++made;
    if (line.find(".release id=") != std::string::npos) ++released;
  }
  return made - released;
}

bool test_FakeSnmpRelease(const std::string& root) { return test_WriteHostFile(root + "/log/pmcnet-fake.go", "go\n"); }

std::string test_SamplePrinter() {
  // The doubled backslashes put the escape itself, such as \xC3\xA0, into the control text instead
  // of the raw bytes. The rows are not in numeric order: tray 5 stands before the second tray 4,
  // and output 3 before 2.
  return std::string("get 1.3.6.1.2.1.1.5 \"Inkvale-A2\"\n") +
         "row 1.3.6.1.2.1.25.3.2.1.1 1 \"Host\" 2\n"
         "row 1.3.6.1.2.1.25.3.2.1.1 2 \"Printer Controller v1.2.3 - Processor\" 2\n"
         "row 1.3.6.1.2.1.25.3.2.1.1 105 \"Finisher\" 2\n"
         "row 1.3.6.1.2.1.25.3.2.1.1 108 \"Stapler\" 5\n"
         "row 1.3.6.1.2.1.43.8.2.1.2 4 4 297000 210000 8 500 125 \"Tray 1\" \"PF-1\" \"Bac \\xC3\\xA0 papier\" "
         "\"stationery\"\n"
         "row 1.3.6.1.2.1.43.8.2.1.2 5 3 0 0 8 100 -3 \"MSI\" \"\" \"Manual\" \"\"\n"
         "row 1.3.6.1.2.1.43.8.2.1.2 4 4 210000 297000 19 250 10 \"Tray 2\" \"PF-2\" "
         "\"\\xE3\\x83\\x88\\xE3\\x83\\xAC\\xE3\\x82\\xA4\" \"plain\"\n"
         "row 1.3.6.1.2.1.43.9.2.1.2 3 \"Face down\" 3\n"
         "row 1.3.6.1.2.1.43.9.2.1.2 2 \"Face up\" 4\n"
         "get 1.3.6.1.2.1.25.2.2 130048\n"
         "row 1.3.6.1.2.1.25.2.3.1.1 1\n"
         "row 1.3.6.1.2.1.25.2.3.1.1 2\n"
         "row 1.3.6.1.2.1.25.2.3.1.1 3\n"
         "row 1.3.6.1.2.1.43.13.4.1.9 5\n"
         "row 1.3.6.1.2.1.43.13.4.1.9 3\n"
         "get 1.3.6.1.4.1.58817.8.64.4.2.1.7.2.19159104 \"INKVALE_NW\"\n";
}
