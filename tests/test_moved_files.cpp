// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dos/moved_files.h"

#include <gtest/gtest.h>

#include "tests/dos_fixture.h"

namespace {

using dos_test::DosDriveTest;

// D:\MOVED holds a project and its pictures; the names stored in it point where they were.
TEST_F(DosDriveTest, APictureMissingUnderItsStoredNameIsFoundBesideTheProject) {
  MakeDir("MOVED/SUB");
  // OLD is a folder that still exists, so one case can store a name in it that is still valid,
  // while C:\GONE is never made.
  MakeDir("OLD");
  MakeFile("MOVED/P.QVX");
  MakeFile("MOVED/A.BMP");
  MakeFile("MOVED/B.BMP");
  // B.BMP now lies in both folders. Only this shows that a stored name that still works wins over
  // the picture beside the project.
  MakeFile("OLD/B.BMP");
  const std::string project = "D:\\MOVED\\P.QVX";
  struct Case {
    const char* what;
    std::string stored, project, found;
  };
  // Where nothing is found, the stored name must come back unchanged. A found name keeps its
  // stored spelling: C:\GONE\a.bmp gives D:\MOVED\a.bmp, though the file was made as A.BMP.
  const Case cases[] = {
      {"moved with the project", "C:\\GONE\\A.BMP", project, "D:\\MOVED\\A.BMP"},
      {"in any case", "C:\\GONE\\a.bmp", project, "D:\\MOVED\\a.bmp"},
      {"a name without a folder", "A.BMP", project, "D:\\MOVED\\A.BMP"},
      {"the stored name still works", "D:\\OLD\\B.BMP", project, "D:\\OLD\\B.BMP"},
      {"nothing beside the project either", "C:\\GONE\\NONE.BMP", project, "C:\\GONE\\NONE.BMP"},
      {"a folder of that name is no picture", "C:\\GONE\\SUB", project, "C:\\GONE\\SUB"},
      {"no project name", "C:\\GONE\\A.BMP", "", "C:\\GONE\\A.BMP"},
      {"a project name without a folder", "C:\\GONE\\A.BMP", "P.QVX", "C:\\GONE\\A.BMP"},
      {"a project one folder up, without it", "C:\\GONE\\P.QVX", "D:\\MOVED\\..\\X.QVX", "C:\\GONE\\P.QVX"},
      {"no name stored", "", project, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NameBesideProject(c.stored, c.project), c.found) << c.what;
}

}  // namespace
