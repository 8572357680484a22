// Jobs replayed whole: once per fax recipient, each recipient from the
// second on in a spooler job of its own, and the form registration.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/fmap.h"
#include "ost.h"
#include "replay-fixture.h"
#include "wkf.h"

namespace {

using Order = std::vector<int>;

void local_Stored(JobSettings& job, PageSetup&) {
  job.storePages = 1;
  job.perPagePaper = 0;
  job.samePaper = 0;
}

TEST_F(ReplayFlowTest, EachFaxRecipientGetsTheWholeJob) {
  deferHeader_ = true;
  startDocument(local_Stored);
  page(1);
  page(2);
  ctx()->fax.options.recipientCount = 3;
  ctx()->fax.options.coverSheet = 0;
  EXPECT_EQ(doc_ReplayFaxRecipients(ctx()), 0);
  EXPECT_EQ(ctx()->output->printer, nullptr);
  EXPECT_EQ(markers(), (Order{1, 2, 1, 2, 1, 2}));
  EXPECT_EQ(callsOf("HB_SendJobHeader").size(), 3u);
  EXPECT_EQ(callsOf("HB_SendJobTrailer").size(), 3u);
  // The host's job and two more, each with its two pages, each page start
  // on the handle of its own job.
  const DWORD last = plat_SpoolerGetLastJobId();
  ASSERT_EQ(last, job_ + 2);
  for (DWORD job = job_; job <= last; ++job) EXPECT_EQ(pageLines(job).size(), 2u) << "job " << job;
  std::vector<std::string> handles;
  for (const std::string& line : callsOf("HB_StartPage")) handles.push_back(field(line, "handle"));
  ASSERT_EQ(handles.size(), 6u);
  EXPECT_EQ(handles[0], handles[1]);
  EXPECT_EQ(handles[2], handles[3]);
  EXPECT_EQ(handles[4], handles[5]);
  // The host's handle for the first; a closed job's handle may be reused.
  EXPECT_NE(handles[0], handles[2]);
  EXPECT_NE(handles[0], handles[4]);
  ASSERT_EQ(pst_EndRun(ctx()), 0);
  endDocument();
}

TEST_F(ReplayFlowTest, AFaxRecipientWhoseJobCannotStartFailsTheReplay) {
  deferHeader_ = true;
  startDocument(local_Stored);
  page(1);
  ctx()->fax.options.recipientCount = 3;
  plat_SpoolerFailCall(PLAT_SPL_CALL_OPEN, 1, 0);
  EXPECT_EQ(doc_ReplayFaxRecipients(ctx()), -1);
  plat_SpoolerFailCall(PLAT_SPL_CALL_OPEN, 0, 0);
  // Only the first recipient was sent, and no printer handle stays open.
  EXPECT_EQ(markers(), (Order{1}));
  EXPECT_EQ(ctx()->output->printer, nullptr);
  EXPECT_EQ(plat_SpoolerGetLastJobId(), job_);
  ASSERT_EQ(pst_EndRun(ctx()), 0);
  endDocument();
}

class ReplayFormTest : public ReplayFlowTest {
 protected:
  // The form file c:\forms\F1.kfd, inside the model's default base folder.
  void nameFormFile() {
    for (auto [id, text] : {std::pair<DDMID, const WCHAR*>{FRF_FOLDER_ID, u"c:\\forms"}, {FRF_NAME_ID, u"F1"}}) {
      const WCHAR* p = text;
      const DWORD bytes = static_cast<DWORD>((std::u16string_view(text).size() + 1) * sizeof(WCHAR));
      ASSERT_EQ(fmap_SetValue(id, pdev_Devmode(ctx()), nullptr, 6, bytes, &p), 0) << id;
    }
  }
  std::string formPath() {
    char host[1024] = {};
    EXPECT_TRUE(plat_ToHostPath(u"c:\\forms\\F1.kfd", host, sizeof host));
    return host;
  }
};

TEST_F(ReplayFormTest, DrivenByDocumentEventsWritesNoFile) {
  nameFormFile();
  deferHeader_ = true;
  startDocument([](JobSettings& job, PageSetup& page) {
    local_Stored(job, page);
    job.formRegistration = 1;
    job.documentEventValue = 1;
  });
  page(4);
  EXPECT_TRUE(endDocument());
  EXPECT_EQ(markers(), (Order{4}));
  EXPECT_EQ(callsOf("HB_SendJobHeader").size(), 1u);
  EXPECT_EQ(callsOf("HB_SendJobTrailer").size(), 1u);
  EXPECT_EQ(pageLines(job_).size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(formPath()));
}

TEST_F(ReplayFormTest, CopiesTheJobIntoTheFormFile) {
  nameFormFile();
  deferHeader_ = true;
  startDocument([](JobSettings& job, PageSetup& page) {
    local_Stored(job, page);
    job.formRegistration = 1;
  });
  page(4);
  EXPECT_TRUE(endDocument());
  // The spooler still gets the back end's output.
  EXPECT_EQ(markers(), (Order{4}));
  EXPECT_EQ(pageLines(job_).size(), 1u);
  const std::string form = test_ReadHostFile(formPath());
  ASSERT_GE(form.size(), 6u);
  // Job start first and job end last; the page start before the page's
  // commands, the line width among them.
  EXPECT_EQ(form.substr(0, 2), "EA");
  EXPECT_EQ(form.substr(form.size() - 2), "EB");
  const size_t page = form.find("Ec");
  const size_t width = form.find("AD");
  ASSERT_NE(page, std::string::npos);
  ASSERT_NE(width, std::string::npos);
  EXPECT_LT(page, width);
}

}  // namespace
