// The job side-data file: the bytes of its sections, the places and names
// it may have, and files that are refused, short or inconsistent.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/migrate.h"
#include "common/ndev.h"
#include "common/text.h"
#include "sidedata-fixture.h"

namespace {

namespace fs = std::filesystem;

// The image of a side-data file as its sections are laid out: NDEV001 with
// the version and the block, TMBINFO with the payload, then the extra block.
Bytes local_Image(const Bytes& block, const Bytes& payload, const Bytes& extra, unsigned version = 20789) {
  Bytes image;
  test_PutTag(&image, 0, "NDEV001");
  test_PutLe(&image, 16, 4, version);
  test_PutLe(&image, 20, 4, static_cast<unsigned>(block.size()));
  image.insert(image.end(), block.begin(), block.end());
  const size_t tmb = image.size();
  test_PutTag(&image, tmb, "TMBINFO");
  test_PutLe(&image, tmb + 16, 4, static_cast<unsigned>(payload.size()));
  image.insert(image.end(), payload.begin(), payload.end());
  image.insert(image.end(), extra.begin(), extra.end());
  return image;
}

class SideFileTest : public SideDataTest {
 protected:
  struct Loaded {
    BOOL result = FALSE;
    Bytes block = Bytes(NDEV_BLOCK_BYTES, 0xEE);
    Bytes payload;
    Bytes fax;
    bool payloadNull = true;
    bool faxNull = true;
    DWORD payloadLength = 12345;
  };

  Loaded load(const std::u16string& path, bool wantFax = true) {
    Loaded out;
    BYTE* payload = reinterpret_cast<BYTE*>(1);
    BYTE* fax = reinterpret_cast<BYTE*>(1);
    out.result = ndev_LoadSettings(printer_, session_, path.c_str(), 1, wantFax ? &fax : nullptr, out.block.data(),
                                   &payload, &out.payloadLength);
    out.payloadNull = payload == nullptr;
    if (payload) out.payload.assign(payload, payload + out.payloadLength);
    if (wantFax) {
      out.faxNull = fax == nullptr;
      if (fax) out.fax.assign(fax, fax + ndev_GetFaxSectionBytes(fax));
      cmn_SafeGlobalFree(fax);
    }
    cmn_SafeGlobalFree(payload);
    return out;
  }

  BOOL save(const std::u16string& path, const Bytes& block, const Bytes& payload, const Bytes& extra) {
    return ndev_SaveSettings(printer_, session_, path.c_str(), 1, extra.empty() ? nullptr : extra.data(),
                             static_cast<DWORD>(extra.size()), block.data(),
                             payload.empty() ? nullptr : payload.data(), static_cast<DWORD>(payload.size()));
  }

  static void expectFailedLoad(const Loaded& loaded) {
    EXPECT_FALSE(loaded.result);
    EXPECT_TRUE(loaded.payloadNull);
    EXPECT_TRUE(loaded.faxNull);
    EXPECT_EQ(loaded.payloadLength, 0u);
    EXPECT_EQ(loaded.block, Bytes(NDEV_BLOCK_BYTES, 0));
  }
};

TEST_F(SideFileTest, SaveTruncatesAnExistingFileAndWritesTheSectionsInOrder) {
  const std::u16string path = tempPath(u"VTF3A.tmp");
  ASSERT_TRUE(makeFile(path, std::string(20000, 'x')));
  const Bytes block = test_NonDevPattern(5);
  const Bytes payload = {1, 2, 3, 4, 5};
  const Bytes fax = test_FaxSection(2, 9);
  ASSERT_TRUE(save(path, block, payload, fax));
  const std::string written = readFile(path);
  EXPECT_EQ(written, test_AsString(local_Image(block, payload, fax)));
  ASSERT_EQ(written.size(), 24u + 3888 + 20 + 5 + 1442 + 2 * 742);
  // The two headers, byte for byte.
  EXPECT_EQ(test_HexLower(written.data(), 24), "4e00440045005600300030003100000035510000300f0000");
  EXPECT_EQ(test_HexLower(written.data() + 3912, 20), "54004d00420049004e0046004f00000005000000");

  const Loaded loaded = load(path);
  ASSERT_TRUE(loaded.result);
  Bytes expectedBlock = block;
  expectedBlock[0] = 0x35;  // the first WORD reads 20789 after a load
  expectedBlock[1] = 0x51;
  EXPECT_EQ(loaded.block, expectedBlock);
  EXPECT_EQ(loaded.payload, payload);
  EXPECT_EQ(loaded.fax, fax);
}

TEST_F(SideFileTest, EmptyPayloadAndNoFaxData) {
  const std::u16string path = tempPath(u"ddm0001.tmp");
  ASSERT_TRUE(makeFile(path, ""));
  const Bytes block = test_NonDevPattern(0x40);
  ASSERT_TRUE(save(path, block, {}, {}));
  EXPECT_EQ(readFile(path), test_AsString(local_Image(block, {}, {})));
  const Loaded loaded = load(path);
  ASSERT_TRUE(loaded.result);
  EXPECT_TRUE(loaded.payloadNull);
  EXPECT_EQ(loaded.payloadLength, 0u);
  EXPECT_TRUE(loaded.faxNull);
}

TEST_F(SideFileTest, AMissingFileIsNotCreated) {
  const std::u16string path = tempPath(u"VTFmissing.tmp");
  EXPECT_FALSE(save(path, test_NonDevPattern(1), {}, {}));
  EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
  expectFailedLoad(load(path));
}

TEST_F(SideFileTest, PathsAcceptedAndRefused) {
  ASSERT_TRUE(CreateDirectoryW(u"c:\\work", nullptr));
  ASSERT_TRUE(SetCurrentDirectoryW(u"c:\\work"));
  struct Case {
    const char16_t* path;
    bool accepted;
  };
  const Case cases[] = {
      {u"c:\\temp\\VTF1.tmp", true},
      {u"C:\\TEMP\\vtf1.TMP", true},
      {u"c:\\temp\\ddmA7.tmp", true},
      {u"c:\\temp\\VTF.tmp", true},
      {u"c:\\windows\\VTF2.tmp", true},
      {u"c:\\windows\\system32\\DDM3.tmp", true},
      {u"c:\\work\\VTF4.tmp", true},
      {u"VTF5.tmp", true},  // relative: the current directory
      {u"c:/temp/VTF6.tmp", true},
      {u"c:\\temp\\..\\windows\\VTF7.tmp", true},
      {u"c:\\vtfdp.tmp", true},
      {u"C:\\VTFDP.TMP", true},
      {u"c:\\driver\\VTF1.tmp", false},
      {u"c:\\temp\\sub\\VTF1.tmp", false},
      {u"c:\\temp\\..\\driver\\VTF1.tmp", false},
      {u"c:\\temp\\report.tmp", false},
      {u"c:\\temp\\VTF1.txt", false},
      {u"c:\\temp\\VTF1.tmp.txt", false},
      {u"c:\\temp\\xVTF1.tmp", false},
      {u"c:\\temp\\VT.tmp", false},
      {u"c:\\temp\\VTF1:x.tmp", false},
      {u"c:\\temp\\VTF*.tmp", false},
      {u"c:\\windows\\system32\\drivers\\VTF1.tmp", false},
      {u"d:\\temp\\VTF1.tmp", false},
      {u"c:\\vtfdp2.tmp", false},
      {u"\\\\server\\share\\VTF1.tmp", false},
      {u"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ndev_IsSideDataPathAccepted(c.path), c.accepted ? TRUE : FALSE) << test_U8(c.path);
  }
  EXPECT_FALSE(ndev_IsSideDataPathAccepted(nullptr));

  // Saving and loading work in each accepted place.
  const Bytes block = test_NonDevPattern(3);
  for (const char16_t* path : {u"c:\\temp\\VTF1.tmp", u"c:\\windows\\VTF2.tmp", u"c:\\windows\\system32\\DDM3.tmp",
                               u"c:\\work\\VTF4.tmp", u"c:\\vtfdp.tmp"}) {
    ASSERT_TRUE(makeFile(path, "old"));
    EXPECT_TRUE(save(path, block, {7}, {})) << test_U8(path);
    EXPECT_TRUE(load(path).result) << test_U8(path);
  }
}

// Every refused file answers 0 for saving and loading and keeps its bytes.
TEST_F(SideFileTest, RefusedFilesAreLeftUntouched) {
  const std::string original = test_AsString(local_Image(test_NonDevPattern(8), {1, 2}, {}));
  ASSERT_EQ(tempPath(u""), u"c:\\temp\\");  // made on first use
  ASSERT_TRUE(CreateDirectoryW(u"c:\\temp\\sub", nullptr));
  // A link with an accepted name pointing at a file elsewhere.
  ASSERT_TRUE(makeFile(u"c:\\driver\\victim.dat", original));
  fs::create_symlink(hostPath(u"c:\\driver\\victim.dat"), hostPath(u"c:\\temp") + "/VTFlink.tmp");
  // A second name of a file elsewhere.
  ASSERT_TRUE(makeFile(u"c:\\driver\\victim2.dat", original));
  fs::create_hard_link(hostPath(u"c:\\driver\\victim2.dat"), hostPath(u"c:\\temp") + "/VTFhard.tmp");
  // A sparse file of 70 MiB that starts like a good image.
  const std::u16string big = u"c:\\temp\\VTFbig.tmp";
  ASSERT_TRUE(makeFile(big, original));
  {
    HANDLE file = CreateFileW(big.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_NE(SetFilePointer(file, 70 * 1024 * 1024, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    ASSERT_TRUE(SetEndOfFile(file));
    CloseHandle(file);
  }
  // A folder with an accepted name.
  ASSERT_TRUE(CreateDirectoryW(u"c:\\temp\\VTFdir.tmp", nullptr));
  for (const char16_t* path : {u"c:\\driver\\VTF1.tmp", u"c:\\temp\\sub\\VTF1.tmp", u"c:\\temp\\notes.tmp"}) {
    ASSERT_TRUE(makeFile(path, original));
  }

  for (const char16_t* path : {u"c:\\driver\\VTF1.tmp", u"c:\\temp\\sub\\VTF1.tmp", u"c:\\temp\\notes.tmp",
                               u"c:\\temp\\VTFlink.tmp", u"c:\\temp\\VTFhard.tmp", u"c:\\temp\\VTFbig.tmp",
                               u"c:\\temp\\VTFdir.tmp"}) {
    EXPECT_FALSE(save(path, test_NonDevPattern(1), {9}, {})) << test_U8(path);
    expectFailedLoad(load(path));
  }
  for (const char16_t* path : {u"c:\\driver\\VTF1.tmp", u"c:\\temp\\sub\\VTF1.tmp", u"c:\\temp\\notes.tmp",
                               u"c:\\driver\\victim.dat", u"c:\\driver\\victim2.dat"}) {
    EXPECT_EQ(readFile(path), original) << test_U8(path);
  }
  EXPECT_EQ(fs::file_size(hostPath(big)), 70u * 1024 * 1024);
  std::ifstream head(hostPath(big), std::ios::binary);
  std::string start(original.size(), '\0');
  head.read(start.data(), static_cast<std::streamsize>(start.size()));
  EXPECT_EQ(start, original);
}

// A FIFO under an accepted name, which any job could plant, and a device
// through z: are refused at once: the open never waits for a writer.
TEST_F(SideFileTest, AFifoOrADeviceIsRefusedAtOnce) {
  ASSERT_EQ(tempPath(u""), u"c:\\temp\\");
  ASSERT_EQ(mkfifo((hostPath(u"c:\\temp") + "/VTFpipe.tmp").c_str(), 0600), 0);
  for (const char16_t* path : {u"c:\\temp\\VTFpipe.tmp", u"z:\\dev\\zero"}) {
    EXPECT_TRUE(test_RunsWithin(10, [&] {
      BYTE* bytes = nullptr;
      DWORD size = 0;
      const bool refused = !ndev_ReadSideDataFile(path, &bytes, &size) && bytes == nullptr;
      const Loaded loaded = load(path);
      return refused && !loaded.result && loaded.payloadNull;
    })) << test_U8(path);
    EXPECT_FALSE(save(path, test_NonDevPattern(1), {9}, {})) << test_U8(path);
  }
}

TEST_F(SideFileTest, AFileOfExactly64MiBIsStillRead) {
  // The limit itself is allowed; the bytes behind the sections are extra
  // data the caller did not ask for.
  const std::u16string path = tempPath(u"VTFlimit.tmp");
  ASSERT_TRUE(makeFile(path, test_AsString(local_Image(test_NonDevPattern(8), {1}, {}))));
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_NE(SetFilePointer(file, 64 * 1024 * 1024, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  ASSERT_TRUE(SetEndOfFile(file));
  CloseHandle(file);
  EXPECT_TRUE(load(path, false).result);
  expectFailedLoad(load(path, true));  // with fax asked, the zeros are no fax section
}

// Files cut anywhere inside their sections answer 0 without reading past
// the bytes they have.
TEST_F(SideFileTest, ShortFilesAreRefused) {
  const Bytes full = local_Image(test_NonDevPattern(2), {1, 2, 3, 4, 5}, {});
  const size_t lengths[] = {1, 10, 16, 20, 23, 24, 25, 24 + 3887, 3912, 3913, 3912 + 16, 3912 + 19, 3912 + 20,
                            3912 + 24};
  const std::u16string path = tempPath(u"VTFshort.tmp");
  for (size_t length : lengths) {
    ASSERT_TRUE(makeFile(path, test_AsString(Bytes(full.begin(), full.begin() + length))));
    expectFailedLoad(load(path));
    expectFailedLoad(load(path, false));
  }
  ASSERT_TRUE(makeFile(path, test_AsString(full)));
  EXPECT_TRUE(load(path).result);
}

TEST_F(SideFileTest, SectionHeadersThatDoNotFitAreRefused) {
  const std::u16string path = tempPath(u"VTFbad.tmp");
  struct Case {
    const char* what;
    size_t at;
    size_t width;
    unsigned value;
  };
  const Case cases[] = {
      {"data size past the end", 20, 4, 4000},
      {"data size above the block", 20, 4, 3889},
      {"huge data size", 20, 4, 0xFFFFFFF0u},
      {"payload past the end", 3912 + 16, 4, 6},
      {"huge payload", 3912 + 16, 4, 0xFFFFFFFFu},
      {"other tag", 2, 2, 'X'},
      {"tag without its NUL", 14, 2, 'Z'},
      {"other second tag", 3912, 2, 'X'},
      {"version 20790", 16, 4, 20790},
  };
  for (const Case& c : cases) {
    Bytes image = local_Image(test_NonDevPattern(2), {1, 2, 3, 4, 5}, {});
    test_PutLe(&image, c.at, c.width, c.value);
    ASSERT_TRUE(makeFile(path, test_AsString(image)));
    SCOPED_TRACE(c.what);
    expectFailedLoad(load(path));
  }
}

TEST_F(SideFileTest, OlderAndNewerVersions) {
  const std::u16string path = tempPath(u"VTFver.tmp");
  Bytes defaults(NDEV_BLOCK_BYTES, 0);
  ASSERT_TRUE(ndev_GetDefaultNonDevData(printer_, defaults.data()));
  // The defaults must differ from the caller's fill for the check to mean anything.
  ASSERT_NE(Bytes(defaults.begin() + 3000, defaults.end()), Bytes(NDEV_BLOCK_BYTES - 3000, 0xEE));
  // An older, shorter block is completed by the defaults; its own bytes go
  // over them and the version word becomes the current one.
  for (unsigned version : {20000u, 20788u}) {
    SCOPED_TRACE(version);
    ASSERT_TRUE(makeFile(path, test_AsString(local_Image(Bytes(3000, 0x11), {7, 8}, {}, version))));
    const Loaded loaded = load(path);
    ASSERT_TRUE(loaded.result);
    Bytes expected = defaults;
    std::fill(expected.begin(), expected.begin() + 3000, BYTE{0x11});
    expected[0] = 0x35;
    expected[1] = 0x51;
    EXPECT_EQ(loaded.block, expected);
    EXPECT_EQ(loaded.payload, (Bytes{7, 8}));
  }
  // A later layout is refused, whatever its size.
  ASSERT_TRUE(makeFile(path, test_AsString(local_Image(test_NonDevPattern(1), {}, {}, 20790))));
  expectFailedLoad(load(path));
  ASSERT_TRUE(makeFile(path, test_AsString(local_Image(Bytes(3000, 0x11), {}, {}, 20790))));
  expectFailedLoad(load(path));
  // An older section that does not fit fails the load with the block cleared.
  Bytes cut = local_Image(Bytes(3000, 0x11), {}, {}, 20000);
  test_PutLe(&cut, 20, 4, 3889);
  ASSERT_TRUE(makeFile(path, test_AsString(cut)));
  expectFailedLoad(load(path));
  // The current version with a shorter block: its bytes are taken, the
  // rest of the caller's block stays.
  ASSERT_TRUE(makeFile(path, test_AsString(local_Image(Bytes(3000, 0x11), {}, {}))));
  const Loaded loaded = load(path);
  ASSERT_TRUE(loaded.result);
  EXPECT_EQ(loaded.block[0], 0x35);
  EXPECT_EQ(loaded.block[1], 0x51);
  EXPECT_EQ(loaded.block[2999], 0x11);
  EXPECT_EQ(loaded.block[3000], 0xEE);
}

TEST_F(SideFileTest, FaxSectionMustMatchItsCount) {
  const std::u16string path = tempPath(u"VTFfax.tmp");
  const Bytes block = test_NonDevPattern(4);
  Bytes fax = test_FaxSection(3, 1);
  for (int delta : {-1, 1}) {
    Bytes wrong = fax;
    if (delta < 0) {
      wrong.pop_back();
    } else {
      wrong.push_back(0);
    }
    ASSERT_TRUE(makeFile(path, test_AsString(local_Image(block, {6}, wrong))));
    expectFailedLoad(load(path));
    // Without fax data asked for, the bytes behind TMBINFO are not looked at.
    EXPECT_TRUE(load(path, false).result);
  }
  Bytes badTag = fax;
  badTag[0] = 'Q';
  ASSERT_TRUE(makeFile(path, test_AsString(local_Image(block, {6}, badTag))));
  expectFailedLoad(load(path));
  ASSERT_TRUE(makeFile(path, test_AsString(local_Image(block, {6}, Bytes(100, 0)))));
  expectFailedLoad(load(path));  // shorter than a fax header
  ASSERT_TRUE(makeFile(path, test_AsString(local_Image(block, {6}, fax))));
  const Loaded loaded = load(path);
  ASSERT_TRUE(loaded.result);
  EXPECT_EQ(loaded.fax, fax);
}

TEST_F(SideFileTest, SaveRefusesInconsistentArguments) {
  const std::u16string path = tempPath(u"VTFargs.tmp");
  ASSERT_TRUE(makeFile(path, "keep"));
  const Bytes block = test_NonDevPattern(1);
  const BYTE data[4] = {1, 2, 3, 4};
  // A payload or an extra block given with length 0, and lengths without data.
  EXPECT_FALSE(ndev_SaveSettings(printer_, session_, path.c_str(), 1, nullptr, 0, block.data(), data, 0));
  EXPECT_FALSE(ndev_SaveSettings(printer_, session_, path.c_str(), 1, data, 0, block.data(), nullptr, 0));
  EXPECT_FALSE(ndev_SaveSettings(printer_, session_, path.c_str(), 1, nullptr, 0, block.data(), nullptr, 4));
  EXPECT_FALSE(ndev_SaveSettings(printer_, session_, path.c_str(), 1, nullptr, 4, block.data(), nullptr, 0));
  EXPECT_FALSE(ndev_SaveSettings(printer_, session_, path.c_str(), 1, nullptr, 0, nullptr, nullptr, 0));
  EXPECT_EQ(readFile(path), "keep");
  // A payload asked for without its length.
  BYTE* payload = nullptr;
  Bytes out(NDEV_BLOCK_BYTES);
  EXPECT_FALSE(ndev_LoadSettings(printer_, session_, path.c_str(), 1, nullptr, out.data(), &payload, nullptr));
  EXPECT_FALSE(ndev_LoadSettings(printer_, session_, path.c_str(), 1, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(SideFileTest, PayloadMayBeDropped) {
  const std::u16string path = tempPath(u"VTFdrop.tmp");
  ASSERT_TRUE(makeFile(path, test_AsString(local_Image(test_NonDevPattern(4), {1, 2, 3}, {}))));
  Bytes block(NDEV_BLOCK_BYTES);
  DWORD length = 0;
  EXPECT_TRUE(ndev_LoadSettings(printer_, session_, path.c_str(), 1, nullptr, block.data(), nullptr, &length));
  EXPECT_EQ(length, 3u);
  EXPECT_TRUE(ndev_LoadSettings(printer_, session_, path.c_str(), 1, nullptr, block.data(), nullptr, nullptr));
}

}  // namespace
