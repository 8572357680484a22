// Recording sheet sides into the work file and reading them back: the
// exact bytes of the records, the distances between headers, the reads
// that stop at each header, the growing tables and a cancelled write.
#include <cstring>
#include <string>
#include <vector>

#include "wkf-test-support.h"

namespace {

// Records sheet sides through an output stream into its work file, then checks the file's bytes
// and what reading gives back. A run starts with ost_BeginStore and the number of its first side;
// each side is then bracketed by ost_BeginSideRecord and ost_EndSideRecord, with page data and
// records written between them. Reading a side alternates between page data, which stops at a
// header, and the header with its body. Recording and reading share the stream's cursor, index
// table and work file. Write failures and box answers are armed before the call they should hit.
class StoreTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    wkf_SetRegistryRoot(WKF_DEFAULT_ROOT);
    spf_FailFileWriteForTests(0, FALSE, 0);
    stream_ = ost_Create(nullptr);
    ASSERT_NE(stream_, nullptr);
  }
  // A write failure left armed could reach the next test. The stream goes before the modules
  // because its module field may point to one. It is null after the test that releases it itself,
  // so ost_Free has to take null.
  void TearDown() override {
    spf_FailFileWriteForTests(0, FALSE, 0);
    ost_Free(stream_);
    for (HMODULE m : modules_) FreeLibrary(m);
    MachineTest::TearDown();
  }
  void write(const std::string& bytes) {
    ASSERT_EQ(ost_Write(stream_, static_cast<DWORD>(bytes.size()), bytes.data()), static_cast<int>(bytes.size()));
  }
  void record(WORD type, const std::string& body) {
    ASSERT_EQ(ost_WriteRecord(stream_, type, static_cast<WORD>(body.size()), body.empty() ? nullptr : body.data()),
              0);
  }
  // Reads the file by its name and so sees only what has left the stream's buffer; call it after
  // ost_EndSideRecord.
  std::string fileBytes() { return wkft_ReadFile(stream_->workFile.name); }
  // The argument counts from the first stored side and is not the side number: in a run begun at
  // 3, index(1) is side 4. tab_Get copies the whole 12-byte element, hence the raw buffer.
  SideIndexEntry index(DWORD i) {
    SideIndexEntry e{};
    BYTE raw[12];
    EXPECT_EQ(tab_Get(&stream_->pageIndex, i, raw), 0);
    std::memcpy(&e, raw, sizeof e);
    return e;
  }
  // Reads a whole side as a list of "data:<bytes>" and "rec:<type>:<length>:<distance>:<body>" items.
  std::vector<std::string> readSide(WORD side, DWORD chunk = 4096) {
    std::vector<std::string> items;
    if (ost_BeginSideRead(stream_, side) != 0) return {"<no begin>"};
    // Each round takes one stretch of data and one record. The bound turns a chain of headers that
    // never reaches the end into "<no end>" instead of a hang.
    for (int guard = 0; guard < 100; ++guard) {
      std::string data;
      for (;;) {
        std::string buffer(chunk, '\0');
        int n = ost_ReadSideData(stream_, chunk, buffer.data());
        if (n < 0) return {"<data error>"};
        // 0 means a header or the side's end; the header call below tells which.
        if (n == 0) break;
        data += buffer.substr(0, static_cast<size_t>(n));
      }
      if (!data.empty()) items.push_back("data:" + data);
      RecordHeader header{};
      int h = ost_ReadRecordHeader(stream_, &header);
      if (h == OST_SIDE_END) return items;
      if (h != 0) return {"<header error>"};
      std::string body(header.length, '\0');
      if (ost_ReadRecordBody(stream_, header.length, body.data()) != 0) return {"<body error>"};
      items.push_back("rec:" + std::to_string(header.type) + ":" + std::to_string(header.length) + ":" +
                      std::to_string(header.distance) + ":" + body);
    }
    return {"<no end>"};
  }
  // The library is kept until TearDown because the stream goes on using it; the result is null
  // when it cannot be loaded.
  HMODULE strings() {
    HMODULE m = LoadLibraryExW(u"wkf-strings.rsb", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (m) modules_.push_back(m);
    return m;
  }

  OutputStream* stream_ = nullptr;
  std::vector<HMODULE> modules_;
};

// The eight header bytes as they lie in the file, low byte first: type and length in two bytes
// each, distance in four. header(0, 56, 71) gives 00 00 38 00 47 00 00 00.
std::string header(int type, int length, DWORD distance) {
  return wkft_Bytes({type & 0xFF, type >> 8, length & 0xFF, length >> 8, static_cast<int>(distance & 0xFF),
                     static_cast<int>((distance >> 8) & 0xFF), static_cast<int>((distance >> 16) & 0xFF),
                     static_cast<int>(distance >> 24)});
}

}  // namespace

TEST_F(StoreTest, SideWithAttributeRecordCommandsAndTransformHasExactBytes) {
  ASSERT_EQ(ost_BeginStore(stream_, 1, PST_ENTRY_BYTES, 4), 0);
  EXPECT_EQ(ost_HasWorkFile(stream_), 1);
  ASSERT_EQ(ost_BeginSideRecord(stream_, 1), 0);
  EXPECT_EQ(stream_->mode, OST_MODE_WORKFILE);
  const std::string attributes = wkft_Pattern(56, 1);
  const std::string commands = "ABCDEFG";
  const std::string transform = wkft_Pattern(24, 9);
  record(OST_RECORD_SIDE_ATTRIBUTES, attributes);
  write(commands);
  record(OST_RECORD_TRANSFORM, transform);
  ASSERT_EQ(ost_EndSideRecord(stream_), 0);
  EXPECT_EQ(stream_->mode, OST_MODE_PRINTER);
  EXPECT_EQ(stream_->storedSides, 1);

  // The first header's distance reaches over its body and the commands to the next header.
  const std::string expected = header(0, 56, 8 + 56 + 7) + attributes + commands + header(3, 24, 0) + transform;
  EXPECT_EQ(fileBytes(), expected);
  // The side ends at 8 + 56 + 7 + 8 + 24 = 103. firstHeader is 0 because the side opens with a
  // record.
  SideIndexEntry e = index(0);
  EXPECT_EQ(e.start, 0u);
  EXPECT_EQ(e.end, expected.size());
  EXPECT_EQ(e.firstHeader, 0);

  std::vector<std::string> want = {"rec:0:56:71:" + attributes, "data:" + commands, "rec:3:24:0:" + transform};
  EXPECT_EQ(readSide(1), want);
  EXPECT_EQ(stream_->cursor.state, CUR_IDLE);
}

TEST_F(StoreTest, BackToBackRecordsAndTrailingCommands) {
  ASSERT_EQ(ost_BeginStore(stream_, 0, PST_ENTRY_BYTES, 4), 0);
  ASSERT_EQ(ost_BeginSideRecord(stream_, 0), 0);
  write("xy");
  record(OST_RECORD_BODY_BEGIN, "");
  record(OST_RECORD_BODY_END, "");
  write("z");
  ASSERT_EQ(ost_EndSideRecord(stream_), 0);
  // An empty body leaves a distance of just the header's own 8 bytes. The last header carries 0
  // even though "z" follows it: the distance leads to a next header, not to data.
  EXPECT_EQ(fileBytes(), "xy" + header(1, 0, 8) + header(2, 0, 0) + "z");
  EXPECT_EQ(index(0).firstHeader, 2);

  // Reading in small chunks still stops exactly at each header.
  std::vector<std::string> want = {"data:xy", "rec:1:0:8:", "rec:2:0:0:", "data:z"};
  EXPECT_EQ(readSide(0, 1), want);
}

TEST_F(StoreTest, SideWithoutRecordsReadsWholeThenEnds) {
  ASSERT_EQ(ost_BeginStore(stream_, 3, PST_ENTRY_BYTES, 2), 0);
  ASSERT_EQ(ost_BeginSideRecord(stream_, 3), 0);
  write("first side");
  ASSERT_EQ(ost_EndSideRecord(stream_), 0);
  ASSERT_EQ(ost_BeginSideRecord(stream_, 4), 0);
  write("second");
  ASSERT_EQ(ost_EndSideRecord(stream_), 0);
  // -1 marks a side without records; 0 would mean a header at its very start.
  EXPECT_EQ(index(0).firstHeader, -1);
  EXPECT_EQ(index(1).start, 10u);
  EXPECT_EQ(index(1).end, 16u);
  // The later side is read first: the index gives each side its own bounds, here 10 to 16 for the
  // six bytes of "second".
  EXPECT_EQ(readSide(4), std::vector<std::string>{"data:second"});
  EXPECT_EQ(readSide(3), std::vector<std::string>{"data:first side"});
  // Only stored sides can be read.
  EXPECT_EQ(ost_BeginSideRead(stream_, 2), -1);
  EXPECT_EQ(ost_BeginSideRead(stream_, 5), -1);
}

TEST_F(StoreTest, ReadsRefuseToSkipAHeader) {
  ASSERT_EQ(ost_BeginStore(stream_, 0, PST_ENTRY_BYTES, 2), 0);
  ASSERT_EQ(ost_BeginSideRecord(stream_, 0), 0);
  write("abc");
  record(OST_RECORD_TRANSFORM, wkft_Pattern(24, 3));
  ASSERT_EQ(ost_EndSideRecord(stream_), 0);
  ASSERT_EQ(ost_BeginSideRead(stream_, 0), 0);
  RecordHeader h{};
  EXPECT_EQ(ost_ReadRecordHeader(stream_, &h), -1);  // page data comes first
  char buffer[2];
  EXPECT_EQ(ost_ReadSideData(stream_, 2, buffer), 2);
  // Two bytes are wanted but the header begins at offset 3, so one is given, and then 0 as long as
  // the header is unread.
  EXPECT_EQ(ost_ReadSideData(stream_, 2, buffer), 1);
  EXPECT_EQ(ost_ReadSideData(stream_, 2, buffer), 0);
  ASSERT_EQ(ost_ReadRecordHeader(stream_, &h), 0);
  EXPECT_EQ(h.type, OST_RECORD_TRANSFORM);
  // A body longer than the record would read into the side's end.
  std::string body(30, '\0');
  EXPECT_EQ(ost_ReadRecordBody(stream_, 30, body.data()), -1);
  EXPECT_EQ(ost_ReadRecordBody(stream_, 0, nullptr), 0);
}

// The next side must be the last one plus one, here 3. Repeating 2, skipping to 4, going back to 1
// and 0xFFFF are refused before file, mode or cursor change, and the final call shows that the
// refusals did not use up side 3.
TEST_F(StoreTest, OutOfOrderSideFailsWithoutTouchingTheFile) {
  ASSERT_EQ(ost_BeginStore(stream_, 2, PST_ENTRY_BYTES, 2), 0);
  ASSERT_EQ(ost_BeginSideRecord(stream_, 2), 0);
  write("page");
  ASSERT_EQ(ost_EndSideRecord(stream_), 0);
  const LONG size = wkf_Size(&stream_->workFile);
  for (WORD side : {WORD{2}, WORD{4}, WORD{1}, WORD{0xFFFF}}) {
    EXPECT_EQ(ost_BeginSideRecord(stream_, side), -1) << side;
    EXPECT_EQ(wkf_Size(&stream_->workFile), size);
    EXPECT_EQ(stream_->mode, OST_MODE_PRINTER);
    EXPECT_EQ(stream_->cursor.state, CUR_IDLE);
  }
  EXPECT_EQ(fileBytes(), "page");
  EXPECT_EQ(stream_->storedSides, 1);
  EXPECT_EQ(ost_BeginSideRecord(stream_, 3), 0);
}

TEST_F(StoreTest, TablesGrowAndKeepTheirEntries) {
  ASSERT_EQ(ost_BeginStore(stream_, 10, PST_ENTRY_BYTES, 2), 0);
  EXPECT_EQ(tab_Capacity(&stream_->pageDirectory), 2);
  EXPECT_EQ(tab_ElementSize(&stream_->pageIndex), 12);
  for (WORD i = 0; i < 7; ++i) {
    ASSERT_EQ(ost_BeginSideRecord(stream_, static_cast<WORD>(10 + i)), 0);
    // Each side has its own letter and length (side 12 is "ccc"), so a mixed-up index entry shows.
    write(std::string(i + 1u, static_cast<char>('a' + i)));
    ASSERT_EQ(ost_EndSideRecord(stream_), 0);
    PageDirectoryEntry entry{};
    entry.setupValue = 100u + i;
    entry.colourMode = i % 3;
    ASSERT_EQ(ost_PutDirectoryEntry(stream_, static_cast<WORD>(10 + i), PST_ENTRY_BYTES, &entry), 0);
  }
  // Eight is the first multiple of the starting 2 that holds seven entries.
  EXPECT_EQ(tab_Capacity(&stream_->pageDirectory), 8);
  EXPECT_EQ(tab_Capacity(&stream_->pageIndex), 8);
  for (WORD i = 0; i < 7; ++i) {
    PageDirectoryEntry entry{};
    ASSERT_EQ(ost_GetDirectoryEntry(stream_, static_cast<WORD>(10 + i), PST_ENTRY_BYTES, &entry), 0);
    EXPECT_EQ(entry.setupValue, 100u + i);
    EXPECT_EQ(entry.colourMode, i % 3u);
    EXPECT_EQ(readSide(static_cast<WORD>(10 + i)),
              std::vector<std::string>{"data:" + std::string(i + 1u, static_cast<char>('a' + i))});
  }
  PageDirectoryEntry entry{};
  // 9 lies before the run's first side, and 18 would be element 8 of a table whose last is 7. A
  // wrong entry size and a null entry are refused as well.
  EXPECT_EQ(ost_GetDirectoryEntry(stream_, 9, PST_ENTRY_BYTES, &entry), -1);
  EXPECT_EQ(ost_GetDirectoryEntry(stream_, 18, PST_ENTRY_BYTES, &entry), -1);
  EXPECT_EQ(ost_GetDirectoryEntry(stream_, 10, 100, &entry), -1);
  EXPECT_EQ(ost_PutDirectoryEntry(stream_, 10, PST_ENTRY_BYTES, nullptr), -1);
}

TEST_F(StoreTest, GrowableTableOperations) {
  GrowableTable t;
  tab_Init(&t);
  EXPECT_EQ(tab_Create(&t, 0, 3), -1);
  EXPECT_EQ(tab_Create(&t, 4, 0), -1);
  EXPECT_EQ(t.elements, nullptr);
  ASSERT_EQ(tab_Create(&t, 4, 3), 0);
  EXPECT_EQ(t.growth, 3u);
  const DWORD values[] = {0x11111111, 0x22222222, 0x33333333};
  for (DWORD i = 0; i < 3; ++i) ASSERT_EQ(tab_Put(&t, i, &values[i]), 0);
  // tab_Put does not grow the table: index 3 is past the last of three elements until the caller
  // uses tab_Grow.
  EXPECT_EQ(tab_Put(&t, 3, &values[0]), -1);
  ASSERT_EQ(tab_Grow(&t), 0);
  EXPECT_EQ(tab_Capacity(&t), 6);
  // Starts at 1 so that reading 0 proves the element was copied out.
  DWORD got = 1;
  EXPECT_EQ(tab_Get(&t, 4, &got), 0);
  EXPECT_EQ(got, 0u);  // new elements are zero
  for (DWORD i = 0; i < 3; ++i) {
    ASSERT_EQ(tab_Get(&t, i, &got), 0);
    EXPECT_EQ(got, values[i]);
  }
  ASSERT_EQ(tab_Fill(&t, 1, 0xAB), 0);
  ASSERT_EQ(tab_Get(&t, 1, &got), 0);
  EXPECT_EQ(got, 0xABABABABu);
  EXPECT_EQ(tab_Fill(&t, 6, 0), -1);
  tab_Free(&t);
  EXPECT_EQ(tab_Capacity(&t), 0);
  EXPECT_EQ(tab_Grow(&t), -1);
}

// Cancel ends the use of the work file for the rest of the run: recording, reading and the direct
// calls on it fail without a new box. ost_EndStore must still succeed, since it deletes the file.
TEST_F(StoreTest, CancelInTheWriteBoxStopsEveryLaterOperation) {
  ASSERT_EQ(ost_BeginStore(stream_, 0, PST_ENTRY_BYTES, 2), 0);
  ASSERT_EQ(ost_BeginSideRecord(stream_, 0), 0);
  write("page 0");
  ASSERT_EQ(ost_EndSideRecord(stream_), 0);
  ASSERT_EQ(ost_BeginSideRecord(stream_, 1), 0);
  const int cancel[] = {IDCANCEL};
  plat_MessageBoxScript(cancel, 1);
  spf_FailFileWriteForTests(1, FALSE, 0);
  // This call reaches the file, whereas ost_Write may only fill the buffer, so the armed failure
  // shows here.
  EXPECT_EQ(ost_WriteRecord(stream_, OST_RECORD_BODY_BEGIN, 0, nullptr), -1);

  // Without an owner module the built-in texts are shown, with the work file's
  // drive (the caption is the built-in one until a module's was loaded).
  auto boxes = wkft_Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"警告");
  EXPECT_EQ(stream_->workFile.name[0] == u'c' || stream_->workFile.name[0] == u'C', true);
  EXPECT_NE(boxes[0].text.find(u"\nCドライブに十分な空きがあるかどうか確認してください。"), std::u16string::npos);
  EXPECT_EQ(boxes[0].text.rfind(u"印刷作業ファイルに書き込めませんでした。", 0), 0u);

  EXPECT_EQ(ost_HasWorkFile(stream_), 0);
  EXPECT_EQ(wkf_IsOpen(&stream_->workFile), -1);
  EXPECT_EQ(ost_WriteRecord(stream_, OST_RECORD_BODY_END, 0, nullptr), -1);
  const char byte = 'q';
  EXPECT_EQ(ost_Write(stream_, 1, &byte), 1);  // buffered
  // The loss shows only now: the byte above was accepted although the file can no longer take it.
  EXPECT_EQ(ost_Flush(stream_), -1);
  EXPECT_EQ(ost_EndSideRecord(stream_), -1);
  EXPECT_EQ(ost_BeginSideRead(stream_, 0), -1);
  EXPECT_EQ(ost_BeginSideRecord(stream_, 1), -1);
  EXPECT_EQ(wkf_Size(&stream_->workFile), -1);
  EXPECT_EQ(wkf_Seek(&stream_->workFile, 0), -1);
  EXPECT_EQ(wkf_SeekEnd(&stream_->workFile), -1);
  char buffer[4];
  EXPECT_EQ(wkf_Read(&stream_->workFile, buffer, 1), -1);
  EXPECT_EQ(wkf_Write(&stream_->workFile, "x", 1), -1);
  EXPECT_EQ(wkft_Boxes().size(), 1u);  // no further box
  // The run still ends and takes its file with it.
  std::u16string name = stream_->workFile.name;
  EXPECT_EQ(ost_EndStore(stream_), 0);
  EXPECT_FALSE(wkft_Exists(name.c_str()));
}

// OK in the box repeats the failed write. The file must then hold "12345" and the header once
// each, with nothing doubled by the retry.
TEST_F(StoreTest, FailedWriteRetriedWithOkLandsOnce) {
  HMODULE module = strings();
  ASSERT_NE(module, nullptr);
  // The stream was created without a module; ost_Init after setting one lets the box use that
  // module's texts.
  stream_->module = module;
  ASSERT_EQ(ost_Init(stream_), 0);
  ASSERT_EQ(ost_BeginStore(stream_, 0, PST_ENTRY_BYTES, 2), 0);
  ASSERT_EQ(ost_BeginSideRecord(stream_, 0), 0);
  write("12345");
  const int ok[] = {IDOK};
  plat_MessageBoxScript(ok, 1);
  spf_FailFileWriteForTests(1, FALSE, 0);
  record(OST_RECORD_BODY_BEGIN, "");
  ASSERT_EQ(ost_EndSideRecord(stream_), 0);
  EXPECT_EQ(fileBytes(), "12345" + header(1, 0, 0));
  auto boxes = wkft_Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"Work File");
  EXPECT_EQ(boxes[0].text, u"Drive C is full (100%)");
  EXPECT_EQ(boxes[0].style, MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND);

  // A later box without an owner keeps the caption last loaded.
  WorkFile lone{};
  wkf_Reset(&lone, FALSE, nullptr);
  wkf_ShowWriteError(&lone);
  boxes = wkft_Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].caption, u"Work File");
  EXPECT_EQ(boxes[1].text.find(u"\n %cドライブ"), std::u16string::npos);
  EXPECT_NE(boxes[1].text.find(u"\n ドライブ"), std::u16string::npos);  // no drive: a blank
}

TEST_F(StoreTest, ReleasingAStreamWithAnOpenRunLeavesNoFileAndNoEntry) {
  ASSERT_EQ(ost_BeginStore(stream_, 0, PST_ENTRY_BYTES, 2), 0);
  ASSERT_EQ(ost_BeginSideRecord(stream_, 0), 0);
  write("orphan");
  std::u16string name = stream_->workFile.name;
  ASSERT_TRUE(wkft_Exists(name.c_str()));
  ASSERT_EQ(wkft_Subkeys(wkft_ListKey()).size(), 1u);
  EXPECT_EQ(ost_Free(stream_), 0);
  // Keeps TearDown from releasing the stream a second time.
  stream_ = nullptr;
  EXPECT_FALSE(wkft_Exists(name.c_str()));
  EXPECT_TRUE(wkft_Subkeys(wkft_ListKey()).empty());
}

// Disabling is not closing: the run still has to be ended, and ost_EndStore answers 0 for it.
// Disabling again once the file is gone fails.
TEST_F(StoreTest, HasWorkFileOnlyWhileOpenAndEnabled) {
  EXPECT_EQ(ost_HasWorkFile(stream_), 0);
  ASSERT_EQ(ost_BeginStore(stream_, 0, PST_ENTRY_BYTES, 2), 0);
  EXPECT_EQ(ost_HasWorkFile(stream_), 1);
  ASSERT_EQ(wkf_Disable(&stream_->workFile), 0);
  EXPECT_EQ(ost_HasWorkFile(stream_), 0);
  EXPECT_EQ(ost_EndStore(stream_), 0);
  EXPECT_EQ(ost_HasWorkFile(stream_), 0);
  EXPECT_EQ(wkf_Disable(&stream_->workFile), -1);
}

TEST_F(StoreTest, WorkFileReadsStayInsideTheData) {
  WorkFile work{};
  ASSERT_EQ(wkf_Reset(&work, FALSE, nullptr), 0);
  EXPECT_EQ(wkf_IsOpen(&work), -1);
  ASSERT_EQ(wkf_Create(&work), 0);
  EXPECT_EQ(wkf_Write(&work, "hello world", 11), 11);
  EXPECT_EQ(wkf_Size(&work), 11);
  EXPECT_EQ(wkf_Seek(&work, 12), -1);
  EXPECT_EQ(wkf_Seek(&work, 6), 6);
  char buffer[8] = {};
  EXPECT_EQ(wkf_Read(&work, buffer, 6), -1);  // would pass the end
  // The refused read did not move the position: 5 bytes from offset 6 still give "world".
  EXPECT_EQ(wkf_Read(&work, buffer, 5), 5);
  EXPECT_EQ(std::string(buffer, 5), "world");
  EXPECT_EQ(wkf_Write(&work, nullptr, 3), -1);
  EXPECT_EQ(wkf_Write(&work, nullptr, 0), 0);
  // Writing at 0 replaces one byte and inserts nothing, so the size stays 11.
  EXPECT_EQ(wkf_Seek(&work, 0), 0);
  EXPECT_EQ(wkf_Write(&work, "J", 1), 1);
  EXPECT_EQ(wkf_Size(&work), 11);
  EXPECT_EQ(wkf_SeekEnd(&work), 11);
  std::u16string name = work.name;
  EXPECT_EQ(wkft_ReadFile(name.c_str()), "Jello world");
  EXPECT_EQ(wkf_Delete(&work), 0);
  EXPECT_FALSE(wkft_Exists(name.c_str()));
  EXPECT_EQ(work.name[0], 0);
  EXPECT_EQ(work.file, INVALID_HANDLE_VALUE);
}

TEST_F(StoreTest, DamagedHeadersAreRefusedNotFollowed) {
  // The offsets lie in the side's first header: 4 is its distance, 2 its body length. The side has
  // 27 bytes and a true first distance of 8 + 8 + 3 = 19. A distance of 4 falls short of the 16
  // bytes of header and body, while a distance of 0xFFFF and a length of 255 run past the end.
  const struct {
    size_t at;
    std::string bytes;
  } damages[] = {
      {4, wkft_Bytes({0x04, 0, 0, 0})},        // points inside its own body
      {4, wkft_Bytes({0xFF, 0xFF, 0, 0})},     // past the side's end
      {2, wkft_Bytes({0xFF, 0x00})},           // body longer than the side
  };
  for (const auto& d : damages) {
    ASSERT_EQ(ost_BeginStore(stream_, 0, PST_ENTRY_BYTES, 2), 0);
    ASSERT_EQ(ost_BeginSideRecord(stream_, 0), 0);
    record(OST_RECORD_SIDE_ATTRIBUTES, wkft_Pattern(8, 0));
    write("cmd");
    record(OST_RECORD_BODY_END, "");
    ASSERT_EQ(ost_EndSideRecord(stream_), 0);
    std::string bytes = fileBytes();
    ASSERT_EQ(bytes.size(), 8u + 8 + 3 + 8);
    bytes.replace(d.at, d.bytes.size(), d.bytes);
    // The bytes are changed behind the stream's back after the side was ended, so its index still
    // holds the true bounds to check against.
    ASSERT_TRUE(test_WriteHostFile(wkft_HostPath(stream_->workFile.name), bytes));
    ASSERT_EQ(ost_BeginSideRead(stream_, 0), 0);
    RecordHeader h{};
    // The refusal comes with the header, before a caller could size a body buffer by its length.
    EXPECT_EQ(ost_ReadRecordHeader(stream_, &h), -1) << d.at;
    ASSERT_EQ(ost_EndStore(stream_), 0);
  }
}
