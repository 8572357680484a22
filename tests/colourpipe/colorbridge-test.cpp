// colorbridge loaded by file name over the colour-library stand-in: the
// calls each export makes into the library (read back from its log), the
// results it gives, the image-block store, and that nothing stays allocated.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "machine-fixture.h"
#include "platform/platform.h"
#include "qce_api.h"

namespace {

// CRC-32 (zip), as the stand-in logs pixel checksums.
std::string local_Crc(const std::vector<BYTE>& bytes) {
  // Starting from all ones lets leading zero bytes change the sum; the same mask is applied once
  // more at the end.
  uint32_t c = 0xFFFFFFFFu;
  for (BYTE b : bytes) {
    c ^= b;
    // Works from the low bit up: when a one is shifted out, the reversed CRC-32 polynomial is
    // mixed in. Eight rounds use up one byte.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  char text[16];
  // Eight lower-case digits with leading zeros, since the result is compared as text with the log.
  snprintf(text, sizeof text, "%08x", static_cast<unsigned>(c ^ 0xFFFFFFFFu));
  return text;
}

// A missing export comes back as null and is caught by the check at the end of SetUp. The step
// through void (*)() is the form that GCC accepts without a warning when a function pointer
// changes its type.
template <typename T>
T local_Bind(HMODULE module, const char* name) {
  return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Loads the bridge as a client would and binds its exports by name. Tests compare return values
// and the full log lines, arguments included, so an unexpected library call shows up as well. The
// count of live global blocks taken in SetUp must be reached again in TearDown, which obliges each
// test to free its contexts and image blocks.
class ColorbridgeTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // Counted before the bridge is loaded, so that memory it takes while loading and keeps after
    // unloading would show too.
    live_ = plat_GlobalLiveCount();
    bridge_ = LoadLibraryW(u"colorbridge.dll");
    ASSERT_NE(bridge_, nullptr);
    load = local_Bind<QCE_LOADQCE32>(bridge_, "QCE_LoadQCE32");
    freeContext = local_Bind<QCE_FREEQCE32>(bridge_, "QCE_FreeQCE32");
    begin = local_Bind<QCE_CREATEPARAM_BEGIN32>(bridge_, "QCE_CreateParam_Begin32");
    param = local_Bind<QCE_CREATEPARAM32>(bridge_, "QCE_CreateParam32");
    end = local_Bind<QCE_CREATEPARAM_END32>(bridge_, "QCE_CreateParam_End32");
    remove = local_Bind<QCE_DELETEPARAM32>(bridge_, "QCE_DeleteParam32");
    convert = local_Bind<QCE_COLORCONVERT32>(bridge_, "QCE_ColorConvert32");
    createBlock = local_Bind<QCE_CREATEIMGBLOCK32>(bridge_, "QCE_CreateImgBlock32");
    headBlock = local_Bind<QCE_GETHEADIMGBLOCK32>(bridge_, "QCE_GetHeadImgBlock32");
    nextBlock = local_Bind<QCE_GETNEXTIMGBLOCK32>(bridge_, "QCE_GetNextImgBlock32");
    store = local_Bind<QCE_STOREDATA32>(bridge_, "QCE_StoreData32");
    stored = local_Bind<QCE_GETSTOREDDATA32>(bridge_, "QCE_GetStoredData32");
    clear = local_Bind<QCE_CLEARSTOREDDATA32>(bridge_, "QCE_ClearStoredData32");
    // The tests call these pointers without checking them, so one missing export has to stop the
    // test here.
    ASSERT_TRUE(load && freeContext && begin && param && end && remove && convert && createBlock && headBlock &&
                nextBlock && store && stored && clear);
  }

  // The bridge is unloaded before the count, which gives it the chance to free what it holds
  // itself. The null check covers a SetUp that failed at the load.
  void TearDown() override {
    if (bridge_) FreeLibrary(bridge_);
    EXPECT_EQ(plat_GlobalLiveCount(), live_);
    MachineTest::TearDown();
  }

  std::vector<std::string> log() const {
    std::vector<std::string> lines;
    std::istringstream in(test_ReadHostFile(rootPath("log/cil.log")));
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
  }

  // The file is written before the library is loaded, so that its answers apply from the first
  // call.
  void script(const std::string& text) { ASSERT_TRUE(test_WriteHostFile(rootPath("log/cil.ctl"), text)); }

  HMODULE bridge_ = nullptr;
  DWORD live_ = 0;
  QCE_LOADQCE32 load = nullptr;
  QCE_FREEQCE32 freeContext = nullptr;
  QCE_CREATEPARAM_BEGIN32 begin = nullptr;
  QCE_CREATEPARAM32 param = nullptr;
  QCE_CREATEPARAM_END32 end = nullptr;
  QCE_DELETEPARAM32 remove = nullptr;
  QCE_COLORCONVERT32 convert = nullptr;
  QCE_CREATEIMGBLOCK32 createBlock = nullptr;
  QCE_GETHEADIMGBLOCK32 headBlock = nullptr;
  QCE_GETNEXTIMGBLOCK32 nextBlock = nullptr;
  QCE_STOREDATA32 store = nullptr;
  QCE_GETSTOREDDATA32 stored = nullptr;
  QCE_CLEARSTOREDDATA32 clear = nullptr;
};

// Three pixels "123456789": the CRC-32 check value.
const std::vector<BYTE> kPixels = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

// One mode with the calls it must lead to. The family is spliced into the expected entry names.
struct ModeRow {
  WORD mode;
  const char* family;    // "YC" or "CB"
  int libraryMode;       // argument of cil_SetQCEMode, -1 when not called
};

// Modes 3 to 6 run the YC family with library mode 0 to 3, the bridge's mode less 3. Modes 1 and 2
// make no selection call. 0x0302 has the low byte 2 and so behaves as mode 2.
constexpr std::array<ModeRow, 7> kModes = {{
    {1, "YC", -1}, {2, "CB", -1}, {3, "YC", 0}, {4, "YC", 1}, {5, "YC", 2}, {6, "YC", 3},
    {0x0302, "CB", -1},  // only the low byte counts
}};

TEST_F(ColorbridgeTest, EachModeRunsItsFamilyThroughTheLibrary) {
  // Checks the helper against the published check value first, because the expected log lines
  // below contain this sum as a literal.
  ASSERT_EQ(local_Crc(kPixels), "cbf43926");
  for (const ModeRow& row : kModes) {
    SCOPED_TRACE(row.mode);
    // The log grows across loads. Removing it lets every pass compare the complete log, and the
    // freshly loaded library counts its handles from 1 again.
    std::remove(rootPath("log/cil.log").c_str());
    QceContext* context = load(u"orimcolor.dll");
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(begin(context, row.mode), 0);
    EXPECT_EQ(param(context, kPixels.data(), 3, 1), 0);
    EXPECT_EQ(end(context), 0);
    std::vector<BYTE> target(kPixels.size());
    EXPECT_EQ(convert(context, kPixels.data(), target.data(), 3, 1), 0);
    EXPECT_EQ(remove(context), 0);
    EXPECT_EQ(freeContext(context), 0);

    // A std::string, so that the literals around it can be joined with +.
    const std::string f = row.family;
    std::vector<std::string> expected = {
        "cil_Create_Handle -> 1",
        "cil_Create_QCE_" + f + "_Param_Init handle=1 -> 0",
        "cil_Create_QCE_" + f + "_Param handle=1 width=3 height=1 crc=cbf43926 -> 0",
    };
    // The selection belongs to the end call: its line stands after the analysis and before Finish.
    if (row.libraryMode >= 0)
      expected.push_back("cil_SetQCEMode handle=1 mode=" + std::to_string(row.libraryMode) + " -> 0");
    expected.push_back("cil_Create_QCE_" + f + "_Param_Finish handle=1 -> 0");
    // The sum is that of the source pixels, so it equals the one logged for the analysis although
    // the target now holds other bytes.
    expected.push_back("cil_QCE_" + f + "_Correct handle=1 width=3 height=1 crc=cbf43926 -> 0");
    expected.push_back("cil_Delete_Handle handle=1 -> 0");
    EXPECT_EQ(log(), expected);
    // The correction inverts: '1' is 49 and becomes 206.
    for (size_t i = 0; i < kPixels.size(); ++i) EXPECT_EQ(target[i], 255 - kPixels[i]);
  }
}

TEST_F(ColorbridgeTest, ModeOutsideOneToSixKeepsTheHandleAndRefusesTheSet) {
  QceContext* context = load(u"orimcolor.dll");
  ASSERT_NE(context, nullptr);
  std::vector<BYTE> target(kPixels.size());
  // 0x0100 is refused like 0, because its low byte is 0.
  for (WORD mode : {WORD{7}, WORD{0}, WORD{0x0100}}) {
    SCOPED_TRACE(mode);
    // The handle is created before the mode is looked at and stays open after the refusal. That is
    // why the calls below answer -3 and not the -1 of a context without a set.
    EXPECT_EQ(begin(context, mode), -3);
    EXPECT_EQ(param(context, kPixels.data(), 3, 1), -3);
    EXPECT_EQ(end(context), -3);
    EXPECT_EQ(convert(context, kPixels.data(), target.data(), 3, 1), -3);
  }
  // Deletes the third handle, the one that no later Begin would have replaced.
  EXPECT_EQ(remove(context), 0);
  EXPECT_EQ(freeContext(context), 0);
  // Each Begin deletes the handle the previous one left.
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "cil_Create_Handle -> 1",
                       "cil_Delete_Handle handle=1 -> 0",
                       "cil_Create_Handle -> 2",
                       "cil_Delete_Handle handle=2 -> 0",
                       "cil_Create_Handle -> 3",
                       "cil_Delete_Handle handle=3 -> 0",
                   }));
  // The refused conversions wrote nothing to the target.
  EXPECT_EQ(target, std::vector<BYTE>(kPixels.size(), 0));
}

TEST_F(ColorbridgeTest, CallsWithoutAParameterSetFailWithoutCallingTheLibrary) {
  QceContext* context = load(u"orimcolor.dll");
  ASSERT_NE(context, nullptr);
  std::vector<BYTE> target(kPixels.size());
  EXPECT_EQ(param(context, kPixels.data(), 3, 1), -1);
  EXPECT_EQ(end(context), -1);
  EXPECT_EQ(convert(context, kPixels.data(), target.data(), 3, 1), -1);
  // After a deleted set, too.
  EXPECT_EQ(begin(context, 1), 0);
  // Deleting the set takes the context back to its state before Begin, so the same three calls
  // fail with -1 again.
  EXPECT_EQ(remove(context), 0);
  EXPECT_EQ(param(context, kPixels.data(), 3, 1), -1);
  EXPECT_EQ(end(context), -1);
  EXPECT_EQ(convert(context, kPixels.data(), target.data(), 3, 1), -1);
  // Missing pixels with a set.
  EXPECT_EQ(begin(context, 1), 0);
  // Null pixels are turned away before the library is reached: the log below has no analysis or
  // correction line.
  EXPECT_EQ(param(context, nullptr, 3, 1), -1);
  EXPECT_EQ(convert(context, nullptr, target.data(), 3, 1), -1);
  EXPECT_EQ(convert(context, kPixels.data(), nullptr, 3, 1), -1);
  EXPECT_EQ(remove(context), 0);
  EXPECT_EQ(freeContext(context), 0);
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "cil_Create_Handle -> 1",
                       "cil_Create_QCE_YC_Param_Init handle=1 -> 0",
                       "cil_Delete_Handle handle=1 -> 0",
                       "cil_Create_Handle -> 2",
                       "cil_Create_QCE_YC_Param_Init handle=2 -> 0",
                       "cil_Delete_Handle handle=2 -> 0",
                   }));
}

TEST_F(ColorbridgeTest, NullContextAnswersMinusOneAndFreeAnswersZero) {
  std::vector<BYTE> target(kPixels.size());
  EXPECT_EQ(begin(nullptr, 1), -1);
  EXPECT_EQ(param(nullptr, kPixels.data(), 3, 1), -1);
  EXPECT_EQ(end(nullptr), -1);
  EXPECT_EQ(remove(nullptr), -1);
  EXPECT_EQ(convert(nullptr, kPixels.data(), target.data(), 3, 1), -1);
  // Freeing is the exception: a null context is accepted there and answers 0, as there is nothing
  // to do. The calls that return a block answer null.
  EXPECT_EQ(freeContext(nullptr), 0);
  EXPECT_EQ(clear(nullptr), -1);
  EXPECT_EQ(createBlock(nullptr, 1, 1), nullptr);
  EXPECT_EQ(headBlock(nullptr), nullptr);
  EXPECT_EQ(nextBlock(nullptr), nullptr);
  EXPECT_TRUE(log().empty());
}

// The first set is deleted before the second handle is created, and nothing of mode 3 remains: the
// second runs as CB without a mode selection.
TEST_F(ColorbridgeTest, SecondBeginDeletesTheFirstSetAndTakesTheNewMode) {
  QceContext* context = load(u"orimcolor.dll");
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(begin(context, 3), 0);
  EXPECT_EQ(begin(context, 2), 0);
  // Finish is passed on even though no image was analysed.
  EXPECT_EQ(end(context), 0);
  EXPECT_EQ(remove(context), 0);
  EXPECT_EQ(freeContext(context), 0);
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "cil_Create_Handle -> 1",
                       "cil_Create_QCE_YC_Param_Init handle=1 -> 0",
                       "cil_Delete_Handle handle=1 -> 0",
                       "cil_Create_Handle -> 2",
                       "cil_Create_QCE_CB_Param_Init handle=2 -> 0",
                       "cil_Create_QCE_CB_Param_Finish handle=2 -> 0",
                       "cil_Delete_Handle handle=2 -> 0",
                   }));
}

// One scripted answer and the results it must lead to. A script line gives the entry, the call
// number or * for all calls, and the answer. In the Init row Begin passes the 7 on but keeps the
// set, so the later calls still succeed. The results are SHORT: 70000 does not fit and arrives as
// 70000 - 65536 = 4464.
struct ScriptRow {
  const char* script;
  WORD mode;
  SHORT beginResult;
  SHORT paramResult;
  SHORT endResult;
  bool finishCalled;
};

// The library's answers pass through; a mode selection that fails ends the
// parameter phase at once.
constexpr std::array<ScriptRow, 6> kScripted = {{
    {"cil_Create_QCE_YC_Param_Init * 7\n", 1, 7, 0, 0, true},
    {"cil_Create_QCE_CB_Param * -2\n", 2, 0, -2, 0, true},
    {"cil_Create_QCE_YC_Param_Finish * 1\n", 4, 0, 0, 1, true},
    {"cil_SetQCEMode * 5\n", 3, 0, 0, 5, false},
    {"cil_SetQCEMode * 70000\n", 6, 0, 0, 70000 - 65536, false},
    {"cil_Create_QCE_CB_Param_Finish 1 9\n", 2, 0, 0, 9, true},
}};

TEST_F(ColorbridgeTest, LibraryResultsPassThrough) {
  for (const ScriptRow& row : kScripted) {
    SCOPED_TRACE(row.script);
    std::remove(rootPath("log/cil.log").c_str());
    // Written before the load, and replaced in each pass, so one row's answer does not reach the
    // next.
    script(row.script);
    QceContext* context = load(u"orimcolor.dll");
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(begin(context, row.mode), row.beginResult);
    EXPECT_EQ(param(context, kPixels.data(), 3, 1), row.paramResult);
    EXPECT_EQ(end(context), row.endResult);
    EXPECT_EQ(remove(context), 0);
    EXPECT_EQ(freeContext(context), 0);
    bool finished = false;
    // Matches the Finish entry of either family. It must be absent when the mode selection failed,
    // since the end call stops there.
    for (const std::string& line : log()) finished = finished || line.find("_Param_Finish") != std::string::npos;
    EXPECT_EQ(finished, row.finishCalled);
  }
}

// A handle of 0 means that none was created, so Begin answers -1 and no delete is logged for it.
// The context stays usable: the second Begin gets handle 1 and works as usual.
TEST_F(ColorbridgeTest, HandleZeroRefusesTheBegin) {
  script("cil_Create_Handle 1 0\n");
  QceContext* context = load(u"orimcolor.dll");
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(begin(context, 1), -1);
  EXPECT_EQ(param(context, kPixels.data(), 3, 1), -1);
  EXPECT_EQ(begin(context, 1), 0);
  EXPECT_EQ(remove(context), 0);
  EXPECT_EQ(freeContext(context), 0);
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "cil_Create_Handle -> 0",
                       "cil_Create_Handle -> 1",
                       "cil_Create_QCE_YC_Param_Init handle=1 -> 0",
                       "cil_Delete_Handle handle=1 -> 0",
                   }));
}

TEST_F(ColorbridgeTest, LibraryWithoutModeSelectionAndCbCorrectionFailsOnlyThoseCalls) {
  QceContext* context = load(u"orimcolor-partial.dll");
  // The load succeeds although two entries are missing; the gap shows when a call needs one of
  // them.
  ASSERT_NE(context, nullptr);
  std::vector<BYTE> target(kPixels.size());
  EXPECT_EQ(begin(context, 3), 0);
  // Mode 3 needs the selection entry, so the end call fails before Finish and the log goes
  // straight from Init to the delete.
  EXPECT_EQ(end(context), -1);
  EXPECT_EQ(begin(context, 2), 0);
  EXPECT_EQ(end(context), 0);
  // Finish went through for this set, but the CB correction is missing: -1, with no line in the
  // log.
  EXPECT_EQ(convert(context, kPixels.data(), target.data(), 3, 1), -1);
  EXPECT_EQ(begin(context, 1), 0);
  EXPECT_EQ(end(context), 0);
  // The same context works again with mode 1, which needs neither missing entry.
  EXPECT_EQ(convert(context, kPixels.data(), target.data(), 3, 1), 0);
  EXPECT_EQ(target[0], 255 - '1');
  EXPECT_EQ(remove(context), 0);
  EXPECT_EQ(freeContext(context), 0);
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "cil_Create_Handle -> 1",
                       "cil_Create_QCE_YC_Param_Init handle=1 -> 0",
                       "cil_Delete_Handle handle=1 -> 0",
                       "cil_Create_Handle -> 2",
                       "cil_Create_QCE_CB_Param_Init handle=2 -> 0",
                       "cil_Create_QCE_CB_Param_Finish handle=2 -> 0",
                       "cil_Delete_Handle handle=2 -> 0",
                       "cil_Create_Handle -> 3",
                       "cil_Create_QCE_YC_Param_Init handle=3 -> 0",
                       "cil_Create_QCE_YC_Param_Finish handle=3 -> 0",
                       "cil_QCE_YC_Correct handle=3 width=3 height=1 crc=cbf43926 -> 0",
                       "cil_Delete_Handle handle=3 -> 0",
                   }));
}

TEST_F(ColorbridgeTest, LoadOfAMissingLibraryGivesNullAndKeepsNothing) {
  EXPECT_EQ(load(u"no-such-colour.dll"), nullptr);
  EXPECT_EQ(load(nullptr), nullptr);
  // Checked while the bridge is still loaded: a failed load must have given back its own memory,
  // not left it for the unload.
  EXPECT_EQ(plat_GlobalLiveCount(), live_);
}

TEST_F(ColorbridgeTest, TheExportsAreAlsoFoundByOrdinal) {
  // MAKEINTRESOURCEA passes the number in place of a name. The ordinals are a second way to bind,
  // so renumbering the exports breaks such callers even if the names stay.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(bridge_, MAKEINTRESOURCEA(1))), reinterpret_cast<void*>(load));
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(bridge_, MAKEINTRESOURCEA(7))), reinterpret_cast<void*>(convert));
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(bridge_, MAKEINTRESOURCEA(20))),
            reinterpret_cast<void*>(createBlock));
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(bridge_, MAKEINTRESOURCEA(25))), reinterpret_cast<void*>(clear));
}

// ------------------------------------------------------------- image blocks

class ColorbridgeBlockTest : public ColorbridgeTest {
 protected:
  void SetUp() override {
    ColorbridgeTest::SetUp();
    context_ = load(u"orimcolor.dll");
    ASSERT_NE(context_, nullptr);
  }
  // Blocks are cleared before their context is freed, and both go before the base unloads the
  // bridge and counts. A test may already have cleared them, so clearing an empty store must
  // answer 0.
  void TearDown() override {
    EXPECT_EQ(clear(context_), 0);
    EXPECT_EQ(freeContext(context_), 0);
    ColorbridgeTest::TearDown();
  }
  QceContext* context_ = nullptr;
};

TEST_F(ColorbridgeBlockTest, BlocksComeBackInCreationOrder) {
  QceImgBlock* first = createBlock(context_, 2, 2);
  QceImgBlock* second = createBlock(context_, 1, 1);
  // A block with no pixels is still a block and takes its place in the chain.
  QceImgBlock* third = createBlock(context_, 0, 5);
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(headBlock(context_), first);
  EXPECT_EQ(nextBlock(first), second);
  EXPECT_EQ(nextBlock(second), third);
  EXPECT_EQ(nextBlock(third), nullptr);
  EXPECT_EQ(clear(context_), 0);
  EXPECT_EQ(headBlock(context_), nullptr);
  EXPECT_EQ(plat_GlobalLiveCount(), live_ + 1);  // only the context remains
}

TEST_F(ColorbridgeBlockTest, PixelDataReadsBackInPiecesByPosition) {
  QceImgBlock* block = createBlock(context_, 2, 2);
  ASSERT_NE(block, nullptr);
  const std::vector<BYTE> data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // A 2 × 2 block has room for 12 bytes of pixel data, three a pixel. Stores of kind 3 append: 7
  // bytes, then the 5 that fill it.
  EXPECT_EQ(store(block, 3, data.data(), 7), 0);
  EXPECT_EQ(store(block, 3, data.data() + 7, 5), 0);

  std::array<BYTE, 5> piece{};
  DWORD got = 99;
  // The answer is the position to read from next, and 0 once the end is reached. Reading 5 bytes
  // from 0 gives 5, then 5 from 5 gives 10.
  EXPECT_EQ(stored(block, 3, piece.data(), 5, &got, 0), 5);
  EXPECT_EQ(got, 5u);
  EXPECT_EQ(piece, (std::array<BYTE, 5>{1, 2, 3, 4, 5}));
  EXPECT_EQ(stored(block, 3, piece.data(), 5, &got, 5), 10);
  EXPECT_EQ(piece, (std::array<BYTE, 5>{6, 7, 8, 9, 10}));
  piece.fill(0);
  // Two bytes are left at position 10. got tells how many arrived, and the rest of the piece is
  // not touched.
  EXPECT_EQ(stored(block, 3, piece.data(), 5, &got, 10), 0);
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(piece, (std::array<BYTE, 5>{11, 12, 0, 0, 0}));
  // A piece that ends exactly at the end closes the reading too.
  EXPECT_EQ(stored(block, 3, piece.data(), 4, &got, 8), 0);
  EXPECT_EQ(got, 4u);
  // So does a first read of the whole buffer.
  std::array<BYTE, 20> all{};
  EXPECT_EQ(stored(block, 3, all.data(), 20, &got, 0), 0);
  EXPECT_EQ(got, 12u);
  EXPECT_EQ(all[11], 12);
}

TEST_F(ColorbridgeBlockTest, ReadPositionOutsideTheBufferIsRefused) {
  QceImgBlock* block = createBlock(context_, 2, 2);
  ASSERT_NE(block, nullptr);
  std::array<BYTE, 4> piece{};
  // 12 is the size of the block, so it is the first position outside it and is refused, not
  // answered with an empty read. 0x7FFFFFFF plus the length of 4 would overflow a signed 32-bit
  // sum, so the position has to be checked by itself.
  for (LONG position : {LONG{12}, LONG{13}, LONG{-1}, LONG{0x7FFFFFFF}}) {
    DWORD got = 99;
    EXPECT_EQ(stored(block, 3, piece.data(), 4, &got, position), -1) << position;
    // A refused read leaves the count as it was, so the caller must look at the result first.
    EXPECT_EQ(got, 99u);
  }
}

TEST_F(ColorbridgeBlockTest, PixelDataMustFitTheRoomLeft) {
  QceImgBlock* block = createBlock(context_, 2, 2);
  ASSERT_NE(block, nullptr);
  const std::vector<BYTE> data(13, 0x5A);
  // A store that does not fit is refused whole and uses no room: after 13 fails, 10 still go in, 3
  // are too many for the 2 left, and 2 fill the block.
  EXPECT_EQ(store(block, 3, data.data(), 13), -1);
  EXPECT_EQ(store(block, 3, data.data(), 10), 0);
  EXPECT_EQ(store(block, 3, data.data(), 3), -1);
  EXPECT_EQ(store(block, 3, data.data(), 2), 0);
  EXPECT_EQ(store(block, 3, data.data(), 1), -1);
  // Storing nothing succeeds even in a full block.
  EXPECT_EQ(store(block, 3, data.data(), 0), 0);
  std::array<BYTE, 12> all{};
  DWORD got = 0;
  EXPECT_EQ(stored(block, 3, all.data(), 12, &got, 0), 0);
  EXPECT_EQ(all, (std::array<BYTE, 12>{0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A}));
}

TEST_F(ColorbridgeBlockTest, DataOneAndTwoAreKeptOnce) {
  QceImgBlock* block = createBlock(context_, 1, 1);
  ASSERT_NE(block, nullptr);
  const char first[] = "first";
  const char second[] = "second";
  std::array<char, 16> buffer{};
  DWORD got = 0;
  // Reading a kind that was not stored yet is an error, not an empty result.
  EXPECT_EQ(stored(block, 1, buffer.data(), 16, &got, 0), -1);
  EXPECT_EQ(store(block, 1, first, 5), 0);
  // A second store of kind 1 is refused and the first value stays, as the read below shows. Kind 2
  // has a place of its own.
  EXPECT_EQ(store(block, 1, second, 6), -1);
  EXPECT_EQ(store(block, 2, second, 6), 0);
  EXPECT_EQ(stored(block, 1, buffer.data(), 16, &got, 0), 0);
  // Five bytes were stored without the closing zero, so the length must come from got.
  EXPECT_EQ(std::string(buffer.data(), got), "first");
  // A short buffer gets the start of the data and the answer is 0, not a position to go on from as
  // with pixel data.
  EXPECT_EQ(stored(block, 2, buffer.data(), 3, &got, 0), 0);
  EXPECT_EQ(std::string(buffer.data(), got), "sec");
}

TEST_F(ColorbridgeBlockTest, BadArgumentsAnswerMinusOne) {
  QceImgBlock* block = createBlock(context_, 1, 1);
  // Creating a 0 × 0 block succeeds, but both storing and reading pixel data in it fail.
  QceImgBlock* empty = createBlock(context_, 0, 0);
  ASSERT_TRUE(block && empty);
  const BYTE data[3] = {1, 2, 3};
  BYTE buffer[3] = {};
  DWORD got = 0;
  EXPECT_EQ(store(nullptr, 1, data, 3), -1);
  EXPECT_EQ(store(block, 1, nullptr, 3), -1);
  // 4 and 0 lie just outside the kinds 1 to 3.
  EXPECT_EQ(store(block, 4, data, 3), -1);
  EXPECT_EQ(store(block, 0, data, 3), -1);
  EXPECT_EQ(store(empty, 3, data, 3), -1);
  EXPECT_EQ(stored(nullptr, 3, buffer, 3, &got, 0), -1);
  EXPECT_EQ(stored(block, 3, nullptr, 3, &got, 0), -1);
  EXPECT_EQ(stored(block, 3, buffer, 3, nullptr, 0), -1);
  EXPECT_EQ(stored(block, 4, buffer, 3, &got, 0), -1);
  EXPECT_EQ(stored(empty, 3, buffer, 3, &got, 0), -1);
}

}  // namespace
