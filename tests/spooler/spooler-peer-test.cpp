// What one process writes to the spooler, another process reads at once:
// printer data, forms, a job's record and bytes, and the access settings.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "spooler-fixture.h"

namespace {

// Runs the peer on this test's machine; its exit code, stdout in *output.
int local_RunPeer(const std::string& args, std::string* output) {
  // The command goes through a shell, so callers must quote names with spaces or backslashes.
  // Error output is merged in so that a failed assertion can print it.
  std::string command = test_ProgramFolder() + "/spooler_peer " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  size_t n;
  output->clear();
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
  // The pipe has been read to its end by now, so the peer can't be stuck on a full pipe while
  // pclose waits for it. An exit code of 3 comes back as 3; a peer ended by a signal gives -1.
  int rc = pclose(pipe);
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace

TEST_F(SpoolerTest, ASecondProcessReadsDataFormsAndJob) {
  // Stored in little-endian order, so the peer prints 00030000.
  DWORD size = 0x0300;
  BYTE blob[3] = {0xDE, 0xAD, 0x01};
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"PeerBlob"), REG_BINARY, blob, 3), 0u);
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"PeerSize"), REG_DWORD, (LPBYTE)&size, 4), 0u);
  FORM_INFO_1W form{};
  form.pName = const_cast<LPWSTR>(u"Ticket");
  form.Size = {80000, 150000};
  form.ImageableArea = {1000, 1000, 79000, 149000};
  ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&form)));
  // The clock is fixed before the job starts, which makes its submitted time predictable:
  // 2024-05-06 07:08:09 is 133594528890000000 in 100 ns steps since 1601. The third field is the
  // day of the week, not the day.
  const SYSTEMTIME at{2024, 5, 0, 6, 7, 8, 9, 0};
  plat_SetFixedTime(&at, 0);
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"Peer job"), nullptr, nullptr};
  DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u);
  DWORD written = 0;
  ASSERT_TRUE(StartPagePrinter(printer_));
  // The data starts with a NUL byte, so the length has to be given as 5; the peer must show all of
  // it as 0001504a4c.
  ASSERT_TRUE(WritePrinter(printer_, (LPVOID) "\x00\x01PJL", 5, &written));
  ASSERT_TRUE(EndPagePrinter(printer_));
  ASSERT_TRUE(EndDocPrinter(printer_));
  // The peer's request for full access now ends in 5, ERROR_ACCESS_DENIED, while printer_, opened
  // earlier, can still delete a value below.
  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(kPrinter, PLAT_SPL_DENY_FULL_ACCESS));

  std::string output;
  ASSERT_EQ(local_RunPeer("'Orim Office' peerblob " + std::to_string(job), &output), 0) << output;
  EXPECT_EQ(output,
            "data:\n"
            "PeerBlob REG_BINARY 3 dead01\n"
            "PeerSize REG_DWORD 4 00030000\n"
            "value: 0 3 dead01\n"
            "forms: 119\n"
            "form Ticket 0 80000 150000\n"
            "full access: 5\n"
            "last job: 1\n"
            "record:\n"
            "id=1\ndocument=Peer job\nuser=user\nprinter=Orim Office\ndatatype=RAW\nstate=done\npages=1\nbytes=5\n"
            "printerSerial=1\npaused=0\nsubmitted=133594528890000000\n"
            "bytes: 0001504a4c\n");

  // And the peer's view follows the next change at once.
  ASSERT_EQ(DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"PeerBlob")), 0u);
  ASSERT_EQ(local_RunPeer("'Orim Office' PeerBlob " + std::to_string(job), &output), 0) << output;
  // Status 2 is ERROR_FILE_NOT_FOUND, with 0 bytes and no hex after it.
  EXPECT_NE(output.find("data:\nPeerSize REG_DWORD 4 00030000\nvalue: 2 0 \n"), std::string::npos) << output;
}

// Here the peer is the writer: its value and its form are read back through the handle this
// process opened before the peer ran.
TEST_F(SpoolerTest, WhatASecondProcessWritesIsSeenAtOnce) {
  std::string output;
  ASSERT_EQ(local_RunPeer("'Orim Office' FromPeer 0 FromPeer", &output), 0) << output;
  EXPECT_NE(output.find("value: 0 4 e75e0000\n"), std::string::npos) << output;
  EXPECT_EQ(value(u"frompeer"), (std::vector<BYTE>{0xE7, 0x5E, 0, 0}));
  DWORD needed = 0;
  EXPECT_FALSE(GetFormW(printer_, const_cast<LPWSTR>(u"Peer Form"), 1, nullptr, 0, &needed));
  // This error already proves the form is there, as an unknown name would give
  // ERROR_INVALID_FORM_NAME.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> form(needed);
  ASSERT_TRUE(GetFormW(printer_, const_cast<LPWSTR>(u"Peer Form"), 1, form.data(), needed, &needed));
  FORM_INFO_1W info;
  memcpy(&info, form.data(), sizeof info);
  EXPECT_EQ(info.Size.cy, 60000);
  EXPECT_EQ(info.Flags, FORM_USER);
}

TEST_F(SpoolerTest, ASecondProcessReadsKeyedData) {
  BYTE one = 1;
  ASSERT_EQ(SetPrinterDataExW(printer_, u"DsDriver", u"printStaplingSupported", REG_BINARY, &one, 1), 0u);
  std::string output;
  // Inside single quotes the shell leaves the backslash alone, so key and name reach the peer as
  // one argument.
  ASSERT_EQ(local_RunPeer("'Orim Office' 'DsDriver\\printStaplingSupported' 0", &output), 0) << output;
  EXPECT_NE(output.find("data:\nDsDriver\\printStaplingSupported REG_BINARY 1 01\nvalue: 0 3 01\n"),
            std::string::npos)
      << output;
}

// Three processes change the same printer's data at once; the machine-wide
// write lock keeps every change.
TEST_F(SpoolerTest, ConcurrentWritersLoseNoValue) {
  std::string peer = test_ProgramFolder() + "/spooler_peer 'Orim Office' x 0 ";
  // popen returns without waiting, so both peers can write while the loop below adds this
  // process's own 40 values.
  FILE* first = popen((peer + "burst:P 2>&1").c_str(), "r");
  FILE* second = popen((peer + "burst:Q 2>&1").c_str(), "r");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  for (DWORD i = 0; i < 40; ++i) {
    std::u16string name = u"R" + test_W(std::to_string(i).c_str());
    EXPECT_EQ(SetPrinterDataW(printer_, name.data(), REG_DWORD, (LPBYTE)&i, 4), 0u);
  }
  // pclose waits for the peer to exit, so the dump must come after both calls or it could miss
  // late writes.
  EXPECT_EQ(pclose(first), 0);
  EXPECT_EQ(pclose(second), 0);
  std::string text = dump();
  for (const char* stem : {"P", "Q", "R"}) {
    for (int i = 0; i < 40; ++i) {
      // The text after the number keeps P1 from being satisfied by P10.
      EXPECT_NE(text.find(std::string(stem) + std::to_string(i) + " REG_DWORD 4 "), std::string::npos) << stem << i;
    }
  }
  // Three writers with 40 values each make 120 lines, so a duplicate or stray entry would fail
  // here.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 120);
}
