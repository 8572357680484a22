// The cover page of a fax job on the fax model: the attachment file sent
// whole (cover kind 1) or the attachment's name record (kind 2), then the
// cover data, between the back end's page start and its show page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fmap.h"
#include "docflow-inner-fixture.h"
#include "fax-senddata.h"
#include "fax.h"

namespace {

class FaxCoverPageTest : public DocFlowInnerTest {
 protected:
  // The job bytes of a one-page fax document with a cover sheet of kind.
  std::string coverJob(int kind, const char16_t* attachmentName = nullptr) {
    EXPECT_TRUE(set(376, 1));
    EXPECT_TRUE(set(377, kind == 2 ? 1 : 0));
    if (attachmentName) {
      EXPECT_EQ(fmap_SetTyped(pdev_Devmode(ctx()), ctx()->printerData, 1830, CMN_TYPE_WSTR, attachmentName), 0);
    }
    startDoc();
    if (!sendData_.empty()) {
      EXPECT_EQ(doc_FaxEscape(ctx(), static_cast<DWORD>(sendData_.size()), sendData_.data()), 0);
    }
    EXPECT_TRUE(blankPage());
    ok_ = endDoc();
    return jobBytes();
  }
  bool ok_ = false;
  std::vector<BYTE> sendData_;
};

// The bytes of the first page between its BEGIN line and its SHOW line,
// without the stand-in's own lines (they start a line with "HBP HB_").
struct CoverParts {
  std::string begin;
  std::vector<std::string> pieces;  // the bytes between stand-in lines
};

CoverParts local_FirstPage(const std::string& job) {
  CoverParts parts;
  size_t at = job.find("HBP BEGIN ");
  if (at == std::string::npos) return parts;
  size_t end = job.find('\n', at);
  parts.begin = job.substr(at, end - at);
  const size_t show = job.find("HBP SHOW\nHBP END\n", end);
  at = end + 1;
  std::string piece;
  while (at < show) {
    if (job.compare(at, 7, "HBP HB_") == 0 && (at == end + 1 || job[at - 1] == '\n' || !piece.empty())) {
      if (!piece.empty()) parts.pieces.push_back(piece);
      piece.clear();
      at = job.find('\n', at) + 1;
      continue;
    }
    piece.push_back(job[at++]);
  }
  if (!piece.empty()) parts.pieces.push_back(piece);
  return parts;
}

const std::string kOpening("ARAK\x02" "AL\x01\x00\x00\x00\x0D" "AM\x02\x04\x00\x00\x00", 19);

std::string local_Pattern(size_t n) {
  std::string out(n, '\0');
  // A linear congruential sequence: no stretch of it repeats within a file.
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    out[i] = static_cast<char>(x >> 24);
  }
  return out;
}

TEST_F(FaxCoverPageTest, KindOneSendsTheAttachmentFileWhole) {
  open(u"FILE:", "faxmodels");
  ASSERT_FALSE(HasFatalFailure());
  const std::string attachment = local_Pattern(40 * 1024 + 123);
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/drv/FAXCOVER.BIN"), attachment));
  const std::string job = coverJob(1);
  EXPECT_TRUE(ok_);
  CoverParts parts = local_FirstPage(job);
  EXPECT_EQ(parts.begin.rfind("HBP BEGIN paper=1 tray=0 ", 0), 0u) << parts.begin;
  ASSERT_EQ(parts.pieces.size(), 1u);
  // The file whole and in order, then the cover data.
  ASSERT_GT(parts.pieces[0].size(), attachment.size() + kOpening.size());
  EXPECT_TRUE(parts.pieces[0].compare(0, attachment.size(), attachment) == 0);
  EXPECT_EQ(parts.pieces[0].substr(attachment.size(), 19), kOpening);
  // The document's own page follows as the second page.
  EXPECT_EQ(count("HB_StartPage"), 2u);
}

TEST_F(FaxCoverPageTest, FailedSendStopsTheAttachment) {
  open(u"FILE:", "faxmodels");
  ASSERT_FALSE(HasFatalFailure());
  const std::string attachment = local_Pattern(40 * 1024 + 123);
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/drv/FAXCOVER.BIN"), attachment));
  // A clean run tells which spooler write carries the start of the second
  // 16 KB buffer; the same job is then run again with that write failing.
  const std::string clean = coverJob(1);
  ASSERT_TRUE(ok_);
  const size_t at = clean.find(attachment.substr(0, 64));
  ASSERT_NE(at, std::string::npos);
  const DWORD total = plat_SpoolerGetJobWrites(job_, nullptr, 0);
  std::vector<PLAT_SPL_WRITE> writes(total);
  plat_SpoolerGetJobWrites(job_, writes.data(), total);
  DWORD failing = 0;
  for (size_t offset = 0; failing < total; ++failing) {
    if (offset + writes[failing].written > at + 16384) break;
    offset += writes[failing].written;
  }
  ASSERT_LT(failing, total);
  close();
  open(u"FILE:", "faxmodels");
  ASSERT_FALSE(HasFatalFailure());
  const DWORD files = plat_HandleCount(PLAT_HK_FILE);
  EXPECT_TRUE(set(376, 1));
  EXPECT_TRUE(set(377, 0));
  startDoc();
  plat_SpoolerFailCall(PLAT_SPL_CALL_WRITE, failing + 1, 0);
  blankPage();
  plat_SpoolerFailCall(PLAT_SPL_CALL_WRITE, 0, 0);
  // The cover page aborted the job: the document ends as failed.
  EXPECT_FALSE(endDoc());
  const std::string job = jobBytes();
  // The first buffer went out; nothing of the second or third, nor the
  // cover data, and the page never shows.
  EXPECT_NE(job.find(attachment.substr(0, 16384)), std::string::npos);
  EXPECT_EQ(job.find(attachment.substr(16384, 64)), std::string::npos);
  EXPECT_EQ(job.find(attachment.substr(2 * 16384, 64)), std::string::npos);
  EXPECT_EQ(job.find("ARAK"), std::string::npos);
  EXPECT_EQ(count("HB_ShowPage"), 0u);
  // The file was closed.
  EXPECT_EQ(plat_HandleCount(PLAT_HK_FILE), files);
}

TEST_F(FaxCoverPageTest, KindTwoSendsTheAttachmentName) {
  open(u"FILE:", "faxmodels");
  ASSERT_FALSE(HasFatalFailure());
  const std::string job = coverJob(2, u"report");
  EXPECT_TRUE(ok_);
  CoverParts parts = local_FirstPage(job);
  // A4 (device code 9); the name goes before the side's transform, the
  // cover data after it.
  EXPECT_EQ(parts.begin.rfind("HBP BEGIN paper=9 tray=0 ", 0), 0u) << parts.begin;
  ASSERT_EQ(parts.pieces.size(), 2u) << parts.begin;
  std::string eg("Eg\x00\x06report", 10);
  eg += std::string("\x3F\x80\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x00" "\x3F\x80\x00\x00", 16);
  eg += std::string(9, '\0');
  ASSERT_EQ(eg.size(), 6u + 29u);
  EXPECT_EQ(parts.pieces[0], eg);
  EXPECT_EQ(parts.pieces[1].substr(0, 19), kOpening);
}

TEST_F(FaxCoverPageTest, MissingAttachmentFailsTheJob) {
  open(u"FILE:", "faxmodels");
  ASSERT_FALSE(HasFatalFailure());
  const std::string job = coverJob(1);
  // The cover page stops before its data; the job is aborted, so nothing
  // of the document follows and the back end never ends the job.
  EXPECT_EQ(job.find("ARAK"), std::string::npos);
  EXPECT_EQ(job.find("HBP SHOW"), std::string::npos);
  EXPECT_EQ(count("HB_StartPage"), 1u);
  EXPECT_EQ(count("HB_ShowPage"), 0u);
  EXPECT_EQ(count("HB_EndJob"), 0u);
}

TEST_F(FaxCoverPageTest, CoverDataSentIsTheDataWritten) {
  open(u"FILE:", "faxmodels");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(set(380, 1));
  sendData_ = test_SendData({{0, u"0312345678", 1, u"Bob", u"Bcorp"}}, u"Hello", u"Line one\r\nLine two");
  const std::string job = coverJob(2);
  EXPECT_TRUE(ok_);
  CoverParts parts = local_FirstPage(job);
  ASSERT_EQ(parts.pieces.size(), 1u) << parts.begin;  // no attachment name

  // The same recipient written here: the page carries exactly those bytes.
  ASSERT_EQ(fax_LoadSendList(ctx(), sendData_.data(), static_cast<DWORD>(sendData_.size())), 0);
  FaxCoverRecord record{};
  FaxSenderSnapshot sender{};
  FaxSmallSnapshot small{};
  ASSERT_EQ(fax_GetRecipient(ctx(), 0, &record), 0);
  ASSERT_EQ(fax_ReadSenderSnapshot(ctx(), &sender), 0);
  ASSERT_EQ(fax_ReadSmallSnapshot(ctx(), &small), 0);
  std::vector<BYTE> buffer(8192);
  const int n = fax_WriteCoverData(ctx(), &record, &sender, &small, buffer.data(), 8192);
  ASSERT_GT(n, 19);
  EXPECT_EQ(parts.pieces[0], std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(n)));
  EXPECT_NE(parts.pieces[0].find("Line two"), std::string::npos);
  fax_FreeSendList(ctx());
}

TEST_F(FaxCoverPageTest, GlyphWithoutWidthAbortsTheJob) {
  open(u"FILE:", "faxmodels");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(set(380, 1));
  // Font 1 has no width for '~'.
  sendData_ = test_SendData({{0, u"0312345678", 1, u"Bob~", u""}}, u"Hello", u"");
  const std::string job = coverJob(2);
  EXPECT_EQ(job.find("ARAK"), std::string::npos);
  EXPECT_EQ(count("HB_ShowPage"), 0u);
  EXPECT_EQ(count("HB_EndJob"), 0u);
}

TEST_F(FaxCoverPageTest, EscapeNeedsTheSendDataTag) {
  open(u"FILE:", "faxmodels");
  ASSERT_FALSE(HasFatalFailure());
  startDoc();
  auto bad = test_SendData({{0, u"1", 1, u"Bob", u""}}, u"", u"", u"XFAX001");
  EXPECT_EQ(doc_FaxEscape(ctx(), static_cast<DWORD>(bad.size()), bad.data()), -1);
  EXPECT_EQ(ctx()->fax.sendList, nullptr);
  auto good = test_SendData({{0, u"1", 1, u"Bob", u""}}, u"", u"");
  EXPECT_EQ(doc_FaxEscape(ctx(), static_cast<DWORD>(good.size()), good.data()), 0);
  EXPECT_NE(ctx()->fax.sendList, nullptr);
}

}  // namespace
