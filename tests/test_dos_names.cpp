// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_names.h"

namespace {

struct AliasCase {
  const char* hostName;  // UTF-8
  uint32_t number;
  const char* alias;     // UTF-8 of the expected code page 437 alias
};

TEST(DosNames, AliasOfLongNames) {
  const AliasCase cases[] = {
      {"test long name.txt", 2, "TESTLO~2.TXT"},
      {"archive.tar.gz", 1, "ARCHIV~1.GZ"},
      {"photo.jpeg", 1, "PHOTO~1.JPE"},
      {".bashrc", 1, "BASHRC~1"},
      {".config.old", 1, "CONFIG~1.OLD"},
      {"x.y.z", 3, "XY~3.Z"},
      {"readme", 10, "READM~10"},
      {"longname.html", 123456, "L~123456.HTM"},
      {"a+b,c;d=e[f].txt", 1, "A_B_C_~1.TXT"},
      {"müll datei.bmp", 1, "MÜLLDA~1.BMP"},
      {"café.png", 1, "CAFÉ~1.PNG"},
      {"à la carte.doc", 1, "ALACAR~1.DOC"},
      {"日本語.txt", 1, "___~1.TXT"},
      {"noext.", 1, "NOEXT~1"},
      {"...", 1, "~1"},
  };
  for (const AliasCase& c : cases) {
    EXPECT_EQ(Cp437(c.alias), MakeAlias(c.hostName, c.number)) << c.hostName << " ~" << c.number;
  }
}

TEST(DosNames, AliasOfBrokenUtf8ReplacesEachBadByte) {
  EXPECT_EQ("A__B~1.BMP", MakeAlias("a\xFF\xFE" "b.bmp", 1));
}

TEST(DosNames, AliasesAreValid83Names) {
  for (const char* name : {"test long name.txt", ".bashrc", "日本語.txt", "...", "a.b.c.d.e.f"}) {
    for (uint32_t number : {1u, 9u, 10u, 99999u, 999999u}) {
      EXPECT_TRUE(IsValid83(MakeAlias(name, number))) << name << " ~" << number;
    }
  }
}

struct ValidCase {
  const char* name;
  bool valid;
};

TEST(DosNames, Valid83Names) {
  const ValidCase cases[] = {
      {"A.BMP", true},         {"HAUS01.BMP", true},  {"ABCDEFGH.IJK", true}, {"~FLIST1.$$$", true},
      {"NOEXT", true},         {"A-B_C!.{}~", true},  {"ABCDEFGHI", false},   {"A.BMPX", false},
      {"A.", false},           {".BASHRC", false},    {"A.B.C", false},       {"", false},
      {"a.bmp", false},        {"A B.BMP", false},    {"A+B.BMP", false},     {"A?.BMP", false},
      {"A*.BMP", false},       {"A\\B", false},       {"A:B", false},         {"A\x01" "B", false},
  };
  for (const ValidCase& c : cases) EXPECT_EQ(c.valid, IsValid83(c.name)) << c.name;
  EXPECT_TRUE(IsValid83(Cp437("MÜLL.BMP")));
  EXPECT_FALSE(IsValid83(Cp437("müll.bmp")));
}

struct UpperCase {
  const char* in;   // UTF-8
  const char* out;  // UTF-8
};

TEST(DosNames, UpperCaseAsDos) {
  const UpperCase cases[] = {
      {"haus01.bmp", "HAUS01.BMP"}, {"äöüß", "ÄÖÜß"}, {"éåæçñ", "ÉÅÆÇÑ"},
      {"àâêèëïîìôòûùÿáíóú", "AAEEEIIIOOUUYAIOU"}, {"ÄÖÜ~$", "ÄÖÜ~$"},
  };
  for (const UpperCase& c : cases) EXPECT_EQ(Cp437(c.out), DosUpper(Cp437(c.in))) << c.in;
}

TEST(DosNames, HostNamesInCodePage437) {
  EXPECT_EQ(Cp437("MÜLL.BMP"), DosFormOfHostName("müll.bmp"));
  EXPECT_EQ("README.TXT", DosFormOfHostName("ReadMe.txt"));
  EXPECT_EQ("", DosFormOfHostName("日本.txt"));
  EXPECT_EQ("", DosFormOfHostName("bad\xFF.txt"));
}

struct AssignCase {
  std::vector<std::string> hostNames;  // sorted bytewise
  std::vector<std::string> dosNames;
};

TEST(DosNames, FolderNamesAreUniqueAndFollowTheSortedOrder) {
  const AssignCase cases[] = {
      // Real 8.3 names keep their names; the first of two that differ only in case wins.
      {{"A.BMP", "a.bmp", "b.bmp"}, {"A.BMP", "A~1.BMP", "B.BMP"}},
      // An alias never takes a real name, even one that sorts later.
      {{"long name.txt", "longna~1.txt"}, {"LONGNA~2.TXT", "LONGNA~1.TXT"}},
      // Long names sharing a stem count on.
      {{"picture one.bmp", "picture two.bmp", "picture.bmp"}, {"PICTUR~1.BMP", "PICTUR~2.BMP", "PICTURE.BMP"}},
      {{".hidden", ".profile"}, {"HIDDEN~1", "PROFIL~1"}},
      {{"HAUS01.BMP", "Haus01.bmp", "haus01.bmp"}, {"HAUS01.BMP", "HAUS01~1.BMP", "HAUS01~2.BMP"}},
  };
  for (const AssignCase& c : cases) EXPECT_EQ(c.dosNames, AssignDosNames(c.hostNames));
}

struct EarlierCase {
  const char* what;
  std::map<std::string, std::string> earlier;  // host name -> DOS name shown before
  std::vector<std::string> hostNames;           // sorted bytewise
  std::vector<std::string> dosNames;
};

TEST(DosNames, NamesShownEarlierKeepTheirMeaning) {
  const EarlierCase cases[] = {
      {"a new neighbour sorting first does not take a shown alias",
       {{"long b.txt", "LONGB~1.TXT"}},
       {"long a.txt", "long b.txt"},
       {"LONGA~1.TXT", "LONGB~1.TXT"}},
      {"same stem", {{"picture two.bmp", "PICTUR~1.BMP"}}, {"picture one.bmp", "picture two.bmp"},
       {"PICTUR~2.BMP", "PICTUR~1.BMP"}},
      {"the alias of a name gone is not handed on", {{"picture gone.bmp", "PICTUR~1.BMP"}},
       {"picture new.bmp"}, {"PICTUR~2.BMP"}},
      {"the real name of a name gone is free for a new file", {{"neu.qvx", "NEU.QVX"}}, {"NEU.QVX"}, {"NEU.QVX"}},
      {"an alias stays when its real name comes free", {{"a.bmp", "A~1.BMP"}}, {"a.bmp"}, {"A~1.BMP"}},
      {"nothing shown earlier: as without memory", {}, {"A.BMP", "a.bmp"}, {"A.BMP", "A~1.BMP"}},
  };
  for (const EarlierCase& c : cases) EXPECT_EQ(c.dosNames, AssignDosNames(c.hostNames, c.earlier)) << c.what;
}

TEST(DosNames, AliasNumbersPastNineShortenTheBase) {
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back("same stem " + std::string(1, static_cast<char>('a' + i)) + ".txt");
  std::vector<std::string> dos = AssignDosNames(names);
  EXPECT_EQ("SAMEST~1.TXT", dos[0]);
  EXPECT_EQ("SAMEST~9.TXT", dos[8]);
  EXPECT_EQ("SAMES~10.TXT", dos[9]);
  EXPECT_EQ("SAMES~12.TXT", dos[11]);
}

TEST(DosNames, SameFolderGivesSameNames) {
  std::vector<std::string> names = {"Zebra crossing.jpg", "a b", "a.bmp", "a b c", "qq.tar.gz"};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(AssignDosNames(names), AssignDosNames(names));
}

struct WildCase {
  const char* pattern;
  const char* name;
  bool match;
};

TEST(DosNames, WildcardsMatchOverTheFields) {
  const WildCase cases[] = {
      {"*.*", "A.BMP", true},        {"*.*", "NOEXT", true},       {"*.*", "..", true},
      {"*.*", ".", true},            {"*.", "NOEXT", true},        {"*.", "A.BMP", false},
      {"*", "NOEXT", true},          {"*", "A.BMP", false},        {"*.BMP", "HAUS01.BMP", true},
      {"*.bmp", "HAUS01.BMP", true}, {"*.BMP", "HAUS01.BM", false}, {"A?.BMP", "A.BMP", true},
      {"A?.BMP", "AB.BMP", true},    {"A?.BMP", "ABC.BMP", false}, {"HAUS??.BMP", "HAUS01.BMP", true},
      {"HAUS??.BMP", "HAUS1.BMP", true}, {"HAUS??.BMP", "HAUS123.BMP", false},
      {"H*S.BMP", "HOUSE.BMP", true},  // '*' ends the field: the S is dropped
      {"*.B*", "A.BMP", true},       {"*.?", "A.B", true},         {"*.?", "A.BMP", false},
      {"A.BMP", "A.BMP", true},      {"A.BMP   ", "A.BMP", true},  {"a.bmp", "A.BMP", true},
      {"ABCDEFGHIJ.TXT", "ABCDEFGH.TXT", true},  // characters past the field are dropped
      {"????????.???", "ABCDEFGH.IJK", true},     {"", "A.BMP", false},
      {"*.*", "~FLIST1.$$$", true},
  };
  for (const WildCase& c : cases) EXPECT_EQ(c.match, WildcardMatch(c.pattern, c.name)) << c.pattern << " vs " << c.name;
  EXPECT_TRUE(WildcardMatch(Cp437("m*.bmp"), Cp437("MÜLL.BMP")));
}

struct FormCase {
  const char* typed;
  const char* lookup;
  const char* creation;
};

TEST(DosNames, TypedNamesForLookupAndCreation) {
  const FormCase cases[] = {
      {"haus01.bmp", "HAUS01.BMP", "haus01.bmp"},
      {"HAUS01.BMP  ", "HAUS01.BMP", "HAUS01.BMP"},
      {"A.BMP       ", "A.BMP", "A.BMP"},
      {"A   .BMP", "A.BMP", "A.BMP"},
      {"noext", "NOEXT", "noext"},
      {"noext.", "NOEXT", "noext"},
      {"longfilename.bitmap", "LONGFILE.BIT", "longfile.bit"},
      {"..", "..", ""},
      {".", ".", ""},
      {"", "", ""},
      {"            ", "", ""},
      {"a+b.bmp", "A+B.BMP", ""},
      {"a b.bmp", "A B.BMP", ""},
      {"a?.bmp", "A?.BMP", ""},
      {".bashrc", ".BAS", ""},
  };
  for (const FormCase& c : cases) {
    EXPECT_EQ(c.lookup, LookupForm(c.typed)) << '"' << c.typed << '"';
    EXPECT_EQ(c.creation, CreationForm(c.typed)) << '"' << c.typed << '"';
  }
  EXPECT_EQ(Cp437("MÜLL.BMP"), LookupForm(Cp437("müll.bmp")));
  EXPECT_EQ(Cp437("müll.bmp"), CreationForm(Cp437("müll.bmp")));
}

}  // namespace
