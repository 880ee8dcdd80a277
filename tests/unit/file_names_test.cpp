// The completion of the definition file name, with and without the search
// along PATH, and the two upper-casings: German for names, a to z for
// tokens and keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/run.h"
#include "platform/paths.h"
#include "support/test_run.h"
#include "support/test_system.h"

namespace bausatz::testing {
namespace {

// The rows hold UTF-8 on both sides: Cp converts the input before the call and Utf converts the
// result back, so the expectations can be read as they are written.
struct UpcaseCase {
  std::string in, out;  // UTF-8
};

TEST(FrameUpcaseGerman, UpcasesLettersAndTheThreeUmlautsOnly) {
  // The ß and the accented é, à and è stay while the letters around them change, so "straße" gives
  // "STRAßE". Capitals, digits and punctuation must come through untouched, and an empty string
  // stays empty.
  const UpcaseCase cases[] = {
      {"straße", "STRAßE"},
      {"Bücher", "BÜCHER"},
      {"äöü ÄÖÜ", "ÄÖÜ ÄÖÜ"},
      {"café à la crème", "CAFé à LA CRèME"},
      {"az AZ 09 _-./\\", "AZ AZ 09 _-./\\"},
      {"", ""},
  };
  for (const UpcaseCase& c : cases) EXPECT_EQ(Utf(UpcaseGerman(Cp(c.in))), c.out) << c.in;
}

TEST(FrameUpcaseGerman, LeavesEveryOtherByteUnchanged) {
  // The counter is an int because an unsigned char wraps from 255 to 0 and would never reach 256.
  for (int b = 0; b < 256; ++b) {
    auto c = static_cast<unsigned char>(b);
    unsigned char expected = c;
    if (c >= 'a' && c <= 'z') expected = static_cast<unsigned char>(c - 32);
    // In code page 437 the small ä, ö and ü lie 10, 5 and 25 below their capitals, so no common
    // offset works as it does for a to z.
    if (c == 0x84) expected = 0x8E;
    if (c == 0x94) expected = 0x99;
    if (c == 0x81) expected = 0x9A;
    EXPECT_EQ(UpcaseGermanChar(c), expected) << b;
  }
}

// Tokens and keys: a to z only, the umlauts stay.
TEST(FrameUpcaseAscii, UpcasesAToZAndLeavesEveryOtherByte) {
  for (int b = 0; b < 256; ++b) {
    auto c = static_cast<unsigned char>(b);
    const unsigned char expected = c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
    EXPECT_EQ(UpcaseAsciiChar(c), expected) << b;
    // The string form must agree with the character form for each byte. The constructor with a
    // count also makes a one-byte string of byte 0, which a C string could not hold.
    EXPECT_EQ(UpcaseAscii(std::string(1, static_cast<char>(c))), std::string(1, static_cast<char>(expected))) << b;
  }
  // The ü stays small here, where UpcaseGerman turns the same word into "BÜCHER".
  EXPECT_EQ(Utf(UpcaseAscii(Cp("Bücher straße"))), "BüCHER STRAßE");
}

// A run with the program in /prog/dir/bausatz.
struct Names {
  Names() : run(console, 1u << 20) { SetProgramDirectory(run, "/prog/dir/", "bausatz"); }
  // ResolveFileName completes the name in place, so the call works on a converted copy.
  std::string Resolve(const std::string& name) {
    std::string n = Cp(name);
    ResolveFileName(run, n, ".DAT");
    return Utf(n);
  }
  // Declared before run, so it is constructed first and destroyed last; run is handed the console
  // in its constructor.
  MemoryConsole console;
  bausatz::Run run;
};

struct ResolveCase {
  std::string name, expected;  // UTF-8
};

TEST(FrameResolveFileName, WithoutSearchCompletesWithTheProgramDirectory) {
  const std::string longName(70, 'x');
  // An empty name becomes the program's name with the extension, but "brief" gets no extension
  // added. A name that contains a slash keeps its own directory, even if it is only "./".
  const ResolveCase cases[] = {
      {"", "/PROG/DIR/BAUSATZ.DAT"},
      {"brief", "/PROG/DIR/BRIEF"},
      {"brief.txt", "/PROG/DIR/BRIEF.TXT"},
      {"straße.dat", "/PROG/DIR/STRAßE.DAT"},
      {"a/brief.dat", "A/BRIEF.DAT"},
      {"/home/anna/brief.dat", "/HOME/ANNA/BRIEF.DAT"},
      {"./brief", "./BRIEF"},
      {"a:brief.dat", "/PROG/DIR/A:BRIEF.DAT"},  // no drives: a colon is a character
      {longName, "/PROG/DIR/" + std::string(70, 'X')},
  };
  for (const ResolveCase& c : cases) {
    Names n;
    EXPECT_EQ(n.Resolve(c.name), c.expected) << c.name;
  }
}

const std::string kSep(1, kSearchListSeparator);

// Sets PATH for the test and puts the old value back.
class ScopedPath {
 public:
  // The old value is read in the initializer, before the body overwrites it. No value means a null
  // pointer and an unset PATH, which is a different case from an empty one.
  explicit ScopedPath(const std::optional<std::string>& value) : old_(testing::GetEnvironment("PATH")) {
    testing::SetEnvironment("PATH", value ? value->c_str() : nullptr);
  }
  ~ScopedPath() { testing::SetEnvironment("PATH", old_ ? old_->c_str() : nullptr); }
  // A copy would put the old PATH back at its own end, while the first object is still in use.
  ScopedPath(const ScopedPath&) = delete;
  ScopedPath& operator=(const ScopedPath&) = delete;

 private:
  std::optional<std::string> old_;
};

// Works in a temporary directory: "cwd" is the current directory, "d1" and
// "d2" are PATH directories, "prog" the program's directory.
class FrameSearchPath : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"cwd", "d1", "d2", "prog"}) std::filesystem::create_directory(dir.File(d));
    // Saved before the change below, since TearDown has to go back there. The current directory
    // belongs to the whole process and would otherwise carry over into later tests.
    before = std::filesystem::current_path();
    std::filesystem::current_path(dir.File("cwd"));
    // Only the directory is replaced; the program name stays "bausatz", so an empty name still
    // asks for bausatz.DAT.
    SetProgramDirectory(names.run, dir.File("prog") + "/", FileNames(names.run).programName);
    RunOptions options = Options(names.run);
    options.searchPath = true;
    SetOptions(names.run, options);
  }
  void TearDown() override { std::filesystem::current_path(before); }
  // The separator goes only between entries: d1 and d2 give the path of d1, one separator, then
  // the path of d2.
  std::string Path(std::initializer_list<const char*> dirs) {
    std::string p;
    for (const char* d : dirs) p += (p.empty() ? "" : kSep) + dir.File(d);
    return p;
  }
  // The temporary directory's own path is upper-cased with the rest of the result, so expectations
  // have to go through the same conversion.
  std::string Up(const std::string& name) { return Utf(UpcaseGerman(Cp(name))); }

  TempDir dir;
  Names names;
  std::filesystem::path before;
};

TEST_F(FrameSearchPath, CurrentDirectoryComesBeforePath) {
  dir.Write("cwd/bausatz.DAT", "");
  dir.Write("d1/bausatz.DAT", "");
  ScopedPath path(Path({"d1"}));
  // A hit in the current directory is given without any directory before it.
  EXPECT_EQ(names.Resolve(""), "BAUSATZ.DAT");
}

TEST_F(FrameSearchPath, PathDirectoriesAreSearchedFromFirstToLast) {
  dir.Write("d1/bausatz.DAT", "");
  dir.Write("d2/bausatz.DAT", "");
  ScopedPath path(Path({"d1", "d2"}));
  EXPECT_EQ(names.Resolve(""), Up(JoinPath(dir.File("d1"), "bausatz.DAT")));
}

TEST_F(FrameSearchPath, SkipsDirectoriesEmptyEntriesAndMissingDirectories) {
  std::filesystem::create_directory(dir.File("d1/brief.dat"));  // a directory, not a file
  dir.Write("d2/brief.dat", "");
  // The list has empty entries at its start, middle and end, a missing directory, and d1, where
  // the wanted name is a directory. The slash after d2 must not be doubled in the result.
  ScopedPath path(kSep + kSep + dir.File("fehlt") + kSep + dir.File("d1") + kSep + kSep + dir.File("d2") + "/" + kSep);
  EXPECT_EQ(names.Resolve("brief.dat"), Up(dir.File("d2") + "/brief.dat"));
}

TEST_F(FrameSearchPath, FindsNamesRegardlessOfCase) {
  dir.Write("d1/Brief.Dat", "");
  ScopedPath path(Path({"d1"}));
  EXPECT_EQ(names.Resolve("BRIEF.DAT"), Up(JoinPath(dir.File("d1"), "BRIEF.DAT")));
}

TEST_F(FrameSearchPath, NameWithDirectoryIsLookedForByItsOwnPathFirst) {
  std::filesystem::create_directory(dir.File("cwd/sub"));
  dir.Write("cwd/sub/brief.dat", "");
  std::filesystem::create_directory(dir.File("d1/sub"));
  dir.Write("d1/sub/brief.dat", "");
  ScopedPath path(Path({"d1"}));
  EXPECT_EQ(names.Resolve("sub/brief.dat"), "SUB/BRIEF.DAT");
}

TEST_F(FrameSearchPath, NotFoundGivesTheCandidateAndIgnoresTheProgramDirectory) {
  dir.Write("prog/bausatz.DAT", "");
  // Three lists that lead to no hit: directories without the file, an empty PATH and an unset one.
  // The file in prog must not be found in any of them.
  const std::optional<std::string> paths[] = {Path({"d1", "d2"}), std::string(), std::nullopt};
  for (const auto& p : paths) {
    ScopedPath path(p);
    EXPECT_EQ(names.Resolve(""), "BAUSATZ.DAT") << p.value_or("(unset)");
    EXPECT_EQ(names.Resolve("brief"), "BRIEF") << p.value_or("(unset)");
  }
}

TEST_F(FrameSearchPath, ResultIsTheWholePath) {
  std::string deep = dir.File("d1");
  // Each pass adds 13 characters, as in "/verzeichnis0", and creates that level at once, because
  // create_directory makes only the last part of a path.
  for (int i = 0; deep.size() < 90; ++i) {
    deep += "/verzeichnis" + std::to_string(i);
    std::filesystem::create_directory(deep);
  }
  // Write takes a path relative to dir, so the directory's path and the slash after it are cut
  // off.
  dir.Write(deep.substr(dir.path().size() + 1) + "/bausatz.DAT", "");
  ScopedPath path(deep);
  EXPECT_EQ(names.Resolve(""), Up(JoinPath(deep, "bausatz.DAT")));
}

TEST(FrameResolveFileName, WholeRunFindsTheDefinitionFileAlongPath) {
  TestRun t;
  std::filesystem::create_directory(t.dir.File("bin"));
  t.dir.Write("bin/Bausatz.dat", "brief.txt b Brief\r\n_!\r\nHallo\r\n");
  ScopedPath path("/nonexistent" + kSep + t.dir.File("bin"));
  EXPECT_EQ(t.Start({"/p", "/K"}), 0) << t.Screen();
  // The file on disk is "Bausatz.dat", yet the expectation is built from "bausatz.DAT": the match
  // ignores case.
  EXPECT_EQ(FileNames(t.run).definition, UpcaseGerman(JoinPath(t.dir.File("bin"), "bausatz.DAT")));
  EXPECT_EQ(t.dir.Read("brief.txt"), "Hallo\r\n");
}

TEST(FrameResolveFileName, AlongPathANameCp437CannotHoldIsTheOneGiven) {
  // "©" sorts before "€", and both are "?" in CP437.
  TestRun t;
  std::filesystem::create_directory(Utf8Path(t.dir.File("bin-€")));
  // Both names read "brief-?.dat" in CP437, so a comparison made there could take this file
  // instead of the one asked for. The text "falsch" in the output would show it.
  t.dir.Write("bin-€/brief-©.dat", "brief.txt\r\n_!\r\nfalsch\r\n");
  t.dir.Write("bin-€/brief-€.dat", "brief.txt\r\n_!\r\nHallo\r\n");
  ScopedPath path("/nonexistent" + kSep + t.dir.File("bin-€"));
  EXPECT_EQ(t.Start({"/p", "/K", "brief-€.dat"}), 0) << t.Screen();
  EXPECT_EQ(FileNames(t.run).definition, UpcaseGerman(Utf8ToCp437(JoinPath(t.dir.File("bin-€"), "brief-€.dat"))));
  // The CP437 form above has lost the "€" to "?"; this spelling keeps it in UTF-8 and still tells
  // the two files apart.
  EXPECT_EQ(FileNames(t.run).definitionSpelling, JoinPath(t.dir.File("bin-€"), "brief-€.dat"));
  EXPECT_EQ(t.dir.Read("brief.txt"), "Hallo\r\n");
}

}  // namespace
}  // namespace bausatz::testing
