// SPDX-License-Identifier: GPL-3.0-or-later
// The README and the program's manual page tell the same facts: the host settings a user may
// set, the form of the aliases, what closing the window does.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/dos/names.h"

namespace {

std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    found.insert((*it)[1].str());
  return found;
}

// The README's host settings for users: the table's rows, less those only tests and
// benchmarks set.
std::set<std::string> ReadmeUserSettings(const std::string& readme) {
  std::set<std::string> names;
  std::istringstream lines(readme);
  const std::regex row(R"(^\| `(QVELOR_[A-Z_]+)[=<`])");
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, row)) continue;
    if (line.find("for tests only") != std::string::npos || line.find("for benchmarks only") != std::string::npos)
      continue;
    names.insert(m[1].str());
  }
  return names;
}

TEST(Docs, ManualAndReadmeNameTheSameHostSettings) {
  const std::string readme = ReadSource("README.md");
  const std::string manual = ReadSource("docs/man/qvelor.1");
  const std::set<std::string> inReadme = ReadmeUserSettings(readme);
  ASSERT_FALSE(inReadme.empty());
  // The manual writes QVELOR_DRIVE_ LETTER as two roman/italic pieces.
  const std::set<std::string> inManual = Matches(manual, std::regex(R"((QVELOR_[A-Z]+(?:_[A-Z]+)*)_?)"));
  std::set<std::string> manualNames;
  for (std::string name : inManual) {
    if (name == "QVELOR_DRIVE") name = "QVELOR_DRIVE_";
    manualNames.insert(name);
  }
  std::set<std::string> readmeNames;
  for (std::string name : inReadme) {
    if (name.rfind("QVELOR_DRIVE_", 0) == 0) name = "QVELOR_DRIVE_";
    readmeNames.insert(name);
  }
  EXPECT_EQ(readmeNames, manualNames);
}

TEST(Docs, AliasExamplesAreTheAliasesThePathLayerMakes) {
  const std::regex example(R"(([A-Z0-9]{1,3}~[A-Z0-9]{4}\.[A-Z0-9]{1,3})[^A-Za-z0-9]{1,12}for[^A-Za-z0-9]{1,12}([a-z][a-z0-9 .]*[a-z0-9]))");
  for (const char* doc : {"README.md", "docs/man/qvelor.1"}) {
    SCOPED_TRACE(doc);
    // Roff's font macros at the start of a line are markup, not words.
    const std::string text = std::regex_replace(ReadSource(doc), std::regex(R"(\n\.[A-Z]{1,2} )"), " ");
    int examples = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), example); it != std::sregex_iterator(); ++it) {
      EXPECT_EQ((*it)[1].str(), MakeAlias((*it)[2].str())) << "for " << (*it)[2].str();
      ++examples;
    }
    EXPECT_GT(examples, 0);
    // The numbered form of other systems' aliases is not ours.
    EXPECT_FALSE(std::regex_search(text, std::regex(R"([A-Z]{1,6}~[0-9]\.[A-Z]{3})")));
  }
}

TEST(Docs, BothSayThatClosingTheWindowAsksFirst) {
  for (const char* doc : {"README.md", "docs/man/qvelor.1"}) {
    SCOPED_TRACE(doc);
    const std::string text = ReadSource(doc);
    EXPECT_NE(text.find("? Really Exit ?"), std::string::npos);
    EXPECT_EQ(text.find("Closing the window ends"), std::string::npos);
  }
}

}  // namespace
