// The print host's sample document with the watermark (the text the model
// variant gives, the script's numbered settings) and with the stamp
// switched on, printed through uicore's document events and the real
// graphics module: every page ends with the overlay drawn once between its
// switches, and the job file, the back end's log and the log of events and
// escapes equal their golden files (written again with DRV_UPDATE_GOLDEN=1).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host-print.h"
#include "machine-fixture.h"

namespace {

struct OverlayCase {
  const char* script;
  const char* variant;    // the model variant installed over the sample, or empty
  const char* overlay;    // the switch escape around the drawing
  const char* texts[2];   // the texts drawn at the end of page 1 and page 2
  bool framed;            // a frame follows the text
};

const OverlayCase kCases[] = {
    {"document-watermark", "uicore-models/watermark", "0x5003", {"CONFIDENTIAL COPY", "CONFIDENTIAL COPY"}, true},
    {"document-stamp", "", "0x5008", {"user : Sample document1 page", "user : Sample document2 page"}, false},
};

class HostOverlayTest : public MachineTest, public testing::WithParamInterface<OverlayCase> {};

std::vector<std::string> local_Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The characters of the back end's glyph lines ("value=" holds the
// character in its low 16 bits) from line first up to the page's end, and
// whether a path was drawn after them.
std::string local_PageText(const std::vector<std::string>& log, size_t* at, bool* pathAfter) {
  std::string text;
  *pathAfter = false;
  for (; *at < log.size() && log[*at].find(" HB_EndPage ") == std::string::npos; ++*at) {
    const std::string& line = log[*at];
    const size_t value = line.find(" value=");
    if (line.find(" HB_DrawDataFont ") != std::string::npos && value != std::string::npos) {
      text.push_back(static_cast<char>(std::stoul(line.substr(value + 7)) & 0xFFFF));
      *pathAfter = false;
    } else if (!text.empty() && line.find(" HB_DrawPath ") != std::string::npos) {
      *pathAfter = true;
    }
  }
  ++*at;
  return text;
}

}  // namespace

TEST_P(HostOverlayTest, EveryPageCarriesTheOverlayOnce) {
  const OverlayCase& c = GetParam();
  const std::string machine = rootPath("host");
  const std::string variant = c.variant[0] ? " --models " + test_ProgramFolder() + "/" + c.variant : "";
  ASSERT_EQ(test_RunHost("install --root " + machine + variant), 0);
  ASSERT_EQ(test_RunHost("print --root " + machine + " " TEST_HOST_SCRIPTS "/" + c.script + ".txt", machine + "/out.txt"),
            0)
      << test_ReadHostFile(machine + "/out.txt");
  const auto jobs = test_HostJobFiles(machine, ".prn");
  const auto logs = test_HostJobFiles(machine, ".log");
  ASSERT_EQ(jobs.size(), 1u);
  ASSERT_EQ(logs.size(), 1u);
  const std::string events = test_ReadHostFile(machine + "/log/docevents.log");

  // Each ENDPAGE: the overlay switched on, drawn, switched off, then the
  // event answers 1.
  const std::vector<std::string> lines = local_Lines(events);
  int pages = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("event 7 ENDPAGE", 0) != 0) continue;
    ++pages;
    EXPECT_EQ(lines[i], "event 7 ENDPAGE in=0 out=0 -> 1");
    std::vector<size_t> switches;
    for (size_t j = i; j-- > 0 && lines[j].rfind("event ", 0) != 0;) {
      if (lines[j].rfind(std::string("escape ") + c.overlay + " in=4 out=0 -> 1", 0) == 0) switches.push_back(j);
    }
    EXPECT_EQ(switches.size(), 2u) << "page " << pages << "\n" << events;
  }
  EXPECT_EQ(pages, 2);

  // The back end draws each page's overlay text once, the frame after it.
  // The banner page the printer's defaults put first is the driver's own,
  // without an application's page end: it carries no overlay.
  const std::vector<std::string> back = local_Lines(test_ReadHostFile(logs[0].string()));
  size_t at = 0;
  bool bannerFramed = false;
  EXPECT_EQ(local_PageText(back, &at, &bannerFramed), "") << "the banner page";
  EXPECT_FALSE(bannerFramed);
  for (int page = 0; page < 2; ++page) {
    bool framed = false;
    const std::string text = local_PageText(back, &at, &framed);
    // The page's own text ("Hello" on page 2) comes before the overlay.
    const std::string overlay = text.size() >= std::string(c.texts[page]).size()
                                    ? text.substr(text.size() - std::string(c.texts[page]).size())
                                    : text;
    EXPECT_EQ(overlay, c.texts[page]) << "page " << page + 1;
    EXPECT_EQ(text.find(c.texts[page]), text.size() - overlay.size()) << "drawn once";
    EXPECT_EQ(framed, c.framed) << "page " << page + 1;
  }

  const std::string golden = std::string(TEST_UICORE_DATA) + "/" + c.script;
  test_CompareGolden(test_ReadHostFile(jobs[0].string()), golden + ".prn");
  test_CompareGolden(test_ReadHostFile(logs[0].string()), golden + ".log");
  test_CompareGolden(events, golden + ".events");
}

INSTANTIATE_TEST_SUITE_P(Scripts, HostOverlayTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<OverlayCase>& info) {
                           std::string n = info.param.script;
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

// A stamp item switched on with the places and size the installed sample
// gives it: each page carries it once (at the bottom right, in 10-point
// type), not repeated over the page in the font mapper's smallest size.
class HostStampDefaultsTest : public MachineTest {};

TEST_F(HostStampDefaultsTest, AnItemSwitchedOnPrintsOncePerPage) {
  struct Case {
    const char* settings;
    const char* text;
  };
  const Case cases[] = {
      {"1296=1", "user"},
      {"1299=1", "1 page"},
      {"1296=1 1299=1", "user : 1 page"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    const std::string machine = rootPath("host" + std::to_string(++n));
    ASSERT_EQ(test_RunHost("install --root " + machine), 0);
    const std::string script = machine + "/stamp.txt";
    ASSERT_TRUE(test_WriteHostFile(script, std::string("setting ") + c.settings +
                                               "\nenable\nstartdoc Stamp\nstartpage\n"
                                               "fill rect 100 100 1100 500 #3366CC\nsendpage\nenddoc\ndisable\n"));
    ASSERT_EQ(test_RunHost("print --root " + machine + " " + script, machine + "/out.txt"), 0)
        << test_ReadHostFile(machine + "/out.txt");
    const auto logs = test_HostJobFiles(machine, ".log");
    ASSERT_EQ(logs.size(), 1u);
    const std::vector<std::string> back = local_Lines(test_ReadHostFile(logs[0].string()));
    size_t at = 0;
    bool framed = false;
    // The printer's defaults put the banner page first; it carries no stamp.
    EXPECT_EQ(local_PageText(back, &at, &framed), "") << "the banner page";
    EXPECT_EQ(local_PageText(back, &at, &framed), c.text);
  }
}
