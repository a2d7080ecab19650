// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drive D: mapped to a fresh temporary folder, with host-side helpers to furnish it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/dos/dos_files.h"
#include "platform/settings.h"
#include "tests/support/run_program.h"

namespace dos_test {

namespace fs = std::filesystem;

class DosDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Settings();
    // An 8.3 name of its own, so that its DOS name cannot shift while other tests fill /tmp.
    root_ = MakeTempDir();
    MapDrives({{'D', root_}});
    SelectDrive(4);
  }

  void TearDown() override {
    for (const auto& item : fs::recursive_directory_iterator(root_)) {
      std::error_code ignored;
      if (!item.is_symlink()) fs::permissions(item.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(root_);
    OverrideSettings(saved_);
    DosFilesInit();
  }

  // Maps exactly these letters (C: stays the host root unless given) and starts the unit anew.
  void MapDrives(std::initializer_list<std::pair<char, fs::path>> drives) {
    HostSettings settings = saved_;
    settings.driveFolders = {};
    for (const auto& [letter, folder] : drives) settings.driveFolders[letter - 'A'] = folder.string();
    OverrideSettings(settings);
    DosFilesInit();
  }

  fs::path Host(const std::string& relative) const { return root_ / relative; }

  void MakeFile(const std::string& relative, const std::string& content = "x") const {
    std::ofstream(Host(relative), std::ios::binary) << content;
  }

  void MakeDir(const std::string& relative) const { fs::create_directories(Host(relative)); }

  void MakeReadOnly(const std::string& relative) const {
    fs::permissions(Host(relative), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }

  void MakeFifo(const std::string& relative) const { ASSERT_EQ(0, mkfifo(Host(relative).c_str(), 0644)); }

  std::string ReadHost(const std::string& relative) const {
    std::ifstream in(Host(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path root_;
  HostSettings saved_;
};

}  // namespace dos_test
