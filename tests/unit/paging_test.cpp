// A block taller than the screen on the browse screen and at the
// single-block prompt: shown from its top with the line that says how many
// lines follow, paged with PgDn and PgUp, in columns, under /W and /B,
// after a resize; blocks that fit are shown as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "support/test_run.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

constexpr int PgDn = kExtendedKey | kScanPgDn;
constexpr int PgUp = kExtendedKey | kScanPgUp;
constexpr int Down = kExtendedKey | kScanDown;
constexpr int Up = kExtendedKey | kScanUp;

const std::string kBrowseEnd = StoredTail(texts::kBrowseRight, texts::kBrowseRightKey);
const std::string kSingleEnd = StoredTail(texts::kSingleLeft, texts::kSingleLeftKey) + "◄" +
                               StoredTail(texts::kSingleRight, texts::kSingleRightKey);
const std::string kWait = StoredTail(texts::kKeyWaitPrompt, texts::kKeyWaitPromptKey);

std::vector<std::string> Numbered(const std::string& word, int from, int to) {
  std::vector<std::string> lines;
  for (int i = from; i <= to; ++i) lines.push_back(word + " " + std::to_string(i));
  return lines;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<std::string> RowsOf(const std::string& screen) {
  std::vector<std::string> rows;
  std::size_t from = 0;
  for (std::size_t end = screen.find('\n'); end != std::string::npos; end = screen.find('\n', from)) {
    rows.push_back(screen.substr(from, end - from));
    from = end + 1;
  }
  rows.push_back(screen.substr(from));
  return rows;
}

// The screen's rows from the top: a page of the block, the line below it,
// then the prompt's rows, of which the last is promptEnd.
void ExpectPage(const std::string& screen, const std::vector<std::string>& page, const std::string& pageLine,
                const std::string& promptEnd, int promptRows, const std::string& what) {
  std::vector<std::string> rows = RowsOf(screen);
  ASSERT_EQ(rows.size(), page.size() + 1 + static_cast<std::size_t>(promptRows)) << what << "\n" << screen;
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(page.size())), page)
      << what << "\n"
      << screen;
  EXPECT_EQ(rows[page.size()], pageLine) << what;
  // The prompt's last line, or on a narrow screen the last row it wraps to.
  const std::string& last = rows.back();
  EXPECT_TRUE(!last.empty() && last.size() <= promptEnd.size() &&
              promptEnd.compare(promptEnd.size() - last.size(), last.size(), last) == 0)
      << what << ": " << last;
}

void Start(TestRun& t, const std::vector<std::string>& definition, const std::vector<int>& keys,
           const std::vector<std::string>& options = {"/K"}) {
  t.console.RecordScreens();
  t.dir.Write("test.dat", CrLfLines(definition));
  for (int k : keys) t.Key(k);
  std::vector<std::string> args = {t.dir.File("test.dat")};
  args.insert(args.end(), options.begin(), options.end());
  t.Start(args);
}

const std::vector<std::string> kSixty = Numbered("Zeile", 1, 60);
const std::vector<std::string> kTallGroup = std::vector<std::string>{"a.txt", "_!", "Vorher", "_? #"} + kSixty +
                                            std::vector<std::string>{"_? #", "Kurz", "_!", "Ende"};

struct Step {
  int key;          // read at the screen before
  int first, last;  // the lines of the page shown after it
  const char* pageLine;
};

// 60 lines on 25 rows: pages of 22 lines above the line below them and the
// two rows of the prompt; the last page is the block's last 22 lines.
TEST(Paging, ATallAlternativeIsShownFromItsTopAndPagedWithinIt) {
  const Step steps[] = {
      {PgDn, 23, 44, "▼ noch 16 Zeilen (Bild↓ Bild↑)"}, {PgDn, 39, 60, "▲ Ende des Bausteins (Bild↑)"},
      {PgDn, 39, 60, "▲ Ende des Bausteins (Bild↑)"},  // at the end: nothing
      {'X', 39, 60, "▲ Ende des Bausteins (Bild↑)"},   // another key keeps the page
      {'D', 39, 60, "▲ Ende des Bausteins (Bild↑)"},   // an empty own text too
      {PgUp, 17, 38, "▼ noch 22 Zeilen (Bild↓ Bild↑)"}, {PgUp, 1, 22, "▼ noch 38 Zeilen (Bild↓)"},
      {PgUp, 1, 22, "▼ noch 38 Zeilen (Bild↓)"},                                // at the top: nothing
      {PgDn, 23, 44, "▼ noch 16 Zeilen (Bild↓ Bild↑)"}, {Down, 0, 0, nullptr},  // the short alternative, whole
      {Up, 1, 22, "▼ noch 38 Zeilen (Bild↓)"},                                  // back to the tall one, from its top
  };
  std::vector<int> keys;
  for (const Step& s : steps) {
    keys.push_back(s.key);
    if (s.key == 'D') keys.push_back(kKeyEnter);
  }
  keys.push_back(kKeyEnter);
  TestRun t;
  Start(t, kTallGroup, keys);
  ASSERT_EQ(t.exitCode, 0);
  const std::vector<std::string>& s = t.console.ScreensAtReads();
  ExpectPage(s[0], Numbered("Zeile", 1, 22), "▼ noch 38 Zeilen (Bild↓)", kBrowseEnd, 2, "at the start");
  std::size_t read = 1;
  for (const Step& step : steps) {
    if (step.key == 'D') ++read;  // the own text's empty line
    ASSERT_LT(read, s.size());
    if (step.pageLine == nullptr) {
      EXPECT_EQ(RowsOf(s[read]).front(), "Kurz") << s[read];
      EXPECT_EQ(s[read].find("Zeile"), std::string::npos) << s[read];
    } else {
      ExpectPage(s[read], Numbered("Zeile", step.first, step.last), step.pageLine, kBrowseEnd, 2,
                 "after key " + std::to_string(step.key));
    }
    ++read;
  }
  // Taken after paging: the whole block goes into the file, and all that
  // was shown is taken back.
  EXPECT_EQ(t.dir.Read("a.txt"),
            CrLfLines(std::vector<std::string>{"Vorher"} + kSixty + std::vector<std::string>{"Ende"}));
  EXPECT_EQ(t.Screen().find("Zeile"), std::string::npos) << t.Screen();
  EXPECT_EQ(t.Screen().find("Bild"), std::string::npos) << t.Screen();
  EXPECT_FALSE(t.console.KeysExhausted());
}

TEST(Paging, TheSingleBlockPromptPagesItsBlock) {
  const std::vector<std::string> thirty = Numbered("Fest", 1, 30);
  const std::vector<std::string> definition = std::vector<std::string>{"a.txt", "_! #"} + thirty;
  struct Case {
    int answer;
    std::vector<std::string> file;
  };
  for (const Case& c : {Case{'J', thirty}, Case{'N', {}}}) {
    TestRun t;
    Start(t, definition, {PgDn, PgUp, PgDn, 'D', kKeyEnter, c.answer});
    ASSERT_EQ(t.exitCode, 0);
    const std::vector<std::string>& s = t.console.ScreensAtReads();
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[5], s[3]) << "an empty own text: the same page again";
    ExpectPage(s[0], Numbered("Fest", 1, 23), "▼ noch 7 Zeilen (Bild↓)", kSingleEnd, 1, "at the start");
    ExpectPage(s[1], Numbered("Fest", 8, 30), "▲ Ende des Bausteins (Bild↑)", kSingleEnd, 1, "PgDn");
    ExpectPage(s[2], Numbered("Fest", 1, 23), "▼ noch 7 Zeilen (Bild↓)", kSingleEnd, 1, "PgUp");
    EXPECT_EQ(t.dir.Read("a.txt"), CrLfLines(c.file)) << c.answer;
    EXPECT_EQ(t.Screen().find("Fest"), std::string::npos) << t.Screen();
  }
}

// A search that lands on a block shown a page at a time shows the page
// from the first matching line, or the first page when the line is on it;
// the search line leaves 21 lines for the page.
TEST(Paging, ASearchShowsThePageOfItsMatch) {
  struct Case {
    const char* text;
    int first, last;
    const char* pageLine;
  };
  const Case cases[] = {
      {"zeile 35", 35, 55, "▼ noch 5 Zeilen (Bild↓ Bild↑)"},
      {"zeile 5", 1, 21, "▼ noch 39 Zeilen (Bild↓)"},
      {"ZEILE 59", 40, 60, "▲ Ende des Bausteins (Bild↑)"},
  };
  const std::vector<std::string> definition = std::vector<std::string>{"a.txt", "_? #", "Anders", "_? #"} + kSixty;
  for (const Case& c : cases) {
    std::vector<int> keys = {Down, PgDn, 'S'};  // from the other alternative, and from another page
    for (char ch : std::string(c.text) + "\r") keys.push_back(static_cast<unsigned char>(ch));
    keys.push_back(PgUp);
    keys.push_back(kExtendedKey | kScanRight);  // the same block is the next match: its page again
    keys.push_back(kKeyEnter);
    TestRun t;
    Start(t, definition, keys);
    ASSERT_EQ(t.exitCode, 0) << c.text;
    const std::vector<std::string>& s = t.console.ScreensAtReads();
    ASSERT_GE(s.size(), 4u) << c.text;
    const std::string& found = s[s.size() - 3];
    const std::vector<std::string> page = Numbered("Zeile", c.first, c.last);
    ExpectPage(found, page, c.pageLine, kBrowseEnd, 3, c.text);  // the search line and the prompt's two
    EXPECT_EQ(RowsOf(found)[page.size() + 1], "Suchtext: \"" + std::string(c.text) + "\"") << found;
    EXPECT_EQ(s[s.size() - 2] != found, c.first > 1) << c.text << ": PgUp";
    EXPECT_EQ(s.back(), found) << c.text << ": the next match";
    EXPECT_EQ(t.dir.Read("a.txt"), CrLfLines(kSixty)) << c.text;
  }
}

// Where a block just fits above its prompt it is shown whole as before, and
// PgDn does nothing; a line more and it is paged. The search line takes a
// row of its own.
TEST(Paging, ABlockIsPagedOnlyWhereItDoesNotFitAboveItsPrompt) {
  struct Case {
    const char* what;
    std::vector<std::string> definition;
    std::vector<int> before;  // keys up to the screen looked at
    bool paged;
  };
  auto browse = [](int lines) {
    return std::vector<std::string>{"a.txt", "_? #"} + Numbered("Zeile", 1, lines) +
           std::vector<std::string>{"_? #", "Zeile kurz"};
  };
  auto single = [](int lines) { return std::vector<std::string>{"a.txt", "_! #"} + Numbered("Zeile", 1, lines); };
  std::vector<int> search = {'S'};
  for (char c : std::string("zeile\r")) search.push_back(c);
  const Case cases[] = {
      {"browse, 23 lines", browse(23), {}, false},
      {"browse, 24 lines", browse(24), {}, true},
      {"browse with a search line, 22 lines", browse(22), search, false},
      {"browse with a search line, 23 lines", browse(23), search, true},
      {"single block, 24 lines", single(24), {}, false},
      {"single block, 25 lines", single(25), {}, true},
  };
  for (const Case& c : cases) {
    TestRun t;
    std::vector<int> keys = c.before;
    keys.push_back(PgDn);
    keys.push_back('J');
    Start(t, c.definition, keys);
    ASSERT_EQ(t.exitCode, 0) << c.what;
    const std::vector<std::string>& s = t.console.ScreensAtReads();
    const std::string& shown = s[s.size() - 2];  // at PgDn
    EXPECT_EQ(shown.find("Bild") != std::string::npos, c.paged) << c.what << "\n" << shown;
    if (c.paged) {
      EXPECT_EQ(RowsOf(shown).front(), "Zeile 1") << c.what << ": from the block's top\n" << shown;
    } else {
      EXPECT_EQ(s.back(), shown) << c.what << ": PgDn changes nothing";
    }
    EXPECT_NE(t.dir.Read("a.txt").find("Zeile 1\r\n"), std::string::npos) << c.what;
  }
}

// A tall block at column 40 beside a short one at column 0: the page and
// its line stand at the block's column, the short block stays at their
// left, and the file gets the whole row of columns.
TEST(Paging, APagedBlockInColumnsKeepsItsColumn) {
  const std::vector<std::string> right = Numbered("Rechts", 1, 40);
  const std::vector<std::string> definition =
      std::vector<std::string>{"a.txt", "_! +0", "Links 1", "Links 2", "_? #+40"} + right +
      std::vector<std::string>{"_? #+40", "Kurz", "_!", "Danach"};
  TestRun t;
  Start(t, definition, {PgDn, Down, Up, kKeyEnter});
  ASSERT_EQ(t.exitCode, 0);
  const std::vector<std::string>& s = t.console.ScreensAtReads();
  ASSERT_EQ(s.size(), 4u);
  const std::string pad(40, ' ');
  auto page = [&](int first, int last) {
    std::vector<std::string> rows;
    for (int i = first; i <= last; ++i) {
      const int row = i - first;
      rows.push_back((row < 2 ? "Links " + std::to_string(row + 1) + std::string(33, ' ') : pad) + "Rechts " +
                     std::to_string(i));
    }
    return rows;
  };
  ExpectPage(s[0], page(1, 22), pad + "▼ noch 18 Zeilen (Bild↓)", kBrowseEnd, 2, "at the start");
  ExpectPage(s[1], page(19, 40), pad + "▲ Ende des Bausteins (Bild↑)", kBrowseEnd, 2, "PgDn");
  // The short one: the prompt on rows the page had, without a stale edge.
  std::vector<std::string> rows = RowsOf(s[2]);
  ASSERT_GE(rows.size(), 4u) << s[2];
  EXPECT_EQ(rows[0], "Links 1" + std::string(33, ' ') + "Kurz") << s[2];
  EXPECT_EQ(rows[1], "Links 2") << s[2];
  EXPECT_EQ(rows[2].back(), 'n') << "no » behind the prompt\n" << s[2];
  ExpectPage(s[3], page(1, 22), pad + "▼ noch 18 Zeilen (Bild↓)", kBrowseEnd, 2, "back, from the top");
  std::vector<std::string> file;
  for (int i = 1; i <= 40; ++i)
    file.push_back((i <= 2 ? "Links " + std::to_string(i) + std::string(33, ' ') : pad) + "Rechts " +
                   std::to_string(i));
  file.push_back("Danach");
  EXPECT_EQ(t.dir.Read("a.txt"), CrLfLines(file));
}

// Under /W and /B the asking screens page the same way; the chosen block is
// then shown whole as the file's text is written (under /B it stays).
TEST(Paging, UnderWAndBTheAskingScreensPageAndTheTextIsShownWhole) {
  const std::vector<std::string> forty = Numbered("Zeile", 1, 40);
  const std::vector<std::string> definition = std::vector<std::string>{"a.txt", "_!", "Vorher", "_? #"} + forty +
                                              std::vector<std::string>{"_? #", "Kurz", "_!", "Ende"};
  struct Case {
    const char* option;
    std::vector<int> keys;
    std::size_t browseRead;  // the read of the first browse screen
  };
  const Case cases[] = {{"/W", {PgDn, kKeyEnter, 'x'}, 0}, {"/B", {'x', PgDn, kKeyEnter}, 1}};
  for (const Case& c : cases) {
    TestRun t;
    Start(t, definition, c.keys, {"/K", c.option});
    ASSERT_EQ(t.exitCode, 0) << c.option;
    const std::vector<std::string>& s = t.console.ScreensAtReads();
    ExpectPage(s[c.browseRead], Numbered("Zeile", 1, 22), "▼ noch 18 Zeilen (Bild↓)", kBrowseEnd, 2, c.option);
    ExpectPage(s[c.browseRead + 1], Numbered("Zeile", 19, 40), "▲ Ende des Bausteins (Bild↑)", kBrowseEnd, 2, c.option);
    const std::string written = "Zeile 39\nZeile 40\nEnde";
    if (std::string(c.option) == "/W") {
      ASSERT_EQ(s.size(), 3u);
      EXPECT_NE(s[2].find(written + "\n" + kWait), std::string::npos) << s[2];
      EXPECT_EQ(t.dir.Read("a.txt"),
                CrLfLines(std::vector<std::string>{"Vorher"} + forty + std::vector<std::string>{"Ende"}));
      EXPECT_EQ(t.Screen().find("Zeile"), std::string::npos) << t.Screen();
    } else {
      EXPECT_NE(t.Screen().find(written), std::string::npos) << t.Screen();
      EXPECT_EQ(t.Screen().find("Bild"), std::string::npos) << t.Screen();
      EXPECT_FALSE(t.dir.Exists("a.txt"));
    }
    EXPECT_FALSE(t.console.KeysExhausted()) << c.option;
  }
}

// A resize keeps the page's first line where the block allows, and the
// page takes the rows of the new size; the cancel question answered N
// gives the same page back.
TEST(Paging, TheShownPageFollowsAResize) {
  TestRun t;
  t.console.RecordScreens();
  t.dir.Write("test.dat", CrLfLines(kTallGroup));
  t.Key(PgDn);  // lines 23 to 44
  t.console.PushResize(40, 12);
  t.Key(PgDn);
  t.Key(kKeyCtrlC);
  t.Key('n');
  t.console.PushResize(80, 25);
  t.Key(PgDn);
  t.Key(kKeyEnter);
  ASSERT_EQ(t.Start({t.dir.File("test.dat"), "/K"}), 0);
  const std::vector<std::string>& s = t.console.ScreensAtReads();
  ASSERT_EQ(s.size(), 8u);
  // At 40 x 12 the prompt takes more rows: the page is what is left.
  std::vector<std::string> narrow = RowsOf(s[2]);
  ASSERT_EQ(narrow.size(), 12u) << s[2];
  std::size_t at = 0;
  while (at < narrow.size() && narrow[at].rfind("Zeile", 0) == 0) ++at;
  ASSERT_GE(at, 1u) << s[2];
  const int page = static_cast<int>(at);
  const int promptRows = 12 - page - 1;
  ExpectPage(s[2], Numbered("Zeile", 23, 22 + page),
             "▼ noch " + std::to_string(60 - 22 - page) + " Zeilen (Bild↓ Bild↑)", kBrowseEnd, promptRows,
             "at 40 x 12");
  const std::string pageLine = "▼ noch " + std::to_string(60 - 22 - 2 * page) + " Zeilen (Bild↓ Bild↑)";
  ExpectPage(s[3], Numbered("Zeile", 23 + page, 22 + 2 * page), pageLine, kBrowseEnd, promptRows, "PgDn at 40 x 12");
  EXPECT_EQ(s[5], s[3]) << "the same page after the cancel question";
  // Back at 80 x 25: 22 lines from the same first line, kept within the block.
  const int first = std::min(23 + page, 39);
  ExpectPage(s[6], Numbered("Zeile", first, first + 21),
             first == 39 ? "▲ Ende des Bausteins (Bild↑)"
                         : "▼ noch " + std::to_string(60 - first - 21) + " Zeilen (Bild↓ Bild↑)",
             kBrowseEnd, 2, "at 80 x 25");
  EXPECT_EQ(t.dir.Read("a.txt"),
            CrLfLines(std::vector<std::string>{"Vorher"} + kSixty + std::vector<std::string>{"Ende"}));
  EXPECT_EQ(t.Screen().find("Zeile"), std::string::npos) << t.Screen();
}

}  // namespace
}  // namespace bausatz::testing
