/*
 * Builds a sample printer context for the layout tests and captures the commands written for a
 * side as bytes. openWriter has to run before beginSide and endSide, which work as a pair on the
 * shared stream and side counter. endSide closes the record, reads it back from the store and
 * returns it.
 */
#include "layout-context.h"

#include "ost.h"
#include "pws.h"
#include "wkf.h"

void LayoutContextTest::SetUp() {
  MachineTest::SetUp();
  ASSERT_TRUE(test_OpenSampleDevice(root(), &printer_, &device_));
  context_ = test_EnableSampleContext(printer_, device_);
  ASSERT_NE(context_, nullptr);
}

// The writer goes before the stream, and the context's output pointer is cleared before the
// context itself is released, so neither is left pointing at freed memory.
void LayoutContextTest::TearDown() {
  if (context_) {
    if (context_->writer) pws_Destroy(context_->writer);
    context_->writer = nullptr;
    if (stream_) {
      ost_EndStore(stream_);
      ost_Free(stream_);
    }
    context_->output = nullptr;
    context_->printer = printer_;
    pdev_DisablePdev(reinterpret_cast<DHPDEV>(context_));
  }
  test_CloseSampleDevice(printer_, device_);
  MachineTest::TearDown();
}

bool LayoutContextTest::set(DDMID id, long value) { return test_SetSetting(context_, id, value); }

void LayoutContextTest::openWriter() {
  stream_ = ost_Create(nullptr);
  ASSERT_NE(stream_, nullptr);
  context_->output = stream_;
  ASSERT_EQ(ost_BeginStore(stream_, 1, PST_ENTRY_BYTES, 4), 0);
  context_->writer = pws_Create(context_, 1);
  ASSERT_NE(context_->writer, nullptr);
}

void LayoutContextTest::beginSide() { ASSERT_EQ(ost_BeginSideRecord(stream_, nextSide_), 0); }

std::string LayoutContextTest::endSide() {
  // Failures come back as text in angle brackets, so a comparison with expected bytes shows which
  // step failed.
  if (ost_EndSideRecord(stream_) != 0) return "<not recorded>";
  const WORD side = nextSide_++;
  if (ost_BeginSideRead(stream_, side) != 0) return "<not readable>";
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const int n = ost_ReadSideData(stream_, sizeof buffer, buffer);
    if (n < 0) return "<read failed>";
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  // Reading up to the side's end lets the next side be recorded.
  RecordHeader header{};
  if (ost_ReadRecordHeader(stream_, &header) != OST_SIDE_END) return "<records after the commands>";
  return bytes;
}
