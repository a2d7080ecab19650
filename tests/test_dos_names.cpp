// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos/names.h"

namespace {

// Checks the pure name rules behind the DOS drives, mostly as tables of input and expected result,
// without touching a disk. Host names arrive in UTF-8 and DOS names leave in code page 437, so
// expected values pass through Cp437 wherever they hold letters beyond ASCII. A host name that
// fits 8.3 is shown in capitals, another gets an alias from MakeAlias, and AssignDosNames settles
// both for a whole folder so that no two entries share a name. The later tables cover the other
// direction: how patterns and typed names are brought into a form that can be compared or created.
struct AliasCase {
  const char* hostName;  // UTF-8
  const char* alias;     // UTF-8 of the expected code page 437 alias
};

// Fixed values: a project keeps these names across runs and machines, so the hash must never
// change with the build, the platform or the run.
TEST(DosNames, AliasOfLongNames) {
  // An alias is up to three characters of the stem, a tilde, four characters hashed from the name,
  // and up to three of the extension after the last dot. Blanks and other dots vanish (x.y.z gives
  // XY), while characters DOS forbids or the code page lacks become underscores. The two "long
  // name" pictures differ in the hash alone.
  const AliasCase cases[] = {
      {"test long name.txt", "TES~RM1Z.TXT"},
      {"archive.tar.gz", "ARC~HTRP.GZ"},
      {"photo.jpeg", "PHO~ML08.JPE"},
      {".bashrc", "BAS~LYZJ"},
      {".config.old", "CON~TNJX.OLD"},
      {"x.y.z", "XY~EVWY.Z"},
      {"longname.html", "LON~3YV8.HTM"},
      {"a+b,c;d=e[f].txt", "A_B~MLZ0.TXT"},
      {"müll datei.bmp", "MÜL~18HT.BMP"},
      {"café.png", "CAF~VWSQ.PNG"},
      {"à la carte.doc", "ALA~MQ16.DOC"},
      {"日本語.txt", "___~WNQU.TXT"},
      {"noext.", "NOE~2TR2"},
      {"...", "~RXAS"},
      {"long name a.bmp", "LON~A5AG.BMP"},
      {"long name b.bmp", "LON~DA3C.BMP"},
  };
  for (const AliasCase& c : cases) EXPECT_EQ(Cp437(c.alias), MakeAlias(c.hostName)) << c.hostName;
}

TEST(DosNames, AliasOfBrokenUtf8ReplacesEachBadByte) {
  // Each of the two bad bytes becomes its own underscore. The literal is split because the b would
  // otherwise be read as a further digit of the hex escape.
  EXPECT_EQ("A__~", MakeAlias("a\xFF\xFE" "b.bmp").substr(0, 4));
}

TEST(DosNames, FurtherAttemptsGiveOtherTailsOfTheSameStem) {
  std::set<std::string> seen;
  for (uint32_t attempt = 0; attempt < 50; ++attempt) {
    const std::string alias = MakeAlias("picture one.bmp", attempt);
    EXPECT_EQ("PIC~", alias.substr(0, 4));
    // The stem, tilde and hash fill the first eight characters, so the extension starts at index
    // 8.
    EXPECT_EQ(".BMP", alias.substr(8));
    seen.insert(alias);
  }
  // Different attempts must give different tails, since moving on to the next attempt is how a
  // folder resolves a collision.
  EXPECT_EQ(50u, seen.size());
}

TEST(DosNames, AliasesAreValid83Names) {
  for (const char* name : {"test long name.txt", ".bashrc", "日本語.txt", "...", "a.b.c.d.e.f", "a b"}) {
    // The last value is above the signed 32-bit range, so a very large attempt must still give a
    // tail of legal length and characters.
    for (uint32_t attempt : {0u, 1u, 9u, 99999u, 4000000000u}) {
      EXPECT_TRUE(IsValid83(MakeAlias(name, attempt))) << name << " attempt " << attempt;
    }
  }
}

struct ValidCase {
  const char* name;
  bool valid;
};

TEST(DosNames, Valid83Names) {
  // Valid means one to eight characters, then optionally one dot with one to three more, already
  // in capitals. A trailing dot, a second dot, blanks, wildcards, separators and control
  // characters fail. The literal with the control character is split so that the B is not taken as
  // a hex digit.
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
  // Code page 437 has capitals for ä, ö, ü, é, å, æ, ç and ñ; the other accented letters fall back
  // to the plain capital, as à does to A, and ß stays.
  const UpperCase cases[] = {
      {"haus01.bmp", "HAUS01.BMP"}, {"äöüß", "ÄÖÜß"}, {"éåæçñ", "ÉÅÆÇÑ"},
      {"àâêèëïîìôòûùÿáíóú", "AAEEEIIIOOUUYAIOU"}, {"ÄÖÜ~$", "ÄÖÜ~$"},
  };
  for (const UpperCase& c : cases) EXPECT_EQ(Cp437(c.out), DosUpper(Cp437(c.in))) << c.in;
}

TEST(DosNames, HostNamesInCodePage437) {
  EXPECT_EQ(Cp437("MÜLL.BMP"), DosFormOfHostName("müll.bmp"));
  EXPECT_EQ("README.TXT", DosFormOfHostName("ReadMe.txt"));
  // An empty result means the name has no form in the code page, here for a missing character and
  // below for broken UTF-8; it is no name to show.
  EXPECT_EQ("", DosFormOfHostName("日本.txt"));
  EXPECT_EQ("", DosFormOfHostName("bad\xFF.txt"));
}

// The two lists run in parallel: dosNames[i] is what hostNames[i] must be shown as.
struct AssignCase {
  std::vector<std::string> hostNames;  // sorted bytewise
  std::vector<std::string> dosNames;
};

TEST(DosNames, FolderNamesKeepReal83NamesAndGiveEveryOtherItsOwnAlias) {
  const AssignCase cases[] = {
      // Real 8.3 names keep their names; the first of two that differ only in case wins.
      {{"A.BMP", "a.bmp", "b.bmp"}, {"A.BMP", MakeAlias("a.bmp"), "B.BMP"}},
      // An alias never takes a real name, even one that sorts later.
      {{"long name.txt", "lon~s4s7.txt"}, {MakeAlias("long name.txt", 1), "LON~S4S7.TXT"}},
      {{"picture one.bmp", "picture two.bmp", "picture.bmp"},
       {MakeAlias("picture one.bmp"), MakeAlias("picture two.bmp"), "PICTURE.BMP"}},
      {{".hidden", ".profile"}, {MakeAlias(".hidden"), MakeAlias(".profile")}},
      {{"HAUS01.BMP", "Haus01.bmp", "haus01.bmp"}, {"HAUS01.BMP", MakeAlias("Haus01.bmp"), MakeAlias("haus01.bmp")}},
  };
  // The second case rests on this alias being exactly the real name beside it. Should the hash
  // give another value, the two would no longer meet and the case would prove nothing.
  ASSERT_EQ("LON~S4S7.TXT", MakeAlias("long name.txt"));
  for (const AssignCase& c : cases) EXPECT_EQ(c.dosNames, AssignDosNames(c.hostNames));
}

// Returns the DOS name that one file gets among the given siblings. The folder is taken by value
// so it can be sorted, as AssignDosNames expects; name must be one of its entries, because its
// position picks the result.
std::string AliasIn(std::vector<std::string> folder, const std::string& name) {
  std::sort(folder.begin(), folder.end());
  const std::vector<std::string> dos = AssignDosNames(folder);
  return dos[static_cast<size_t>(std::find(folder.begin(), folder.end(), name) - folder.begin())];
}

// A project that names LON~DA3C.BMP must reach the same picture however the folder changes.
TEST(DosNames, AnAliasStaysWhenSiblingsComeAndGo) {
  const std::string name = "long name b.bmp";
  const std::vector<std::vector<std::string>> folders = {
      {name},
      {"long name a.bmp", name},                       // a neighbour sorting first
      {name, "long name c.bmp", "long name d.bmp"},    // neighbours sorting after
      {"LON~A5AG.BMP", "long name a.bmp", name},       // a real name on a neighbour's alias
      {"a.bmp", "b b.bmp", "long name 1.bmp", name, "zz top.bmp"},
  };
  // The alias comes from the name itself and not from a running count. Even where a real file
  // occupies the alias of "long name a.bmp" and pushes that one to another attempt, this name is
  // unaffected.
  for (const auto& folder : folders) EXPECT_EQ("LON~DA3C.BMP", AliasIn(folder, name)) << folder.size();
}

// Two names whose own aliases meet: the first in byte order keeps its own, the other takes
// its next attempt; unrelated names stay as they were.
TEST(DosNames, OnlyARealCollisionDependsOnTheNeighbours) {
  std::map<std::string, std::string> byAlias;
  std::string first, second;
  // Tries numbered names until two share an alias. They have the same stem and extension, so just
  // the four hashed characters vary, and as those have finitely many values the loop must end.
  for (int i = 0; second.empty(); ++i) {
    const std::string name = "collide " + std::to_string(i) + ".bmp";
    auto [it, fresh] = byAlias.emplace(MakeAlias(name), name);
    if (!fresh) {
      // Byte order is not the order of creation: "collide 10.bmp" sorts before "collide 9.bmp".
      // Taking min and max gives AssignDosNames the sorted input it needs.
      first = std::min(it->second, name);
      second = std::max(it->second, name);
    }
  }
  const std::vector<std::string> dos = AssignDosNames({first, second, "zz other name.bmp"});
  EXPECT_EQ(MakeAlias(first), dos[0]);
  EXPECT_EQ(MakeAlias(second, 1), dos[1]);
  EXPECT_EQ(MakeAlias("zz other name.bmp"), dos[2]);
  // Without its rival the second name returns to its first alias, so the shift to attempt 1 came
  // from the collision alone.
  EXPECT_EQ(MakeAlias(second), AliasIn({second, "zz other name.bmp"}, second)) << "alone it has its own";
}

TEST(DosNames, ManyNamesOfOneStemAreUniqueWithinAFolder) {
  std::vector<std::string> names;
  // Starting at 10000 keeps the number at five digits, so the stem has nine characters and the
  // extension four. None of the names fits 8.3, and they compete for aliases of the form
  // IMG~xxxx.JPE.
  for (int i = 0; i < 5000; ++i) names.push_back("IMG_" + std::to_string(10000 + i) + ".JPEG");
  std::sort(names.begin(), names.end());
  const std::vector<std::string> dos = AssignDosNames(names);
  const std::set<std::string> unique(dos.begin(), dos.end());
  EXPECT_EQ(names.size(), unique.size());
  for (const std::string& name : dos) EXPECT_TRUE(IsValid83(name)) << name;
}

struct EarlierCase {
  const char* what;
  std::map<std::string, std::string> earlier;  // host name -> DOS name shown before
  std::vector<std::string> hostNames;           // sorted bytewise
  std::vector<std::string> dosNames;
};

TEST(DosNames, NamesShownEarlierKeepTheirMeaning) {
  // A file still present keeps the name it was shown under, even when a better one is free. An
  // alias of a vanished file stays reserved, so that a stored reference cannot silently reach
  // another picture; a vanished file's real 8.3 name may be used again.
  const EarlierCase cases[] = {
      {"a name keeps what it was shown as", {{"long b.txt", "LONGB~1.TXT"}}, {"long a.txt", "long b.txt"},
       {MakeAlias("long a.txt"), "LONGB~1.TXT"}},
      {"the alias of a name gone is not handed on", {{"picture gone.bmp", MakeAlias("picture new.bmp")}},
       {"picture new.bmp"}, {MakeAlias("picture new.bmp", 1)}},
      {"the real name of a name gone is free for a new file", {{"neu.qvx", "NEU.QVX"}}, {"NEU.QVX"}, {"NEU.QVX"}},
      {"an alias stays when its real name comes free", {{"a.bmp", "A~1.BMP"}}, {"a.bmp"}, {"A~1.BMP"}},
      {"nothing shown earlier: as without memory", {}, {"A.BMP", "a.bmp"}, {"A.BMP", MakeAlias("a.bmp")}},
  };
  for (const EarlierCase& c : cases) EXPECT_EQ(c.dosNames, AssignDosNames(c.hostNames, c.earlier)) << c.what;
}

TEST(DosNames, SameFolderGivesSameNames) {
  std::vector<std::string> names = {"Zebra crossing.jpg", "a b", "a.bmp", "a b c", "qq.tar.gz"};
  std::sort(names.begin(), names.end());
  // Two calls on the same input must agree, so no state may carry over from one call to the next.
  EXPECT_EQ(AssignDosNames(names), AssignDosNames(names));
}

struct WildCase {
  const char* pattern;
  const char* name;
  bool match;
};

TEST(DosNames, WildcardsMatchOverTheFields) {
  // Pattern and name are compared as padded fields of eight and three. A star fills the rest of
  // its field, and a question mark also accepts padding, so A?.BMP matches A.BMP but not ABC.BMP.
  // A lone star leaves the extension field blank and therefore misses A.BMP.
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
  // Case is folded beyond ASCII too, so ü in the name has to match whichever way it is written.
  EXPECT_TRUE(WildcardMatch(Cp437("m*.bmp"), Cp437("MÜLL.BMP")));
}

struct FormCase {
  const char* typed;
  const char* lookup;
  const char* creation;
};

TEST(DosNames, TypedNamesForLookupAndCreation) {
  // Both forms drop the padding at the end of a field and cut it to eight and three. Lookup turns
  // to capitals and lets odd characters through, where they simply match no file; creation keeps
  // the typed case and gives an empty string for what must not be created, such as wildcards,
  // inner blanks, a leading dot or the folder names . and .. themselves.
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
  // Creation leaves letters beyond ASCII in their typed case as well, where lookup turns them into
  // capitals.
  EXPECT_EQ(Cp437("müll.bmp"), CreationForm(Cp437("müll.bmp")));
}

}  // namespace
