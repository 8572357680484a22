// The job comment as the writer's data sink receives it: the time stamp,
// the names, the elapsed time and the text between double quotes, in
// pieces of at most 255 bytes.
#include <string>
#include <vector>

#include "docflow-inner-fixture.h"
#include "jh.h"
#include "pcw.h"

namespace {

// Global because the observer is a plain function with no context argument. Tests clear it again
// just before the call they examine, so that output from starting the document does not count.
std::vector<std::string> g_pieces;

// Each call adds one element, so the split into pieces stays visible. The explicit length is used
// because a piece need not end in a null.
void local_Observe(DWORD length, const void* data) {
  g_pieces.emplace_back(static_cast<const char*>(data), length);
}

class DocFlowCommentTest : public DocFlowInnerTest {
 protected:
  void SetUp() override {
    DocFlowInnerTest::SetUp();
    g_pieces.clear();
    pcw_SetDiscardObserverForTests(local_Observe);
  }
  void TearDown() override {
    // Removed before the base teardown, so whatever that sends is no longer recorded.
    pcw_SetDiscardObserverForTests(nullptr);
    DocFlowInnerTest::TearDown();
  }
  static void ticks(DWORD value) { plat_SetTickCount(&value); }
  static std::string joined() {
    std::string all;
    for (const std::string& piece : g_pieces) all += piece;
    return all;
  }
};

}  // namespace

TEST_F(DocFlowCommentTest, SixHundredBytesGoOutAs255And255And90) {
  // A port name of 46 characters and a document name of 260: the comment
  // is 2 + 21 + 262 + 48 + 7 + 260 = 600 bytes.
  const std::u16string port = u"NE01:" + std::u16string(41, u'q');
  open(port.c_str());
  if (HasFatalFailure()) return;
  const std::u16string name(260, u'd');
  startDoc(name.c_str());
  if (HasFatalFailure()) return;
  EXPECT_EQ(ctx()->pageState.jobCommentTime, 1000u);  // the opening comment's tick
  g_pieces.clear();
  ticks(1250);
  const std::u16string text(260, u't');
  // The mode is a set of bits: 4 adds the time stamp, document name and port name, 2 adds the
  // elapsed time. With the stored tick 1000 and the clock at 1250, the latter reads [250ms].
  EXPECT_EQ(jh_SendJobComment(ctx(), text.c_str(), 4 | 2), 0);
  std::vector<size_t> sizes;
  for (const std::string& piece : g_pieces) sizes.push_back(piece.size());
  EXPECT_EQ(sizes, (std::vector<size_t>{255, 255, 90}));
  const std::string expected = "\"[2024,01/02,03:04:05][" + std::string(260, 'd') + "][NE01:" + std::string(41, 'q') +
                               "][250ms]" + std::string(260, 't') + "\"";
  ASSERT_EQ(expected.size(), 600u);
  EXPECT_EQ(joined(), expected);
}

// Document name and text are each cut to 260 characters, from 300 and 400. The result is 2 + 21 +
// 262 + 7 + 260 = 552 bytes, more than one piece holds, so the joined bytes are compared.
TEST_F(DocFlowCommentTest, LongNamesAndTextAreCut) {
  open();
  if (HasFatalFailure()) return;
  const std::u16string name(300, u'd');
  startDoc(name.c_str());
  if (HasFatalFailure()) return;
  g_pieces.clear();
  const std::u16string text(400, u't');
  EXPECT_EQ(jh_SendJobComment(ctx(), text.c_str(), 4), 0);
  EXPECT_EQ(joined(), "\"[2024,01/02,03:04:05][" + std::string(260, 'd') + "][FILE:]" + std::string(260, 't') + "\"");
}

TEST_F(DocFlowCommentTest, ModeOneWithoutTextOnlyStoresTheTick) {
  open();
  if (HasFatalFailure()) return;
  startDoc();
  if (HasFatalFailure()) return;
  g_pieces.clear();
  ticks(4321);
  // Mode 1 stores the current tick, the starting point for a later elapsed time.
  EXPECT_EQ(jh_SendJobComment(ctx(), nullptr, 1), 0);
  EXPECT_TRUE(g_pieces.empty());
  EXPECT_EQ(ctx()->pageState.jobCommentTime, 4321u);
  // Without text nothing is sent in any mode.
  EXPECT_EQ(jh_SendJobComment(ctx(), nullptr, 4 | 2), 0);
  EXPECT_TRUE(g_pieces.empty());
}

TEST_F(DocFlowCommentTest, ModeFourWithAnEmptyTextGivesTheStampAndNames) {
  open();
  if (HasFatalFailure()) return;
  startDoc(u"Report");
  if (HasFatalFailure()) return;
  g_pieces.clear();
  EXPECT_EQ(jh_SendEmptyCommentIfAny(ctx()), 0);
  EXPECT_EQ(g_pieces, (std::vector<std::string>{"\"[2024,01/02,03:04:05][Report][FILE:]\""}));
  g_pieces.clear();
  // The clock has not moved since the document started, hence 0ms; without bit 4 there is no stamp
  // or name.
  EXPECT_EQ(jh_SendJobComment(ctx(), u"", 2), 0);
  EXPECT_EQ(g_pieces, (std::vector<std::string>{"\"[0ms]\""}));
}

TEST_F(DocFlowCommentTest, TheJobHeaderEndsWithTheEmptyComment) {
  open();
  if (HasFatalFailure()) return;
  startDoc(u"Report");
  if (HasFatalFailure()) return;
  EXPECT_TRUE(g_pieces.empty());  // the opening comment has no text
  // The header goes out with the first page, not when the document starts.
  ASSERT_TRUE(blankPage());
  EXPECT_EQ(g_pieces, (std::vector<std::string>{"\"[2024,01/02,03:04:05][Report][FILE:]\""}));
  ASSERT_TRUE(endDoc());
}

TEST_F(DocFlowCommentTest, NoCommentWithoutAWriter) {
  open();
  if (HasFatalFailure()) return;
  EXPECT_EQ(jh_SendJobComment(nullptr, u"x", 4), -1);
  // A refusal is -1, distinct from the 0 returned when there is merely nothing to send.
  EXPECT_EQ(jh_SendJobComment(ctx(), u"x", 4), -1);  // no document: no writer state
  EXPECT_EQ(jh_SendEmptyCommentIfAny(nullptr), -1);
  EXPECT_TRUE(g_pieces.empty());
}
