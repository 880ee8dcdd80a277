// Links in a sticky world-writable directory, as three real users see
// them: root, alice (whose secret lies in a directory of her own) and
// mallory (who plants links where others write). A link is followed only
// where the kernel's rule for such directories lets it be, and a name that
// changes under a run between its start and its commit is left alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/posix/file_place.h"
#include "platform/replacement.h"
#include "support/fault_helpers.h"
#include "support/test_run.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

constexpr char kSecret[] = "alices Geheimnis\n";
constexpr char kRootOnly[] = "nur fuer root\n";

// A child's answer as an exit code: 0, the refusals, or an errno (below 100).
int AsExitCode(int result) {
  if (result == kLinkNotFollowed) return 101;
  if (result == kNameChanged) return 102;
  return result < 100 ? result : 100;
}

bool WriteAll(int fd, const std::string& bytes) {
  return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// Begins, writes and commits as one user.
int ReplaceAs(const User& user, const std::string& target, const std::string& tempName = {}) {
  return AsUser(user, [&] {
    Replacement r;
    if (int error = r.Begin(target, tempName); error != 0) return AsExitCode(error);
    if (!WriteAll(r.Fd(), "Ausgabe von bausatz\r\n")) return AsExitCode(errno);
    std::set<std::string> dirs;
    return AsExitCode(r.Commit(dirs));
  });
}

TEST(LinkRule, FollowsOnlyTheLinksOfTheFollowerOrTheDirectorysOwner) {
  constexpr uid_t kOwner = 10, kFollower = 20, kOther = 30;
  struct Case {
    mode_t dirMode;
    uid_t linkOwner;
    bool follows;
  };
  const Case cases[] = {
      {S_IFDIR | 01777, kOther, false},    // /tmp: a stranger's link
      {S_IFDIR | 01777, kFollower, true},  // one's own
      {S_IFDIR | 01777, kOwner, true},     // the directory owner's
      {S_IFDIR | 01773, kOther, false},    // not readable by all, still shared
      {S_IFDIR | 00777, kOther, true},     // not sticky
      {S_IFDIR | 01775, kOther, true},     // sticky, not written by all
      {S_IFDIR | 00755, kOther, true},
  };
  for (const Case& c : cases) {
    struct stat dir {};
    dir.st_mode = c.dirMode;
    dir.st_uid = kOwner;
    EXPECT_EQ(MayFollowLink(dir, c.linkOwner, kFollower), c.follows) << std::oct << c.dirMode << " " << c.linkOwner;
    EXPECT_EQ(IsSharedDirectory(dir), (c.dirMode & 01002) == 01002) << std::oct << c.dirMode;
  }
}

// A sticky world-writable directory of root's, alice's secret (0600 in a
// 0700 directory) and a root-only file (0644) beside it.
class SharedDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "the users alice and mallory are made and taken on by root only";
    std::string why;
    ASSERT_TRUE(EnsureUser("alice", alice, why)) << why;
    ASSERT_TRUE(EnsureUser("mallory", mallory, why)) << why;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    shared = dir.File("geteilt");
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(mkdir(dir.File("alice").c_str(), 0700), 0);
    dir.Write("alice/secret.txt", kSecret);
    ASSERT_EQ(chmod(dir.File("alice/secret.txt").c_str(), 0600), 0);
    ASSERT_EQ(chown(dir.File("alice").c_str(), alice.uid, alice.gid), 0);
    ASSERT_EQ(chown(dir.File("alice/secret.txt").c_str(), alice.uid, alice.gid), 0);
    secret = dir.File("alice/secret.txt");
    dir.Write("root-only.txt", kRootOnly);
    ASSERT_EQ(chmod(dir.File("root-only.txt").c_str(), 0644), 0);
    rootOnly = dir.File("root-only.txt");
  }

  // A link made by that user, at name in the shared directory.
  void Plant(const User& user, const std::string& name, const std::string& to) const {
    const std::string at = shared + "/" + name;
    ASSERT_EQ(AsUser(user, [&] { return symlink(to.c_str(), at.c_str()) == 0 ? 0 : 1; }), 0) << name;
  }
  void ExpectUntouched() const {
    EXPECT_EQ(ReadFile(secret), kSecret);
    EXPECT_EQ(ReadFile(rootOnly), kRootOnly);
  }

  TempDir dir;
  User root{"root", 0, 0}, alice, mallory;
  std::string shared, secret, rootOnly;
};

TEST_F(SharedDirectory, AStrangersLinkIsNotFollowed) {
  struct Case {
    const char* what;
    const User* runner;
    const User* planter;
    std::string target;
  };
  const Case cases[] = {
      {"alice, to her secret", &alice, &mallory, secret},
      {"root, to a root-only file", &root, &mallory, rootOnly},
      {"root, through a link of alice's", &root, &alice, rootOnly},
      {"alice, a file not there yet", &alice, &mallory, dir.File("alice/neu.txt")},
  };
  for (const Case& c : cases) {
    Plant(*c.planter, "out.txt", c.target);
    EXPECT_EQ(ReplaceAs(*c.runner, shared + "/out.txt"), 101) << c.what;
    EXPECT_EQ(ReplaceAs(*c.runner, shared + "/out.txt", "bausatz.TMP"), 101) << c.what << ", beside as the mail";
    ExpectUntouched();
    EXPECT_FALSE(fs::exists(dir.File("alice/neu.txt"))) << c.what;
    EXPECT_EQ(Files(shared), Names{"out.txt"}) << "nothing written beside it: " << c.what;
    EXPECT_TRUE(S_ISLNK(ModeOf(shared + "/out.txt"))) << c.what;
    fs::remove(shared + "/out.txt");
  }
}

TEST_F(SharedDirectory, ALinkInTheMiddleOfTheNameIsCheckedToo) {
  Plant(mallory, "weg", dir.File("alice"));
  EXPECT_EQ(ReplaceAs(alice, shared + "/weg/secret.txt"), 101);
  FilePlace place;
  EXPECT_EQ(place.Find(shared + "/weg/../root-only.txt"), kLinkNotFollowed);
  ExpectUntouched();
}

// The kernel's rule lets these be followed, and so does bausatz: the file
// named is replaced, the link stays.
TEST_F(SharedDirectory, OnesOwnLinkAndTheOwnersAreFollowed) {
  dir.Write("alice/brief.txt", "alt");
  ASSERT_EQ(chown(dir.File("alice/brief.txt").c_str(), alice.uid, alice.gid), 0);
  for (const User* planter : {&alice, &root}) {
    Plant(*planter, "out.txt", dir.File("alice/brief.txt"));
    EXPECT_EQ(ReplaceAs(alice, shared + "/out.txt"), 0) << planter->name;
    EXPECT_EQ(dir.Read("alice/brief.txt"), "Ausgabe von bausatz\r\n") << planter->name;
    EXPECT_TRUE(S_ISLNK(ModeOf(shared + "/out.txt")));
    fs::remove(shared + "/out.txt");
  }
  ExpectUntouched();
}

// The run begins while the name holds what before stands there, waits
// (as at the prompt), and commits after change has changed the name.
int CommitAfterChange(const User& runner, const std::string& target, const std::string& tempName,
                      const std::function<void()>& change) {
  int ready[2], go[2];
  if (pipe(ready) != 0 || pipe(go) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    close(go[1]);
    _exit(AsUser(runner, [&] {
      Replacement r;
      if (int error = r.Begin(target, tempName); error != 0) return AsExitCode(error);
      if (!WriteAll(r.Fd(), "Ausgabe von bausatz\r\n")) return AsExitCode(errno);
      char c = 'r';
      if (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) return 99;
      std::set<std::string> dirs;
      return AsExitCode(r.Commit(dirs));
    }));
  }
  close(ready[1]);
  close(go[0]);
  char c = 0;
  bool begun = read(ready[0], &c, 1) == 1;
  if (begun) change();
  c = 'g';
  if (begun && write(go[1], &c, 1) != 1) begun = false;
  close(ready[0]);
  close(go[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SharedDirectory, ANameChangedDuringTheRunIsLeftAsItIsNow) {
  const std::string out = shared + "/out.txt";
  struct Case {
    const char* what;
    const User* runner;
    const char* before;  // mallory's file at the start, or none
    const char* tempName;
    bool plantLink;  // else mallory puts a file of hers there
  };
  const Case cases[] = {
      {"alice, a new file, a link planted", &alice, nullptr, "", true},
      {"alice, a new file, a file planted", &alice, nullptr, "", false},
      {"alice, beside as the mail, a link planted", &alice, nullptr, "bausatz.TMP", true},
      {"root, mallory's file swapped for a link", &root, "ihre Datei", "", true},
      {"root, mallory's file swapped for another", &root, "ihre Datei", "", false},
  };
  for (const Case& c : cases) {
    if (c.before != nullptr) {
      const int made = AsUser(mallory, [&] {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        return fd >= 0 && WriteAll(fd, c.before) && close(fd) == 0 ? 0 : 1;
      });
      ASSERT_EQ(made, 0);
    }
    const std::string to = c.runner == &root ? rootOnly : secret;
    int code = CommitAfterChange(*c.runner, out, c.tempName, [&] {
      AsUser(mallory, [&] {
        unlink(out.c_str());
        if (c.plantLink) return symlink(to.c_str(), out.c_str()) == 0 ? 0 : 1;
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        return fd >= 0 && WriteAll(fd, "gepflanzt") && close(fd) == 0 ? 0 : 1;
      });
    });
    EXPECT_EQ(code, 102) << c.what;
    ExpectUntouched();
    if (c.plantLink)
      EXPECT_TRUE(S_ISLNK(ModeOf(out))) << c.what;
    else
      EXPECT_EQ(ReadFile(out), "gepflanzt") << c.what;
    EXPECT_EQ(Files(shared), Names{"out.txt"}) << "nothing left beside it: " << c.what;
    fs::remove(out);
  }
}

// The new contents of mallory's file, read from it, are not given to her
// once another file stands at its name: what was read may come from
// where her link points.
TEST_F(SharedDirectory, TheNewContentsOfASwappedFileAreNotGivenToItsOwner) {
  const std::string out = shared + "/out.txt";
  ASSERT_EQ(AsUser(mallory,
                   [&] {
                     int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                     return fd >= 0 && WriteAll(fd, "ihre Datei") && close(fd) == 0 ? 0 : 1;
                   }),
            0);
  Replacement r;
  ASSERT_EQ(r.Begin(out), 0);
  ASSERT_EQ(r.route(), Replacement::Route::Rename);
  ASSERT_TRUE(WriteAll(r.Fd(), kRootOnly));
  ASSERT_EQ(
      AsUser(mallory, [&] { return unlink(out.c_str()) == 0 && symlink(rootOnly.c_str(), out.c_str()) == 0 ? 0 : 1; }),
      0);
  const std::string written = r.Path();
  EXPECT_EQ(r.Finish(), kNameChanged);
  struct stat st {};
  ASSERT_EQ(stat(written.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u) << "still root's";
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  std::set<std::string> dirs;
  EXPECT_EQ(r.Commit(dirs), kNameChanged);
  EXPECT_EQ(Files(shared), Names{"out.txt"});
  ExpectUntouched();
}

// Outside a shared directory a name taken during the run is replaced as
// before (see the replacement tests); in one, the user's own unchanged
// file is replaced as anywhere.
TEST_F(SharedDirectory, AnUnchangedFileOfTheUsersIsReplaced) {
  const std::string out = shared + "/out.txt";
  ASSERT_EQ(AsUser(alice,
                   [&] {
                     int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0640);
                     return fd >= 0 && WriteAll(fd, "alt") && close(fd) == 0 ? 0 : 1;
                   }),
            0);
  EXPECT_EQ(ReplaceAs(alice, out), 0);
  EXPECT_EQ(ReadFile(out), "Ausgabe von bausatz\r\n");
  EXPECT_EQ(ModeOf(out) & 07777, 0640u);
  EXPECT_EQ(ReplaceAs(alice, shared + "/neu.txt"), 0);
  EXPECT_EQ(Files(shared), (Names{"neu.txt", "out.txt"}));
}

// --- whole runs ----------------------------------------------------------

std::string Flat(const std::string& transcript) {
  std::string text = transcript;
  std::erase(text, '\n');
  return text;
}

std::string Refusal(const unsigned char* text, std::uint16_t key) {
  TestRun decoder;
  return Utf(StoredText(decoder.run, text, key));
}

// The run's directory is shared (root's, sticky, written by all) and holds
// the macro file; runs are alice's or root's, their screen kept in a
// directory of its own.
class SharedRunDirectory : public SharedDirectory {
 protected:
  void SetUp() override {
    SharedDirectory::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(chmod(t.dir.path().c_str(), 01777), 0);
    ASSERT_EQ(mkdir(screens.File("s").c_str(), 01777), 0);
    ASSERT_EQ(chmod(screens.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(screens.File("s").c_str(), 01777), 0);
    setenv("BAUSATZ_DIR", t.dir.path().c_str(), 1);
    t.dir.Write("texte.dat", "out.txt o Ausgabe\r\n_!\r\nText von bausatz\r\n");
    ASSERT_EQ(chmod(t.dir.File("texte.dat").c_str(), 0644), 0);
  }
  void TearDown() override { unsetenv("BAUSATZ_DIR"); }

  void PlantHere(const std::string& name, const std::string& to) const {
    const std::string at = t.dir.File(name);
    ASSERT_EQ(AsUser(mallory, [&] { return symlink(to.c_str(), at.c_str()) == 0 ? 0 : 1; }), 0) << name;
  }
  // A file of alice's in the run's directory.
  void WriteAlices(const std::string& name, const std::string& bytes) const {
    t.dir.Write(name, bytes);
    ASSERT_EQ(chown(t.dir.File(name).c_str(), alice.uid, alice.gid), 0);
  }
  int RunAs(const User& user, std::vector<std::string> args) {
    args.push_back(t.dir.File("texte.dat"));
    const std::string screen = screens.File("s/screen.log");
    int code = AsUser(user, [&] {
      int c = t.Start(args);
      std::ofstream(screen, std::ios::binary) << t.Transcript();
      return c;
    });
    shown = Flat(ReadFile(screen));
    fs::remove(screen);
    return code;
  }

  TestRun t;
  TempDir screens;
  std::string shown;
};

TEST_F(SharedRunDirectory, APlantedLinkEndsTheRunWithItsOwnReportAndNothingWritten) {
  const std::string notFollowed = Refusal(texts::kLinkNotFollowed, texts::kLinkNotFollowedKey);
  const std::string macro = t.dir.File("bausatz.MAK");
  const std::string mail = "BAUSATZ o\r\n%NAME=Eva\r\n\r\nHallo\r\n";
  struct Case {
    const char* what;
    const User* runner;
    std::string planted;  // the name the link stands at
    std::string to;
    std::vector<std::string> args;
    std::string report;
  };
  const Case cases[] = {
      {"an output file, alice's secret", &alice, "out.txt", secret, {"/K"}, "Datei \"out.txt\""},
      {"an output file, root's file", &root, "out.txt", rootOnly, {"/K"}, "Datei \"out.txt\""},
      {"the macro file made, mode Y", &alice, "bausatz.MAK", secret, {"/K", "/Y:mail.txt"}, "Datei \"" + macro + "\""},
      {"the macro file read, mode Z",
       &alice,
       "bausatz.MAK",
       secret,
       {"/K", "/Z:mail.txt"},
       "Makrodatei \"" + macro + "\""},
      {"the mail file, mode Z", &alice, "mail.txt", secret, {"/K", "/Z:mail.txt"}, "Mail-Datei \"mail.txt\""},
      {"the mail file, mode Y, root", &root, "mail.txt", rootOnly, {"/K", "/Y:mail.txt"}, "Mail-Datei \"mail.txt\""},
  };
  for (const Case& c : cases) {
    if (c.planted != "mail.txt") WriteAlices("mail.txt", mail);
    if (c.planted != "bausatz.MAK") WriteAlices("bausatz.MAK", "BAUSATZ o\r\n%NAME=Hans\r\n");
    PlantHere(c.planted, c.to);
    EXPECT_EQ(RunAs(*c.runner, c.args), 1) << c.what << ": " << shown;
    EXPECT_NE(shown.find("DOS-Fehler #13 (keine Berechtigung): " + c.report + notFollowed), std::string::npos)
        << c.what << ": " << shown;
    ExpectUntouched();
    EXPECT_TRUE(S_ISLNK(ModeOf(t.dir.File(c.planted)))) << c.what;
    if (c.planted != "mail.txt") {
      EXPECT_EQ(t.dir.Read("mail.txt"), mail) << c.what;
    }
    EXPECT_FALSE(t.dir.Exists("out.txt") && c.planted != "out.txt") << c.what;
    for (const std::string& name : Files(t.dir.path()))
      EXPECT_TRUE(name == "texte.dat" || name == "mail.txt" || name == "bausatz.MAK" || name == c.planted)
          << "left behind: " << name << " (" << c.what << ")";
    for (const char* name : {"out.txt", "mail.txt", "bausatz.MAK"}) fs::remove(t.dir.File(name));
  }
}

}  // namespace
}  // namespace bausatz::testing
