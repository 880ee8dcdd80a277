// The run's encoding: the definition file's bytes above 7F; for a pure
// ASCII file /U or /C (the later counts), else the mail file's encoding,
// else the macro file's, else the locale (UTF-8 or not), else CP437.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/locale.h"
#include "support/test_run.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

// A null pointer stands for a variable that is not set, an empty string for one that is set
// without a value. Both are passed over in the search.
struct Locale {
  const char* all;
  const char* ctype;
  const char* lang;
};

// Without a locale in the environment: the C locale on POSIX; UTF-8 on
// Windows, whose tools write UTF-8.
#ifdef _WIN32
constexpr bool kNoLocaleIsUtf8 = true;
#else
constexpr bool kNoLocaleIsUtf8 = false;
#endif

TEST(RunEncoding, TheLocaleIsUtf8WhenItsFirstSetVariableNamesThatCodeset) {
  // The first variable with a value decides alone, in the order LC_ALL, LC_CTYPE, LANG: "C" in
  // LC_ALL hides a UTF-8 LANG. The codeset lies between the dot and an "@"; case and the hyphen do
  // not matter, so "Utf-8@euro" counts and "UTF-16" does not.
  const struct {
    Locale locale;
    bool utf8;
  } cases[] = {
      {{"C.UTF-8", nullptr, nullptr}, true},
      {{"de_DE.utf8", nullptr, nullptr}, true},
      {{"de_DE.Utf-8@euro", nullptr, nullptr}, true},
      {{nullptr, "C.UTF-8", nullptr}, true},
      {{nullptr, nullptr, "de_DE.UTF-8"}, true},
      {{"", "", "de_DE.UTF-8"}, true},  // empty ones do not count
      {{"C", nullptr, "de_DE.UTF-8"}, false},
      {{nullptr, "POSIX", "de_DE.UTF-8"}, false},
      {{"de_DE.ISO-8859-15", nullptr, nullptr}, false},
      {{"UTF-8", nullptr, nullptr}, false},  // no codeset: a name without a dot
      {{"de_DE.UTF-16", nullptr, nullptr}, false},
      {{nullptr, nullptr, nullptr}, kNoLocaleIsUtf8},
  };
  for (const auto& c : cases) {
    // All three are set in each round, the null ones too, so that nothing from the environment of
    // the test run takes part. The old values return at the end of the round.
    ScopedEnvironment all("LC_ALL", c.locale.all), ctype("LC_CTYPE", c.locale.ctype), lang("LANG", c.locale.lang);
    EXPECT_EQ(LocaleIsUtf8(), c.utf8) << (c.locale.all ? c.locale.all : "-") << " "
                                      << (c.locale.ctype ? c.locale.ctype : "-") << " "
                                      << (c.locale.lang ? c.locale.lang : "-");
  }
}

// A notice of the line editor as the screen shows it: behind a blank,
// with the triangle's glyph.
std::string Notice(const unsigned char* text, std::uint16_t key) {
  std::string shown = StoredTail(text, key);
  // The stored text holds the triangle as byte 11 hex, but the transcript is UTF-8, so the byte is
  // exchanged for the character before the two are compared.
  const std::size_t triangle = shown.find('\x11');
  if (triangle != std::string::npos) shown.replace(triangle, 1, "\u25C4");
  return " " + shown;
}

const std::string kAscii = "brief.txt b\n_!\nHallo\n";
// The literal is split before the "e", which is a hex digit and would otherwise be read as part of
// the escape before it.
const std::string kUtf8 =
    "brief.txt b\n_!\nGr\xC3\xBC\xC3\x9F"
    "e\n";
const std::string kCp437 =
    "brief.txt b\r\n_!\r\nGr\x81\xE1"
    "e\r\n";

TEST(RunEncoding, TheOrderIsDefinitionFileOptionMailFileMacroFileLocale) {
  // Each case sets a source against those of lower rank that say something else: the UTF-8 file
  // wins over /C, the CP437 mail over a UTF-8 macro file and locale. A source of pure ASCII
  // decides nothing and passes the question on.
  const struct {
    const char* what;
    std::string definitions;
    std::vector<std::string> options;
    const char* mail;    // mode Z with this mail file; null: no mail file
    const char* macros;  // the macro file's definition line
    const char* locale;  // LC_ALL
    Encoding run;
  } cases[] = {
      {"ASCII, C locale", kAscii, {}, nullptr, nullptr, "C", Encoding::Cp437},
      {"ASCII, UTF-8 locale", kAscii, {}, nullptr, nullptr, "C.UTF-8", Encoding::Utf8},
      {"ASCII, no locale", kAscii, {}, nullptr, nullptr, nullptr, kNoLocaleIsUtf8 ? Encoding::Utf8 : Encoding::Cp437},
      {"ASCII, /C in a UTF-8 locale", kAscii, {"/C"}, nullptr, nullptr, "C.UTF-8", Encoding::Cp437},
      {"ASCII, /U in the C locale", kAscii, {"/U"}, nullptr, nullptr, "C", Encoding::Utf8},
      {"the later option: /C /U", kAscii, {"/C", "/U"}, nullptr, nullptr, "C", Encoding::Utf8},
      {"the later option: /U /C", kAscii, {"/U", "-c"}, nullptr, nullptr, "C.UTF-8", Encoding::Cp437},
      {"UTF-8 file, /C, C locale", kUtf8, {"/C"}, nullptr, nullptr, "C", Encoding::Utf8},
      {"CP437 file, /U, UTF-8 locale", kCp437, {"/U"}, nullptr, nullptr, "C.UTF-8", Encoding::Cp437},
      {"ASCII, UTF-8 mail, C locale",
       kAscii,
       {},
       "Gr\xC3\xBC\xC3\x9F"
       "e\n",
       "%A=b",
       "C",
       Encoding::Utf8},
      {"ASCII, CP437 mail before a UTF-8 macro file",
       kAscii,
       {},
       "Gr\x81\xE1"
       "e\n",
       "%A=\xC3\xBC",
       "C.UTF-8",
       Encoding::Cp437},
      {"ASCII, ASCII mail, CP437 macro file, UTF-8 locale",
       kAscii,
       {},
       "Hallo\n",
       "%A=\x81",
       "C.UTF-8",
       Encoding::Cp437},
      {"ASCII, ASCII mail, UTF-8 macro file, C locale", kAscii, {}, "Hallo\n", "%A=\xC3\xBC", "C", Encoding::Utf8},
      {"ASCII, ASCII mail and macro file, UTF-8 locale", kAscii, {}, "Hallo\n", "%A=b", "C.UTF-8", Encoding::Utf8},
      {"ASCII, UTF-8 mail, /C",
       kAscii,
       {"/C"},
       "Gr\xC3\xBC\xC3\x9F"
       "e\n",
       "%A=b",
       "C.UTF-8",
       Encoding::Cp437},
      {"UTF-8 file, CP437 mail",
       kUtf8,
       {},
       "Gr\x81\xE1"
       "e\n",
       "%A=b",
       "C",
       Encoding::Utf8},
  };
  for (const auto& c : cases) {
    ScopedEnvironment all("LC_ALL", c.locale);
    TestRun t;
    t.dir.Write("brief.dat", c.definitions);
    // The options keep their order, since the later of /U and /C counts. The definition file's
    // name goes last.
    std::vector<std::string> args = c.options;
    args.push_back("/K");
    if (c.mail != nullptr) {
      t.dir.Write("post.txt", c.mail);
      // The macro file is written only together with a mail file; its second line carries the
      // bytes under test.
      t.dir.Write("bausatz.MAK", std::string("BAUSATZ b\n") + c.macros + "\n");
      args.push_back("/Z:" + t.dir.File("post.txt"));
    }
    args.push_back(t.dir.File("brief.dat"));
    EXPECT_EQ(t.Start(args), 0) << c.what << "\n" << t.Screen();
    // The encoding is read after the run has ended, so it is the one that was in force to the end.
    EXPECT_EQ(RunEncoding(t.run), c.run) << c.what;
  }
}

TEST(RunEncoding, APlainTemplateInAUtf8LocaleWritesUtf8WithItsOwnLineEnd) {
  const ScopedEnvironment locale("LC_ALL", "de_DE.UTF-8");
  TestRun t;
  t.dir.Write("plain.dat", "brief.txt b Brief\n_? b *\nSehr geehrte Damen und Herren,\n_? b *\nHallo,\n");
  // The keys are queued before the start and taken while the run goes on; their order has to match
  // the prompts.
  t.Key('D');
  // The low and high quotation marks, the dash and the euro sign do not exist in CP437, so they
  // reach the file only if the run really is in UTF-8.
  t.console.PushUtf8Keys("Liebe Frau \xC3\x96z, \xE2\x80\x9ETest\xE2\x80\x9C \xE2\x80\x93 20 \xE2\x82\xAC ok");
  t.Key(kKeyEnter);
  t.Key(kKeyEnter);
  EXPECT_EQ(t.Start({"/K", t.dir.File("plain.dat")}), 0) << t.Screen();
  // The line ends with LF alone, as in the definition file, although the text was typed and not
  // copied from it.
  EXPECT_EQ(t.dir.Read("brief.txt"),
            "Liebe Frau \xC3\x96z, \xE2\x80\x9ETest\xE2\x80\x9C \xE2\x80\x93 20 \xE2\x82\xAC ok\n");
}

TEST(RunEncoding, ACharacterCp437CannotHoldIsSaidAndNotTaken) {
  const ScopedEnvironment locale("LC_ALL", "C");
  TestRun t;
  t.dir.Write("plain.dat", "brief.txt b Brief\n_? b *\nSehr geehrte Damen und Herren,\n_? b *\nHallo,\n");
  t.Key('D');
  t.console.PushUtf8Keys("20 \xE2\x82\xAC \xC3\xB6k");
  t.Key(kKeyEnter);
  t.Key(kKeyEnter);
  EXPECT_EQ(t.Start({"/K", t.dir.File("plain.dat")}), 0) << t.Screen();
  // The two blanks are those typed on either side of the refused character: it is left out without
  // a substitute, and the typing goes on behind it.
  EXPECT_EQ(t.dir.Read("brief.txt"), "20  \x94k\r\n");
  // The notice stands behind the typed text until the next key.
  EXPECT_NE(t.Transcript().find("20 " + Notice(texts::kNotInCp437, texts::kNotInCp437Key)), std::string::npos)
      << t.Transcript();
}

TEST(RunEncoding, TheTypedLimitIsSaidWhereItIsReached) {
  TestRun t;
  t.dir.Write("plain.dat", "brief.txt b Brief\n_? b *\nEins\n_? b *\nZwei\n");
  t.Key('D');
  // Of the 130 characters 126 are taken. Each of the other four is refused with a notice of its
  // own, hence the count of 4 below.
  t.Type(std::string(130, 'x'));
  t.Key(kKeyEnter);
  t.Key(kKeyEnter);
  EXPECT_EQ(t.Start({"/K", t.dir.File("plain.dat")}), 0) << t.Screen();
  EXPECT_EQ(t.dir.Read("brief.txt"), std::string(126, 'x') + "\r\n");
  EXPECT_EQ(CountOf(t.Transcript(), Notice(texts::kTypedLimit, texts::kTypedLimitKey)), 4u);
}

}  // namespace
}  // namespace bausatz::testing
