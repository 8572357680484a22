// The colour context's colorbridge binding by the sample model's driver
// data, and the enhancement of queued images through it: the calls the
// colour library sees (its log), the pixels it leaves and the results.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/defaults.h"
#include "driver-fixture.h"
#include "gcol.h"
#include "hba.h"
#include "imq.h"

namespace {

// Drives the colour context against the bridge and a logging colour library, from binding through
// queued enhancement to the finished pixels. The tests install the files they need, bind the
// context, set a mode and the deferring step, queue images and run the enhancement; the library's
// log and the queue's pixels then show what happened. The library takes scripted answers from a
// control file, so failures can be forced at a chosen call. The derived fixture goes in one layer
// higher: it builds the context from devmode and printer data, and looks at option flags, message
// boxes, converted colours and the deferring of image bands.
class ColourBindTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    installDriverFiles({"models"});
    startDriverModule(0);
    // A fatal assertion inside a helper returns from that helper alone, so the failure has to be
    // looked for here before the printer is opened.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(openPrinter(u"Orim Colour", "ORIMC5.DDD"));
    queue_ = imq_CreateList();
    ASSERT_NE(queue_, nullptr);
  }
  // The bridge goes first, then the queue, then the printer. Tests that bound nothing, or released
  // the context themselves, come through here too, so the release must accept an empty context.
  void TearDown() override {
    gcol_ReleaseColourBridge(&context_);
    imq_FreeList(queue_);
    closePrinter();
    DriverTest::TearDown();
  }

  // The chosen library is installed under the name orimcolor.dll whatever its own name is, so a
  // partial library takes the place of the full one without the driver data changing.
  void installBridge(const char* library = "orimcolor.dll") {
    installDriverFile("colorbridge.dll", "colorbridge.dll");
    installDriverFile(library, "orimcolor.dll");
  }

  // Queues an image of width × height pixels whose bytes count up from start.
  void queueImage(WORD width, WORD height, BYTE start) {
    ImageDescriptor descriptor{};
    descriptor.width = width;
    descriptor.height = height;
    descriptor.pixelFormat = 4;
    // Three bytes a pixel with no row padding: a 1 × 2 image takes 6 bytes. The cast comes before
    // the product so that it is worked out in 32 unsigned bits rather than in int.
    descriptor.imageBytes = static_cast<DWORD>(width) * height * 3;
    HGLOBAL pixels = GlobalAlloc(GMEM_MOVEABLE, descriptor.imageBytes);
    auto* bytes = static_cast<BYTE*>(GlobalLock(pixels));
    // The cast wraps the count at 256, so a large image repeats its byte pattern.
    for (DWORD i = 0; i < descriptor.imageBytes; ++i) bytes[i] = static_cast<BYTE>(start + i);
    // The lock is dropped before the handle goes to the queue; from then on the pixels are reached
    // through the queue's own lock, as pixelsOf does.
    GlobalUnlock(pixels);
    SavedClip clip{};
    ASSERT_EQ(imq_AddImage(queue_, &descriptor, &clip, nullptr, pixels), 0);
  }

  // Walks index steps from the head, so 0 is the image queued first, and returns a copy of its
  // bytes. The index must name a queued image, since the node is used after the walk without a
  // check.
  std::vector<BYTE> pixelsOf(int index) {
    ImageQueueNode* node = nullptr;
    imq_GetEnd(queue_, IMQ_HEAD, &node);
    for (int i = 0; i < index && node; ++i) imq_GetNext(node, &node);
    const BYTE* bytes = imq_LockPixels(node);
    return std::vector<BYTE>(bytes, bytes + imq_GetPixelSize(node));
  }

  // The entry names of the colour library's log, in order.
  std::vector<std::string> calls() const {
    std::vector<std::string> names;
    std::istringstream in(test_ReadHostFile(rootPath("log/cil.log")));
    // A log line such as "cil_SetQCEMode handle=1 mode=2 -> 0" is cut at its first space, which
    // leaves the entry name. The log is read from its start on each call, so the list covers the
    // whole test so far.
    std::string line;
    while (std::getline(in, line)) names.push_back(line.substr(0, line.find(' ')));
    return names;
  }

  // A line of the control file holds an entry name, the number of the call or * for all of them,
  // and the answer to give. "cil_Create_QCE_YC_Param 2 -1" lets the first analysis succeed and
  // makes the second answer -1.
  void script(const std::string& text) { ASSERT_TRUE(test_WriteHostFile(rootPath("log/cil.ctl"), text)); }

  void bindAndDefer(BYTE mode) {
    ASSERT_EQ(gcol_BindColourBridge(&context_, printer_), 0);
    // Binding also answers 0 when there is no bridge to bind, so its result alone does not prove
    // that a library context exists.
    ASSERT_NE(context_.qce, nullptr);
    // Mode and step are set by hand because these tests skip gcol_CreateContext and
    // gcol_PrepareImage, which set them in the later tests.
    context_.enhancementMode = mode;
    context_.imageSteps = GCOL_IMAGE_DEFERRING;
  }

  // Starts zeroed, which is the unbound state that both binding and releasing rely on.
  ColourContext context_{};
  ImageQueue* queue_ = nullptr;
};

// Both images are analysed into one parameter set before either is converted, so the two Param
// calls must come ahead of Finish and the two Correct calls behind it.
TEST_F(ColourBindTest, TwoQueuedImagesAreAnalysedTogetherThenConverted) {
  installBridge();
  bindAndDefer(1);
  queueImage(2, 1, 10);
  queueImage(1, 2, 100);
  // The last argument, 1, marks the final flush, which ends with the handle being deleted.
  EXPECT_EQ(gcol_RunQueuedEnhancement(&context_, queue_, 1), 0);
  EXPECT_EQ(calls(), (std::vector<std::string>{"cil_Create_Handle", "cil_Create_QCE_YC_Param_Init",
                                               "cil_Create_QCE_YC_Param", "cil_Create_QCE_YC_Param",
                                               "cil_Create_QCE_YC_Param_Finish", "cil_QCE_YC_Correct",
                                               "cil_QCE_YC_Correct", "cil_Delete_Handle"}));
  // The library's correction turns a byte b into 255 - b: the first image held 10 to 15 and now
  // holds 245 down to 240.
  EXPECT_EQ(pixelsOf(0), (std::vector<BYTE>{245, 244, 243, 242, 241, 240}));
  EXPECT_EQ(pixelsOf(1), (std::vector<BYTE>{155, 154, 153, 152, 151, 150}));
  // The final flush keeps the defer bit; the parameter set is gone.
  EXPECT_EQ(gcol_GetImageDisposition(&context_), 4);
}

// Mode 5 runs the YC family and selects library mode 2. The selection falls between the analysis
// and Finish. With 0 as the last argument the handle stays open, and TearDown's release has to
// delete it.
TEST_F(ColourBindTest, ModesThreeToSixSelectTheLibraryModeAndOnlyTheFinalFlushDeletes) {
  installBridge();
  bindAndDefer(5);
  queueImage(1, 1, 0);
  EXPECT_EQ(gcol_RunQueuedEnhancement(&context_, queue_, 0), 0);
  EXPECT_EQ(calls(), (std::vector<std::string>{"cil_Create_Handle", "cil_Create_QCE_YC_Param_Init",
                                               "cil_Create_QCE_YC_Param", "cil_SetQCEMode",
                                               "cil_Create_QCE_YC_Param_Finish", "cil_QCE_YC_Correct"}));
  // calls() drops the arguments, so the selected mode is looked up in the raw log.
  EXPECT_NE(test_ReadHostFile(rootPath("log/cil.log")).find("cil_SetQCEMode handle=1 mode=2 -> 0"),
            std::string::npos);
  // A flush from within a transfer ends the deferring.
  EXPECT_EQ(gcol_GetImageDisposition(&context_), 3);
}

// A 1 from Finish is a success that asks for no correction, unlike the 2 in the failure test
// below: the run answers 0, no Correct call is logged and the bytes stay 7, 8, 9.
TEST_F(ColourBindTest, AFinishAnsweringOneNeedsNoConversion) {
  installBridge();
  script("cil_Create_QCE_CB_Param_Finish * 1\n");
  bindAndDefer(2);
  queueImage(1, 1, 7);
  EXPECT_EQ(gcol_RunQueuedEnhancement(&context_, queue_, 1), 0);
  EXPECT_EQ(calls(), (std::vector<std::string>{"cil_Create_Handle", "cil_Create_QCE_CB_Param_Init",
                                               "cil_Create_QCE_CB_Param", "cil_Create_QCE_CB_Param_Finish",
                                               "cil_Delete_Handle"}));
  EXPECT_EQ(pixelsOf(0), (std::vector<BYTE>{7, 8, 9}));
}

TEST_F(ColourBindTest, LibraryFailuresGiveEnhancementFailure) {
  installBridge();
  // The entries fail at different stages: creating the handle, init, analysis, finish and
  // correction. For the handle it is 0 that means failure, while the other entries fail with a
  // value that is not 0.
  for (const char* failing : {"cil_Create_QCE_YC_Param_Init * 3", "cil_Create_QCE_YC_Param 2 -1",
                              "cil_QCE_YC_Correct * 4", "cil_Create_QCE_YC_Param_Finish * 2",
                              "cil_Create_Handle * 0"}) {
    SCOPED_TRACE(failing);
    script(std::string(failing) + "\n");
    // Releasing the context and clearing the queue keep the previous pass's parameter set and
    // images out of this one; the new script is already in place when the bridge is bound again.
    gcol_ReleaseColourBridge(&context_);
    imq_Clear(queue_);
    bindAndDefer(1);
    queueImage(1, 1, 0);
    // The second image is needed by the row that fails on the second analysis call.
    queueImage(1, 1, 0);
    EXPECT_EQ(gcol_RunQueuedEnhancement(&context_, queue_, 1), GCOL_ENHANCE_FAILED);
  }
}

// Mode 3 fails for want of the mode selection and mode 2 for want of the CB correction, while mode
// 1 needs neither entry. Binding must therefore not insist on a complete library.
TEST_F(ColourBindTest, LibraryWithoutTwoEntriesStillBindsButModesThreeToSixFail) {
  installBridge("orimcolor-partial.dll");
  bindAndDefer(3);
  queueImage(1, 1, 0);
  EXPECT_EQ(gcol_RunQueuedEnhancement(&context_, queue_, 1), GCOL_ENHANCE_FAILED);
  context_.enhancementMode = 2;
  EXPECT_EQ(gcol_RunQueuedEnhancement(&context_, queue_, 1), GCOL_ENHANCE_FAILED);
  context_.enhancementMode = 1;
  EXPECT_EQ(gcol_RunQueuedEnhancement(&context_, queue_, 1), 0);
  // The same image went through three runs. Its bytes 0, 1, 2 are inverted exactly once, so the
  // two failed runs left the pixels alone.
  EXPECT_EQ(pixelsOf(0), (std::vector<BYTE>{255, 254, 253}));
}

// Covers two degrees of absence: no bridge file, then a bridge whose library cannot be loaded.
// Both bind with 0 and a null qce; in the second case the bridge module stays loaded until the
// release.
TEST_F(ColourBindTest, MissingBridgeLeavesEnhancementOff) {
  ASSERT_EQ(gcol_BindColourBridge(&context_, printer_), 0);
  EXPECT_EQ(context_.qce, nullptr);
  EXPECT_EQ(context_.bridge.module, nullptr);
  // A bridge without its colour library.
  installDriverFile("colorbridge.dll", "colorbridge.dll");
  ASSERT_EQ(gcol_BindColourBridge(&context_, printer_), 0);
  EXPECT_EQ(context_.qce, nullptr);
  EXPECT_NE(context_.bridge.module, nullptr);
  // The mode is switched on by hand, which leaves the null qce as the thing that stops the
  // enhancement. That counts as success with untouched pixels, not as a failure.
  context_.enhancementMode = 1;
  queueImage(1, 1, 40);
  EXPECT_EQ(gcol_RunQueuedEnhancement(&context_, queue_, 1), 0);
  EXPECT_EQ(pixelsOf(0), (std::vector<BYTE>{40, 41, 42}));
  EXPECT_TRUE(calls().empty());
}

TEST_F(ColourBindTest, BridgeWithoutOneOfItsExportsLeavesEnhancementOff) {
  installDriverFile("colorbridge-partial.dll", "colorbridge.dll");
  installDriverFile("orimcolor.dll", "orimcolor.dll");
  ASSERT_EQ(gcol_BindColourBridge(&context_, printer_), 0);
  EXPECT_EQ(context_.qce, nullptr);
  // With a null load entry nothing can be opened through the bridge, although orimcolor.dll is
  // installed beside it.
  EXPECT_EQ(context_.bridge.load, nullptr);
  context_.enhancementMode = 1;
  queueImage(1, 1, 40);
  EXPECT_EQ(gcol_RunQueuedEnhancement(&context_, queue_, 1), 0);
  EXPECT_EQ(pixelsOf(0), (std::vector<BYTE>{40, 41, 42}));
  EXPECT_TRUE(calls().empty());  // the colour library was never opened
}

// A flush that is not final leaves the parameter set open, so the release must delete it before it
// lets go of the bridge.
TEST_F(ColourBindTest, ReleasingTheContextDeletesTheParameterSet) {
  installBridge();
  bindAndDefer(1);
  queueImage(1, 1, 0);
  EXPECT_EQ(gcol_RunQueuedEnhancement(&context_, queue_, 0), 0);
  gcol_ReleaseColourBridge(&context_);
  EXPECT_EQ(context_.qce, nullptr);
  EXPECT_EQ(context_.bridge.module, nullptr);
  EXPECT_EQ(calls().back(), "cil_Delete_Handle");
}

// ------------------------------------------------------- context creation

class ColourContextTest : public ColourBindTest {
 protected:
  void SetUp() override {
    ColourBindTest::SetUp();
    // An assertion that failed in the base SetUp only returned from there; without this check the
    // lines below would work with a session that may not exist.
    if (HasFatalFailure()) return;
    devmode_.assign(DDM_FULL_DEVMODE_BYTES, 0);
    printerData_.assign(DDM_PRINTERDATA_BYTES, 0);
    ASSERT_EQ(ddm_BuildDefaults(session_, dm(), pd(), u"Orim Colour"), 1);
    // The source refers to the two buffers, so a later set() is seen by the next call that gets
    // settings_. Resizing either vector after this point would leave it pointing at freed memory.
    settings_ = ColourSettingsSource{dm(), pd()};
    plat_MessageBoxClear();
  }
  // The colour context is destroyed while the printer and the queue still exist. Tests that
  // destroy it themselves set colour_ to null, and that null is passed on here.
  void TearDown() override {
    gcol_DestroyContext(colour_);
    if (resources_) FreeLibrary(resources_);
    plat_MessageBoxClear();
    ColourBindTest::TearDown();
  }
  DriverDevmode* dm() { return reinterpret_cast<DriverDevmode*>(devmode_.data()); }
  PrinterDataBuffer* pd() { return reinterpret_cast<PrinterDataBuffer*>(printerData_.data()); }
  void set(DDMID id, long value) { ASSERT_TRUE(test_SetTypedNumber(dm(), pd(), id, value)) << id; }
  void setText(DDMID id, const char16_t* text) { ASSERT_TRUE(test_SetTypedText(dm(), pd(), id, text)) << id; }
  // The module is kept for TearDown to free. Call this once in a test, as a second call would
  // overwrite the first handle.
  void useResources(const char16_t* name) {
    resources_ = LoadLibraryW(name);
    ASSERT_NE(resources_, nullptr);
  }
  // Profile correction with a missing profile 1 file.
  void missingProfile() {
    set(286, 2);
    set(1303, 1);
    setText(1832, u"c:\\profiles\\gone.icc");
  }
  // Returns the text of a recorded box and checks its caption on the way; the caption is the same
  // with English, right-to-left and missing resources. The checks are EXPECTs because gtest's
  // ASSERT cannot be used in a function that returns a value.
  std::u16string boxText(int index, UINT* style) {
    WCHAR caption[64] = {}, text[512] = {};
    EXPECT_TRUE(plat_MessageBoxGet(index, caption, 64, text, 512, style));
    EXPECT_EQ(std::u16string(caption), u"警告");
    return text;
  }

  std::vector<BYTE> devmode_, printerData_;
  ColourSettingsSource settings_{};
  ColourContext* colour_ = nullptr;
  HMODULE resources_ = nullptr;
};

TEST_F(ColourContextTest, EnhancementModeBindsTheBridgeAndDestroyDeletesTheSet) {
  installBridge();
  set(291, 3);
  ASSERT_EQ(gcol_CreateContext(&colour_, &settings_, nullptr, printer_), 0);
  EXPECT_TRUE(colour_->options & GCOL_OPT_ENHANCE);
  EXPECT_EQ(colour_->enhancementMode, 3);
  ASSERT_NE(colour_->qce, nullptr);
  // Creating the context loads the library but logs no call. Begin is what opens a handle, which
  // gives the destroy something to delete.
  ASSERT_EQ(colour_->bridge.begin(colour_->qce, 3), 0);
  gcol_DestroyContext(colour_);
  // Keeps TearDown from destroying the context a second time.
  colour_ = nullptr;
  EXPECT_EQ(calls(), (std::vector<std::string>{"cil_Create_Handle", "cil_Create_QCE_YC_Param_Init",
                                               "cil_Delete_Handle"}));
  EXPECT_EQ(plat_MessageBoxCount(), 0);
}

// Unlike a missing profile, a missing bridge is passed over silently: the context is created and
// qce stays null.
TEST_F(ColourContextTest, MissingBridgeFileShowsNoMessage) {
  set(291, 1);
  ASSERT_EQ(gcol_CreateContext(&colour_, &settings_, nullptr, printer_), 0);
  EXPECT_EQ(colour_->qce, nullptr);
  EXPECT_EQ(plat_MessageBoxCount(), 0);
}

TEST_F(ColourContextTest, AMissingProfileAsksOnceAndOkGoesOnWithoutIt) {
  useResources(u"texbank.rsb");
  missingProfile();
  const int ok = IDOK;
  // The answer is queued before the context is created, because the box comes up inside
  // gcol_CreateContext.
  plat_MessageBoxScript(&ok, 1);
  ASSERT_EQ(gcol_CreateContext(&colour_, &settings_, resources_, printer_), 0);
  // The option bit stays set though no profile was loaded, so code that uses the profile has to
  // test icc1 and not the flag.
  EXPECT_TRUE(colour_->options & GCOL_OPT_ICC1);
  EXPECT_EQ(colour_->icc1, nullptr);
  ASSERT_EQ(plat_MessageBoxCount(), 1);
  UINT style = 0;
  EXPECT_EQ(boxText(0, &style),
            u"The ICC profile c:\\profiles\\gone.icc cannot be used.\nPrinting continues without colour correction.");
  EXPECT_EQ(style, MB_OKCANCEL | MB_ICONINFORMATION);
}

TEST_F(ColourContextTest, CancelFailsTheContextWithTheProfilesCode) {
  useResources(u"texbank-rtl.rsb");
  missingProfile();
  const int cancel = IDCANCEL;
  plat_MessageBoxScript(&cancel, 1);
  // -3 stands for profile 1 and -4, further down, for profile 2. A cancelled creation leaves the
  // caller's pointer null.
  EXPECT_EQ(gcol_CreateContext(&colour_, &settings_, resources_, printer_), -3);
  EXPECT_EQ(colour_, nullptr);
  UINT style = 0;
  boxText(0, &style);
  // The right-to-left resources add the two alignment styles to the usual pair.
  EXPECT_EQ(style, MB_OKCANCEL | MB_ICONINFORMATION | MB_RIGHT | MB_RTLREADING);

  // Profile 2 of its own, missing while profile 1 is off.
  plat_MessageBoxClear();
  // The recorded boxes were just cleared, so the count of 1 below belongs to the second profile
  // alone.
  plat_MessageBoxScript(&cancel, 1);
  set(1303, 0);
  set(1304, 1);
  set(1305, 0);
  setText(1833, u"c:\\profiles\\also-gone.icc");
  EXPECT_EQ(gcol_CreateContext(&colour_, &settings_, resources_, printer_), -4);
  EXPECT_EQ(plat_MessageBoxCount(), 1);
}

TEST_F(ColourContextTest, WithoutResourceStringsTheBuiltInTextIsShown) {
  missingProfile();
  // With no resource module the box falls back to its built-in Japanese text. No answer is
  // scripted here, and the creation still goes on as after OK.
  ASSERT_EQ(gcol_CreateContext(&colour_, &settings_, nullptr, printer_), 0);
  UINT style = 0;
  EXPECT_EQ(boxText(0, &style), u"ICCプロファイルが使用できません。\n色補正を実施せず印刷処理を続行します。");
}

// One row: settings laid over neutral ground, and the complete flag word they must give.
struct OptionRow {
  const char* name;
  std::vector<std::pair<DDMID, long>> settings;
  WORD flags;
};

TEST_F(ColourContextTest, OptionFlagsFollowTheSettings) {
  // Setting 273 picks the kinds bit by bit. In the first row 3 stands for text and graphics. In
  // the second 5 stands for text and images, but the text triple is still zero, so the image flag
  // alone is left. A table index out of range gives no flag at all.
  const std::vector<OptionRow> rows = {
      {"per kind, text and graphics", {{1314, 1}, {273, 3}, {275, 10}, {280, 5}, {270, 2}, {1326, 1}, {1327, 0}},
       GCOL_OPT_TEXT_MATRIX | GCOL_OPT_TEXT_GRAY | GCOL_OPT_GRAPHICS_MATRIX},
      {"per kind, images, zero triple for text", {{1314, 1}, {273, 5}, {277, 1}}, GCOL_OPT_IMAGE_MATRIX},
      {"common set, mono", {{1314, 0}, {273, 4}, {274, -20}, {270, 1}, {1326, 1}}, GCOL_OPT_COMMON_MATRIX},
      {"common set with gray", {{1314, 0}, {273, 1}, {282, 7}, {270, 2}, {1327, 1}},
       GCOL_OPT_COMMON_MATRIX | GCOL_OPT_COMMON_GRAY},
      {"table", {{286, 1}, {287, 1}, {288, 3}}, GCOL_OPT_TABLE},
      {"table index out of range", {{286, 1}, {287, 6}, {288, 3}}, 0},
      {"enhancement", {{291, 2}}, GCOL_OPT_ENHANCE},
  };
  for (const OptionRow& row : rows) {
    SCOPED_TRACE(row.name);
    // The defaults are rebuilt for each row so that nothing set by the row before it stays behind.
    ASSERT_EQ(ddm_BuildDefaults(session_, dm(), pd(), u"Orim Colour"), 1);
    // Neutral ground: no adjustment, no correction, no enhancement.
    for (DDMID id : {273, 286, 291, 1314, 1326, 1327}) set(id, 0);
    for (DDMID id = 274; id <= 285; ++id) set(id, 0);
    for (const auto& [id, value] : row.settings) set(id, value);
    ColourOptions options{};
    // Starting with all bits set shows that the call writes the whole word and does not just add
    // bits to it.
    WORD flags = 0xFFFF;
    BYTE mode = 0xFF;
    ASSERT_EQ(gcol_ReadOptions(&settings_, &options, &flags, &mode), 0);
    EXPECT_EQ(flags, row.flags);
  }
  ColourOptions options{};
  WORD flags = 0;
  BYTE mode = 0;
  set(286, 1);
  set(287, 2);
  set(288, 4);
  ASSERT_EQ(gcol_ReadOptions(&settings_, &options, &flags, &mode), 0);
  // Temperature slot 2 gives 9300 and gamma slot 4 gives 26 tenths, a gamma of 2.6.
  EXPECT_EQ(options.temperature, 9300);
  EXPECT_EQ(options.gammaTenths, 26);
  EXPECT_EQ(gcol_ReadOptions(nullptr, &options, &flags, &mode), -1);
}

TEST_F(ColourContextTest, TextColoursFollowColourModeAndTheBlackSetting) {
  set(286, 0);
  set(291, 0);
  set(1314, 0);
  set(273, 0);
  ASSERT_EQ(gcol_CreateContext(&colour_, &settings_, nullptr, printer_), 0);
  // Marked as not tested, so that the first conversion has to run the gray test itself.
  ColourResultCell cell{GCOL_NOT_TESTED};
  // ColorMode 1 with the gray check for text: inverted gray, one byte.
  set(270, 1);
  set(454, 1);
  set(1326, 0);
  const std::vector<BYTE> gray = {100, 100, 100};
  // The 0xEE filling makes a byte that was not written stand out.
  std::vector<BYTE> out(3, 0xEE);
  EXPECT_EQ(gcol_ConvertColour(colour_, &cell, nullptr, &settings_, gray.data(), out.data(), 1, 1, GCOL_KIND_TEXT,
                               FALSE),
            2);
  // 255 - 100 = 155. The answer 2 goes with this one-byte form, while 1 goes with three bytes a
  // pixel.
  EXPECT_EQ(out[0], 155);
  // A colour with 1326 = 1 becomes black; white stays white.
  set(1326, 1);
  const std::vector<BYTE> colours = {10, 20, 30, 255, 255, 255};
  std::vector<BYTE> black(6, 0xEE);
  EXPECT_EQ(gcol_ConvertColour(colour_, &cell, nullptr, &settings_, colours.data(), black.data(), 2, 1,
                               GCOL_KIND_TEXT, FALSE),
            1);
  EXPECT_EQ(black, (std::vector<BYTE>{0, 0, 0, 255, 255, 255}));
  // The cached result says colour: the gray test is not run again.
  cell.result = GCOL_COLOUR;
  set(1326, 0);
  EXPECT_EQ(gcol_ConvertColour(colour_, &cell, nullptr, &settings_, gray.data(), out.data(), 1, 1, GCOL_KIND_TEXT,
                               TRUE),
            1);
  EXPECT_EQ(out, gray);
  // A width of 65536, one more than 16 bits can hold, is refused with -5.
  EXPECT_EQ(gcol_ConvertColour(colour_, &cell, nullptr, &settings_, gray.data(), out.data(), 65536, 1,
                               GCOL_KIND_TEXT, FALSE),
            -5);
}

TEST_F(ColourContextTest, EnhancementOffNeverDefersImages) {
  installBridge();
  set(291, 0);
  ASSERT_EQ(gcol_CreateContext(&colour_, &settings_, nullptr, printer_), 0);
  // Run twice because deferring depends on the image before. The same size, depth and operation
  // are deferred in the band test below, so setting 291 is what makes the difference.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(gcol_PrepareImage(colour_, queue_, &settings_, nullptr, 1000, 50, 24, 2, 0xCC, 2), 0);
    EXPECT_EQ(gcol_GetImageDisposition(colour_), 3);
  }
}

TEST_F(ColourContextTest, BuiltRecordsAreSharedAsTheOptionsSay) {
  for (DDMID id : {286, 291, 1326, 1327}) set(id, 0);
  set(1314, 0);
  set(273, 7);
  set(274, 30);
  set(270, 2);
  set(1327, 1);
  set(286, 1);
  set(287, 0);
  set(288, 2);
  ASSERT_EQ(gcol_CreateContext(&colour_, &settings_, nullptr, printer_), 0);
  EXPECT_EQ(colour_->options, GCOL_OPT_COMMON_MATRIX | GCOL_OPT_COMMON_GRAY | GCOL_OPT_TABLE);
  ASSERT_NE(colour_->textMatrix, nullptr);
  // The kinds point at one shared record, not at copies, so whoever frees the context must free it
  // once.
  EXPECT_EQ(colour_->graphicsMatrix, colour_->textMatrix);
  EXPECT_EQ(colour_->imageMatrix, colour_->textMatrix);
  EXPECT_EQ(colour_->graphicsGray, colour_->textGray);
  ASSERT_NE(colour_->tableA, nullptr);
  EXPECT_EQ(colour_->icc1, nullptr);

  // The image steps of a transfer: the table, then the matrix.
  EXPECT_EQ(gcol_PrepareImage(colour_, queue_, &settings_, nullptr, 2, 1, 24, 2, 0xCC, 2), 0);
  EXPECT_EQ(colour_->imageSteps, GCOL_STEP_TABLE | GCOL_STEP_MATRIX);
  const std::vector<BYTE> pixels = {10, 20, 30, 200, 150, 100};
  std::vector<BYTE> expected = pixels, out(6);
  ColourTransform table{};
  icc_InitTransform(&table);
  // 5000 and 18 are what temperature slot 0 and gamma slot 2 select, so this table should equal
  // the one in the context.
  ASSERT_EQ(icc_BuildTemperatureTransform(&table, 5000, 18), 0);
  icc_ApplyTransform(&table, expected.data(), expected.data(), 2);
  icc_FreeTransform(&table);
  // The matrix is taken from the context itself. The comparison therefore checks that the table
  // runs before the matrix, not the values in the matrix.
  clr_ApplyAdjustMatrix(colour_->imageMatrix, expected.data(), expected.data(), 2);
  EXPECT_EQ(gcol_ConvertImage(colour_, pixels.data(), out.data(), 2, 1, nullptr, nullptr, 0, 4, 24, FALSE), 1);
  EXPECT_EQ(out, expected);
  // ColorMode 1 adds the inverted gray.
  set(270, 1);
  // The same context is prepared again after the setting changed: the image steps are worked out
  // from the settings at each call, not fixed at creation.
  EXPECT_EQ(gcol_PrepareImage(colour_, queue_, &settings_, nullptr, 2, 1, 24, 2, 0xCC, 2), 0);
  EXPECT_TRUE(colour_->imageSteps & GCOL_STEP_BLACK_OR_INVERT);
}

TEST_F(ColourContextTest, BandsOfOnePictureAreDeferredAndOtherImagesEndTheDeferring) {
  installBridge();
  set(291, 1);
  ASSERT_EQ(gcol_CreateContext(&colour_, &settings_, nullptr, printer_), 0);
  ASSERT_NE(colour_->qce, nullptr);
  auto device = std::make_unique<PdevContext>();
  device->imageQueue = queue_;
  device->colour = colour_;
  struct Step {
    DWORD width, height, bits, operation;
    int disposition;
  };
  const std::vector<Step> steps = {
      {1000, 50, 24, 0xCC, 4},  // a new picture
      {1000, 50, 24, 0xCC, 4},  // its next band
      {800, 50, 24, 0xCC, 4},   // another picture
      {800, 50, 8, 0xCC, 3},    // not true colour
      {800, 50, 24, 0x88, 3},   // not a copy
      {640, 40, 32, 0xCC, 4},
  };
  // The steps share one context and build on each other: an image that cannot join drops the
  // disposition to 3, and the last row shows that deferring can start again afterwards, with
  // 32-bit pixels too.
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    EXPECT_EQ(gcol_PrepareImage(colour_, queue_, &settings_, device.get(), s.width, s.height, s.bits, 2, s.operation,
                                2),
              0)
        << i;
    EXPECT_EQ(gcol_GetImageDisposition(colour_), s.disposition) << i;
  }
  // The queue and the context belong to the fixture, which frees them in TearDown; the device lets
  // go of both before it is destroyed.
  device->colour = nullptr;
  device->imageQueue = nullptr;
}

TEST_F(ColourContextTest, TableSlotsWithoutATemperatureBuildNoTable) {
  for (DDMID id : {273, 291, 1314}) set(id, 0);
  set(286, 1);
  // Temperature slots 3 to 5 and the gammas 0, 6 and 17 are no display model.
  for (const auto& [temperature, gamma] : std::vector<std::pair<long, long>>{{3, 0}, {4, 1}, {5, 2}, {0, 5}, {1, 6},
                                                                            {2, 7}, {1, 8}}) {
    SCOPED_TRACE(testing::Message() << temperature << " " << gamma);
    set(287, temperature);
    set(288, gamma);
    // A pair without a display model is no error: creation answers 0 and the flag stays set, so a
    // user of the table must test tableA. The pair 0, 5 joins a temperature slot that works
    // elsewhere with a gamma that does not.
    ASSERT_EQ(gcol_CreateContext(&colour_, &settings_, nullptr, printer_), 0);
    EXPECT_TRUE(colour_->options & GCOL_OPT_TABLE);
    EXPECT_EQ(colour_->tableA, nullptr);
    // The next pass overwrites colour_, so this context has to go first.
    gcol_DestroyContext(colour_);
    colour_ = nullptr;
  }
}

}  // namespace
