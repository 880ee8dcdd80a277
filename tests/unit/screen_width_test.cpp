// Whole runs on the in-memory screen at other widths and through resizes:
// lines cut before the last column with "»", prompts wrapped, every row
// counted so that all that was drawn is taken back, and a screen too
// narrow for anything but the start-up lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_run.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

constexpr int Down = kExtendedKey | kScanDown;

std::string Stored(const unsigned char* text, std::uint16_t key) {
  MemoryConsole console;
  bausatz::Run run(console, 1u << 20);
  std::string cp = StoredText(run, text, key), out;
  for (std::size_t from = 0;;) {  // lines joined by "\n"
    std::size_t end = cp.find("\r\n", from);
    out += Cp437ToUtf8Glyphs(cp.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (end == std::string::npos) return out;
    out += '\n';
    from = end + 2;
  }
}

std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t end = text.find(at); end != std::string::npos; end = text.find(at, from)) {
    parts.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  parts.push_back(text.substr(from));
  return parts;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The rows a line (UTF-8 glyphs) takes when written from column 1 of a
// screen of the given width: a word (the characters after a blank) that
// does not fit in the rest of a row goes to the next, a word wider than
// the screen is cut at the last column, and a line that fills its last row
// leaves the cursor on a row of its own.
std::vector<std::string> Rows(const std::string& utf8, int width) {
  std::string cp = Utf8ToCp437(utf8);
  std::vector<std::string> rows(1);
  int col = 1;
  for (std::size_t i = 0; i < cp.size(); ++i) {
    if (cp[i] != ' ' && col > 1 && !rows.back().empty() && rows.back().back() == ' ') {
      std::size_t end = cp.find(' ', i);
      int word = static_cast<int>((end == std::string::npos ? cp.size() : end) - i);
      if (col + word - 1 > width && word <= width) {
        rows.emplace_back();
        col = 1;
      }
    }
    rows.back() += cp[i];
    if (++col > width) {
      rows.emplace_back();
      col = 1;
    }
  }
  for (std::string& row : rows) row = TrimRight(Cp437ToUtf8Glyphs(row));
  return rows;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A block line as the screen shows it: one of the width less one or
// longer is cut before the last column, "»" in it.
std::string BlockRow(const std::string& utf8, int width) {
  std::string cp = Utf8ToCp437(utf8);
  if (cp.size() < static_cast<std::size_t>(width - 1)) return utf8;
  return Cp437ToUtf8Glyphs(cp.substr(0, static_cast<std::size_t>(width - 1))) + "»";
}

// A menu item: cut only when it does not fit before the last column.
std::string ItemRow(const std::string& utf8, int width) {
  std::string cp = Utf8ToCp437(utf8);
  if (cp.size() <= static_cast<std::size_t>(width - 1)) return TrimRight(utf8);
  return Cp437ToUtf8Glyphs(cp.substr(0, static_cast<std::size_t>(width - 1))) + "»";
}

// The rows of the screen below the free-memory line, trailing empty rows
// left off.
std::vector<std::string> BelowFreeMemory(const std::string& screen) {
  std::vector<std::string> rows = Split(screen, '\n');
  std::size_t i = 0;
  while (i < rows.size() && rows[i].find(" Bytes frei)") == std::string::npos) ++i;
  std::vector<std::string> below(rows.begin() + static_cast<long>(std::min(i + 1, rows.size())), rows.end());
  while (!below.empty() && below.back().empty()) below.pop_back();
  return below;
}

// Whether the screen ends with the rows (trailing empty rows aside, as the
// screen text leaves them off).
bool EndsWith(const std::string& screen, std::vector<std::string> rows) {
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::vector<std::string> all = Split(screen, '\n');
  return all.size() >= rows.size() && std::equal(rows.begin(), rows.end(), all.end() - static_cast<long>(rows.size()));
}

// The first screen at a key read that ends with the rows.
std::string ScreenEndingWith(const std::vector<std::string>& screens, const std::vector<std::string>& rows) {
  for (const std::string& s : screens)
    if (EndsWith(s, rows)) return s;
  return "(none)\n" + (screens.empty() ? std::string() : screens.back());
}

std::string Joined(const std::vector<std::string>& rows) {
  std::string s;
  for (const std::string& r : rows) s += r + "\n";
  return s;
}

std::vector<std::string> MenuHeader(int width) {
  std::string first = "  ◄" + Stored(texts::kMenuStart, texts::kMenuStartKey) + "◄" +
                      Stored(texts::kMenuAuto, texts::kMenuAutoKey) + "nein";
  std::string second = Stored(texts::kMenuClear, texts::kMenuClearKey) + "nein";
  return Rows(first, width) + Rows(second, width);
}

std::vector<std::string> BrowsePrompt(int width) {
  std::vector<std::string> right = Split(Stored(texts::kBrowseRight, texts::kBrowseRightKey), '\n');
  std::string first = "(↑↓" + Stored(texts::kBrowseLeft, texts::kBrowseLeftKey) + "◄" +
                      Stored(texts::kBrowseMiddle, texts::kBrowseMiddleKey) + "←→" + right[0];
  return Rows(first, width) + Rows(right[1], width);
}

std::vector<std::string> SinglePrompt(int width) {
  return Rows(
      Stored(texts::kSingleLeft, texts::kSingleLeftKey) + "◄" + Stored(texts::kSingleRight, texts::kSingleRightKey),
      width);
}

// The summary line of the files written.
const std::string kWritten = Stored(texts::kSummaryWritten, texts::kSummaryWrittenKey);
const std::string kLong = "Sehr geehrte Frau Meier, diese Zeile ist zu lang für ein schmales Fenster.";
const std::string kFixed = "Fester Text, der länger ist als die Breite mancher Fenster, also gekürzt wird.";
const std::string kDescription = "Ein Brief mit einer Beschreibung, die auf schmalen Schirmen nicht passt";
const std::vector<std::string> kDefinition = {
    "a.txt a " + kDescription,
    "b.txt b Zweite Datei",
    "_? # a",
    kLong,
    "Zweite Zeile",
    "_? # a",
    "Liebe Anna,",
    "_! # a",
    kFixed,
    "_! b",
    "Text B",
};

void Session(TestRun& t) {
  t.console.RecordScreens();
  t.dir.Write("brief.dat", CrLfLines(kDefinition));
  t.Key(Down);                                // the menu shows its list
  t.Key(kKeyEnter);                           // and takes a.txt
  t.Key(Down);                                // the browse screen: on to Anna
  t.Type("s" + std::string(60, 'q') + "\r");  // nothing found
  t.Type("smeier\r");                         // found
  t.Key(kKeyEnter);                           // taken
  t.Type("j");                                // the single block
}

// The menu with its list, the browse screen with a search that finds
// nothing and one that finds, a single-block prompt: each drawn to the
// width, and at the end nothing of them is left.
TEST(ScreenWidth, AWholeRunFitsAndIsTakenBack) {
  for (int width : {40, 47, 60, 79, 80}) {
    TestRun t(25, 64u << 20, width);
    Session(t);
    ASSERT_EQ(t.Start({t.dir.File("brief.dat")}), 0) << width;
    const std::vector<std::string>& screens = t.console.ScreensAtReads();
    ASSERT_GE(screens.size(), 4u) << t.Screen();

    std::vector<std::string> menu =
        std::vector<std::string>{""} + MenuHeader(width) +
        std::vector<std::string>{ItemRow(" " + UpcaseGerman(kDescription) + " ", width), " ZWEITE DATEI",
                                 "←↑↓→" + Stored(texts::kMenuKeys, texts::kMenuKeysKey)};
    EXPECT_EQ(Joined(BelowFreeMemory(screens[1])), Joined(menu)) << width;

    std::vector<std::string> anna = std::vector<std::string>{"Liebe Anna,"} + BrowsePrompt(width);
    EXPECT_TRUE(EndsWith(screens[3], anna)) << width << "\n" << screens[3];

    std::string notFound = "Suchtext: \"" + std::string(51, 'q') + "\" nicht gefunden!";
    std::vector<std::string> failed =
        std::vector<std::string>{"Liebe Anna,"} + Rows(notFound, width) + BrowsePrompt(width);
    EXPECT_NE(ScreenEndingWith(screens, failed).substr(0, 6), "(none)") << width << "\n"
                                                                        << ScreenEndingWith(screens, failed);

    std::vector<std::string> meier = std::vector<std::string>{BlockRow(kLong, width), "Zweite Zeile"} +
                                     Rows("Suchtext: \"meier\"", width) + BrowsePrompt(width);
    EXPECT_NE(ScreenEndingWith(screens, meier).substr(0, 6), "(none)") << width << "\n"
                                                                       << ScreenEndingWith(screens, meier);

    std::vector<std::string> single = std::vector<std::string>{BlockRow(kFixed, width)} + SinglePrompt(width);
    EXPECT_TRUE(EndsWith(screens.back(), single)) << width << "\n" << screens.back();

    EXPECT_EQ(Joined(BelowFreeMemory(t.Screen())), Joined({kWritten + "a.txt"})) << width << ": all taken back\n"
                                                                                 << t.Screen();
    EXPECT_EQ(t.dir.Read("a.txt"), CrLfLines({kLong, "Zweite Zeile", kFixed})) << width;
  }
}

// A screen resized while the browse screen waits: the block and the prompt
// are drawn again at each new size, the lines above are cut to it, and the
// keys go on acting; at the end all is taken back.
TEST(ScreenWidth, TheBrowseScreenFollowsAResize) {
  TestRun t(25, 64u << 20, 80);
  t.console.RecordScreens();
  t.dir.Write("brief.dat", CrLfLines(kDefinition));
  t.console.PushResize(60, 20);
  t.console.PushResize(120, 40);
  t.console.PushResize(80, 25);
  t.Key(Down);       // to Anna, at 80 columns again
  t.Key(kKeyEnter);  // taken
  t.Type("j");
  ASSERT_EQ(t.Start({t.dir.File("brief.dat"), "/K"}), 0);
  const std::vector<std::string>& s = t.console.ScreensAtReads();
  ASSERT_EQ(s.size(), 6u);
  std::vector<std::string> first = std::vector<std::string>{BlockRow(kLong, 80), "Zweite Zeile"} + BrowsePrompt(80);
  EXPECT_TRUE(EndsWith(s[0], first)) << s[0];
  std::vector<std::string> at60 = std::vector<std::string>{BlockRow(kLong, 60), "Zweite Zeile"} + BrowsePrompt(60);
  EXPECT_TRUE(EndsWith(s[1], at60)) << s[1];
  EXPECT_NE(s[1].find(BlockRow(Stored(texts::kTitle, texts::kTitleKey), 60) + "\n"), std::string::npos)
      << "the title cut to 60 columns\n"
      << s[1];
  for (std::size_t i : {2u, 3u}) EXPECT_TRUE(EndsWith(s[i], first)) << i << "\n" << s[i];
  std::vector<std::string> anna = std::vector<std::string>{"Liebe Anna,"} + BrowsePrompt(80);
  EXPECT_TRUE(EndsWith(s[4], anna)) << s[4];
  EXPECT_EQ(Joined(BelowFreeMemory(t.Screen())), Joined({kWritten + "a.txt, b.txt"})) << t.Screen();
  EXPECT_EQ(t.dir.Read("a.txt"), CrLfLines({"Liebe Anna,", kFixed}));
}

// Rows drawn cut on a narrow screen (block lines, column blocks, menu
// items) keep their cells: at a wider size they are whole again.
TEST(ScreenWidth, RowsDrawnNarrowAreWholeWhenTheScreenWidens) {
  TestRun t(25, 64u << 20, 80);
  t.console.RecordScreens();
  t.dir.Write("brief.dat", CrLfLines({"a.txt a " + kDescription, "b.txt", "_? * a", kLong, "_? * a", "Kurz", "_! +0 a",
                                      "Firma", "_! +44 a", "25. Dezember 2026", "_? * a", "Eins", "_? * a", "Zwei"}));
  t.console.PushResize(60, 25);
  t.Key(Down);  // the list, drawn at 60 columns: the first item cut
  t.console.PushResize(80, 25);
  t.Key(kKeyEnter);  // a.txt only
  t.console.PushResize(50, 25);
  t.Key(kKeyEnter);  // the long line taken, written at 50 columns with the columns below it
  t.console.PushResize(80, 25);
  t.Key(kKeyEnter);
  ASSERT_EQ(t.Start({t.dir.File("brief.dat")}), 0);
  const std::vector<std::string>& s = t.console.ScreensAtReads();
  ASSERT_EQ(s.size(), 8u);
  const std::string item = " " + UpcaseGerman(kDescription) + " ";
  EXPECT_NE(s[2].find(ItemRow(item, 60) + "\n"), std::string::npos) << s[2];
  EXPECT_NE(s[3].find(TrimRight(item) + "\n"), std::string::npos) << s[3];
  const std::string dateRow = "Firma" + std::string(39, ' ') + "25. Dezember 2026";
  EXPECT_TRUE(
      EndsWith(s[6], std::vector<std::string>{BlockRow(kLong, 50), BlockRow(dateRow, 50), "Eins"} + BrowsePrompt(50)))
      << s[6];
  EXPECT_TRUE(EndsWith(s[7], std::vector<std::string>{BlockRow(kLong, 80), dateRow, "Eins"} + BrowsePrompt(80)))
      << s[7];
  EXPECT_EQ(t.dir.Read("a.txt"), CrLfLines({kLong, dateRow, "Eins"}));
}

// The menu takes the rows of the new size; a line being typed is written
// again, wrapped at the new width, and keeps what was typed.
TEST(ScreenWidth, TheMenuAndALineBeingTypedFollowAResize) {
  TestRun t(25, 64u << 20, 80);
  t.console.RecordScreens();
  std::vector<std::string> def;
  for (int i = 1; i <= 30; ++i) def.push_back("f" + std::to_string(100 + i).substr(1) + ".txt");
  def.insert(def.end(), {"_? #", "Eins", "_? #", "Zwei"});
  t.dir.Write("viele.dat", CrLfLines(def));
  t.Key(Down);  // the list: 16 files at 25 rows
  t.console.PushResize(50, 15);
  t.Key(kKeyEnter);
  t.Type("s" + std::string(30, 'z'));
  t.console.PushResize(40, 15);
  t.Type(std::string(15, 'y') + "\r");
  t.Key(kKeyEsc);  // the rest at random, and no more files
  ASSERT_EQ(t.Start({t.dir.File("viele.dat")}), 0);
  const std::vector<std::string>& s = t.console.ScreensAtReads();
  auto items = [](const std::string& screen) {
    int n = 0;
    for (const std::string& row : Split(screen, '\n'))
      if (row.size() == 8 && row.substr(0, 2) == " F") ++n;
    return n;
  };
  ASSERT_GE(s.size(), 4u);
  EXPECT_EQ(items(s[1]), 16) << s[1];
  // 15 rows less the six above the menu leave 9: at 50 columns the two
  // header lines take four rows, so four items and the key line.
  EXPECT_EQ(items(s[2]), 4) << s[2];
  EXPECT_TRUE(EndsWith(s[2], {"←↑↓→" + Stored(texts::kMenuKeys, texts::kMenuKeysKey)})) << s[2];
  std::string typed = ScreenEndingWith(s, Rows("Suchtext: " + std::string(30, 'z'), 40));
  EXPECT_NE(typed.substr(0, 6), "(none)") << typed;
  std::vector<std::string> notFound =
      Rows("Suchtext: \"" + std::string(30, 'z') + std::string(15, 'y') + "\" nicht gefunden!", 40);
  EXPECT_NE(ScreenEndingWith(s, notFound + BrowsePrompt(40)).substr(0, 6), "(none)") << s.back();
  EXPECT_EQ(t.Screen(), kWritten + "f01.txt") << "all taken back, the rest scrolled away";
}

struct NarrowCase {
  const char* what;
  std::vector<std::string> args;
  std::vector<std::string> definition;
  int exitCode;
};

// Below 40 columns a run that would draw more than its start-up lines says
// so in one line and ends before any file is touched; one that asks
// nothing runs.
TEST(ScreenWidth, ANarrowScreenAllowsOnlyRunsThatAskNothing) {
  const std::vector<std::string> fixed = {"a.txt", "_!", "Text"};
  const std::vector<std::string> asking = {"a.txt", "_! #", "Text"};
  const std::vector<std::string> browsing = {"a.txt", "_?", "Eins", "_? *", "Zwei"};
  const NarrowCase cases[] = {
      {"the menu", {}, fixed, 1},
      {"/W", {"/K", "/W"}, fixed, 1},
      {"/B", {"/K", "/B"}, fixed, 1},
      {"a single-block prompt", {"/K"}, asking, 1},
      {"the browse screen", {"/K"}, browsing, 1},
      {"nothing to ask", {"/K"}, fixed, 0},
      {"/A makes * automatic", {"/K", "/A"}, browsing, 0},
  };
  for (const NarrowCase& c : cases) {
    for (int width : {kMinColumns - 1, kMinColumns}) {
      TestRun t(25, 64u << 20, width);
      t.dir.Write("test.dat", CrLfLines(c.definition));
      t.dir.Write("a.txt", "alt\r\n");
      std::vector<std::string> args = c.args;
      args.insert(args.begin(), t.dir.File("test.dat"));
      t.Type("jj\r");
      int code = t.Start(args);
      std::string notice = Stored(texts::kTooNarrow, texts::kTooNarrowKey);
      bool refused = t.Screen().find(notice) != std::string::npos;
      if (width < kMinColumns && c.exitCode == 1) {
        EXPECT_EQ(code, 1) << c.what;
        EXPECT_TRUE(refused) << c.what << "\n" << t.Screen();
        EXPECT_EQ(t.dir.Read("a.txt"), "alt\r\n") << c.what;
        EXPECT_EQ(t.console.KeysLeft(), 3u) << c.what << ": no key read";
      } else {
        EXPECT_EQ(code, 0) << c.what << " at " << width << "\n" << t.Screen();
        EXPECT_FALSE(refused) << c.what;
      }
    }
  }
  EXPECT_NE(Stored(texts::kTooNarrow, texts::kTooNarrowKey).find(std::to_string(kMinColumns)), std::string::npos);
}

}  // namespace
}  // namespace bausatz::testing
