// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dos/output_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "dos_fixture.h"

namespace {

namespace fs = std::filesystem;

class OutputFolderTest : public dos_test::DosDriveTest {
 protected:
  // The folder's files once the writes are done, with nothing else beside them.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Host("OUT"))) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// An existing file keeps its host name (whatever its case) and gets the new bytes whole; a new
// one takes the typed name's case, as CreateFile gives it.
TEST_F(OutputFolderTest, WritesNewFilesAndReplacesExistingOnes) {
  MakeDir("OUT");
  MakeFile("OUT/frame01.bmp", "old contents, longer than the new");
  OutputFolder folder;
  uint8_t error = 9;
  ASSERT_TRUE(OpenOutputFolder("D:\\OUT", folder, error));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(WriteWholeFile(folder, "FRAME01.BMP", "new", 3), 0);
  EXPECT_EQ(WriteWholeFile(folder, "frame02.bmp", "two", 3), 0);
  EXPECT_EQ(ReadHost("OUT/frame01.bmp"), "new");
  EXPECT_EQ(ReadHost("OUT/frame02.bmp"), "two");
  EXPECT_EQ(Names(), (std::vector<std::string>{"frame01.bmp", "frame02.bmp"}));
}

// What CreateFile refuses is refused with its code, and the folder stays as it was.
TEST_F(OutputFolderTest, RefusalsLeaveTheFolderAsItWas) {
  MakeDir("OUT/FOLDER.BMP");
  MakeFile("OUT/LOCKED.BMP", "keep");
  MakeReadOnly("OUT/LOCKED.BMP");
  OutputFolder folder;
  uint8_t error = 0;
  ASSERT_TRUE(OpenOutputFolder("D:\\OUT", folder, error));
  EXPECT_EQ(WriteWholeFile(folder, "FOLDER.BMP", "x", 1), 5);
  EXPECT_EQ(WriteWholeFile(folder, "LOCKED.BMP", "x", 1), 5);
  EXPECT_EQ(WriteWholeFile(folder, "A*B.BMP", "x", 1), 3);
  EXPECT_EQ(ReadHost("OUT/LOCKED.BMP"), "keep");
  EXPECT_EQ(Names(), (std::vector<std::string>{"FOLDER.BMP", "LOCKED.BMP"}));
  EXPECT_FALSE(OpenOutputFolder("D:\\NOWHERE", folder, error));
  EXPECT_EQ(error, 3);
}

// Many threads at once, each file whole under its own name.
TEST_F(OutputFolderTest, SeveralThreadsWriteAtOnce) {
  MakeDir("OUT");
  OutputFolder folder;
  uint8_t error = 0;
  ASSERT_TRUE(OpenOutputFolder("D:\\OUT", folder, error));
  const std::string bytes(300000, 'q');
  std::vector<std::thread> threads;
  std::vector<uint8_t> codes(16, 99);
  for (int t = 0; t < 16; ++t)
    threads.emplace_back([&, t] {
      codes[static_cast<size_t>(t)] = WriteWholeFile(folder, std::string("F").append(std::to_string(t)).append(".BMP"), bytes.data(), bytes.size());
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 16; ++t) {
    EXPECT_EQ(codes[static_cast<size_t>(t)], 0) << t;
    EXPECT_EQ(ReadHost("OUT/F" + std::to_string(t) + ".BMP"), bytes) << t;
  }
  EXPECT_EQ(Names().size(), 16u);
}

}  // namespace
