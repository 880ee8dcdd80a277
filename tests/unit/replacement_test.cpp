// The new contents of a file: written beside it and renamed over it, a new
// file without a name until it is complete, in place where the directory
// allows no new file, directly where it is no regular file; and the
// registry the signal path undoes.
#include "platform/replacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/temp_files.h"
#include "support/fault_helpers.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// A single write call has to take all the bytes: a short count is as much a failure as -1, since
// no caller writes the rest.
bool WriteAll(int fd, const std::string& bytes) {
  return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// Begins, writes and commits; 0 or the first errno.
int ReplaceWith(const std::string& target, const std::string& bytes, std::set<std::string>& dirs,
                const std::string& tempName = {}) {
  // A return before the commit leaves the undoing to the destructor of r, which must remove
  // whatever Begin made and leave the target alone.
  Replacement r;
  if (int error = r.Begin(target, tempName); error != 0) return error;
  if (!WriteAll(r.Fd(), bytes)) return errno;
  return r.Commit(dirs);
}

// Follows the plain replacement step by step: Begin opens a second file, the bytes go to Fd(), and
// the target keeps its old contents until Commit renames over it.
TEST(Replacement, TheOldFileIsUntouchedUntilTheCommit) {
  TempDir dir;
  dir.Write("brief.txt", "alt");
  Replacement r;
  ASSERT_EQ(r.Begin(dir.File("brief.txt")), 0);
  EXPECT_EQ(r.route(), Replacement::Route::Rename) << "a file that exists is replaced by a named one";
  // The temporary file has to stand in the target's own directory, because rename works only
  // within one file system.
  EXPECT_EQ(fs::path(r.Path()).parent_path(), fs::path(dir.path()));
  EXPECT_EQ(ModeOf(r.Path()) & 07777, 0600u) << "only the owner may read it while it is written";
  ASSERT_TRUE(WriteAll(r.Fd(), "neu"));
  EXPECT_EQ(dir.Read("brief.txt"), "alt");
  // Commit adds the directory whose entry it changed to this set. The caller keeps the set, so
  // several replacements in one directory name it once.
  std::set<std::string> dirs;
  EXPECT_EQ(r.Commit(dirs), 0);
  EXPECT_EQ(dir.Read("brief.txt"), "neu");
  // Only the target is listed, so the temporary name went with the rename and no second file stays
  // behind.
  EXPECT_EQ(Files(dir.path()), Names{"brief.txt"});
  EXPECT_EQ(dirs, std::set<std::string>{dir.path() + "/"});
  EXPECT_FALSE(r.Active());
}

// Begins a new file in the working directory too, whose entry is synced
// as ".".
TEST(Replacement, ANewFileAppearsOnlyWhenCompleteUnderItsName) {
  const std::string bytes(300000, 'n');
  for (bool relative : {false, true}) {
    TempDir dir;
    // The working directory belongs to the whole process. It is put back right after the commit
    // and not before, as the relative name has to mean the same directory at Begin and at Commit.
    fs::path saved = fs::current_path();
    if (relative) fs::current_path(dir.path());
    Replacement r;
    ASSERT_EQ(r.Begin(relative ? "brief.txt" : dir.File("brief.txt")), 0);
    EXPECT_EQ(r.route(), Replacement::Route::Unnamed);
    // An unnamed file has no path to show, so Path() is empty here while Fd() can be written as
    // usual.
    EXPECT_EQ(r.Path(), "");
    ASSERT_TRUE(WriteAll(r.Fd(), bytes));
    // Finish ends the writing without giving the file its name: the listing after it is still
    // empty, and a Commit must still follow and succeed.
    EXPECT_EQ(r.Finish(), 0);
    EXPECT_EQ(Files(dir.path()), Names{}) << "nothing in the directory before the commit";
    std::set<std::string> dirs;
    EXPECT_EQ(r.Commit(dirs), 0);
    fs::current_path(saved);
    EXPECT_EQ(dir.Read("brief.txt"), bytes);
    EXPECT_TRUE(S_ISREG(ModeOf(dir.File("brief.txt"))));
    EXPECT_EQ(Files(dir.path()), Names{"brief.txt"});
    // The set holds the directory part of the target as it was given: "brief.txt" has none and
    // yields ".", the full path yields the directory with its slash.
    EXPECT_EQ(dirs, std::set<std::string>{relative ? "." : dir.path() + "/"});
    EXPECT_FALSE(r.Active());
  }
  // Half a file is given up in two ways: by Rollback, after which the destructor runs as well and
  // must find nothing to do, or by the destructor alone. The listing comes after the inner block,
  // so both have happened by then.
  for (bool destroyed : {false, true}) {
    TempDir dir;
    {
      Replacement r;
      ASSERT_EQ(r.Begin(dir.File("brief.txt")), 0);
      ASSERT_TRUE(WriteAll(r.Fd(), "halb"));
      if (!destroyed) r.Rollback();
    }
    EXPECT_EQ(Files(dir.path()), Names{}) << destroyed;
  }
}

// What stands at the name when the commit comes is replaced as if it had
// stood there at the start: bits and links kept, a directory refused.
TEST(Replacement, ANameTakenBeforeTheCommitIsReplacedTheNamedWay) {
  // What another process might put at the name between Begin and Commit.
  enum Taken { kFile, kLink, kDirectory };
  for (Taken taken : {kFile, kLink, kDirectory}) {
    TempDir dir;
    Replacement r;
    ASSERT_EQ(r.Begin(dir.File("f")), 0);
    // At Begin the name was free, so the unnamed route is chosen. The choice is already made when
    // the name is taken below, and Commit has to cope with it.
    ASSERT_EQ(r.route(), Replacement::Route::Unnamed);
    ASSERT_TRUE(WriteAll(r.Fd(), std::string(100000, 'n')));
    if (taken == kFile) {
      dir.Write("f", "fremd");
      // 0640 is set by chmod, past any umask, and differs from the 0644 a new file gets under the
      // usual umask 022. So the check below can tell kept bits from fresh ones.
      ASSERT_EQ(chmod(dir.File("f").c_str(), 0640), 0);
    } else if (taken == kLink) {
      dir.Write("ziel", "fremd");
      // The link text is relative and counts from the link's own directory, so the commit must
      // write "ziel" there and not replace "f".
      fs::create_symlink("ziel", dir.File("f"));
    } else {
      fs::create_directory(dir.File("f"));
      // The file inside shows that a refused commit leaves the directory and its contents as they
      // were.
      dir.Write("f/drin", "fremd");
    }
    std::set<std::string> dirs;
    int error = r.Commit(dirs);
    // The replacement is over after a failed commit too: nothing is left for the caller to roll
    // back.
    EXPECT_FALSE(r.Active());
    switch (taken) {
      case kFile:
        EXPECT_EQ(error, 0);
        EXPECT_EQ(dir.Read("f"), std::string(100000, 'n'));
        EXPECT_EQ(ModeOf(dir.File("f")) & 07777, 0640u);
        EXPECT_EQ(Files(dir.path()), Names{"f"});
        break;
      case kLink:
        EXPECT_EQ(error, 0);
        EXPECT_TRUE(S_ISLNK(ModeOf(dir.File("f"))));
        EXPECT_EQ(dir.Read("ziel"), std::string(100000, 'n'));
        EXPECT_EQ(Files(dir.path()), (Names{"f", "ziel"}));
        break;
      case kDirectory:
        EXPECT_NE(error, 0);
        // A commit that fails changes no entry, so it names no directory to be synced.
        EXPECT_TRUE(dirs.empty());
        EXPECT_EQ(dir.Read("f/drin"), "fremd");
        EXPECT_EQ(Files(dir.path()), Names{"f"});
        break;
    }
  }
}

TEST(Replacement, WithoutUnnamedFilesANewFileIsWrittenBesideItsName) {
  // Each of these errno values, given as the answer to the attempt at an unnamed file, must lead
  // to a named one instead of making Begin fail.
  for (int error : {EOPNOTSUPP, EISDIR, EINVAL, ENOENT}) {
    TempDir dir;
    // The umask is fixed so that the final mode can be foretold: 0666 without 022 is 0644. It
    // stays in force until the commit is done, then the old one returns.
    mode_t saved = umask(022);
    Replacement r;
    // This has to come before Begin, because Begin is where the route is chosen.
    r.SimulateNoUnnamedFiles(error);
    ASSERT_EQ(r.Begin(dir.File("brief.txt")), 0) << error;
    EXPECT_EQ(r.route(), Replacement::Route::Rename) << error;
    EXPECT_EQ(fs::path(r.Path()).parent_path(), fs::path(dir.path())) << error;
    EXPECT_EQ(ModeOf(r.Path()) & 07777, 0600u) << error;
    ASSERT_TRUE(WriteAll(r.Fd(), "neu"));
    std::set<std::string> dirs;
    EXPECT_EQ(r.Commit(dirs), 0) << error;
    umask(saved);
    EXPECT_EQ(dir.Read("brief.txt"), "neu") << error;
    // The file was 0600 while it was written, so the commit has to widen the mode to what a new
    // file would have had.
    EXPECT_EQ(ModeOf(dir.File("brief.txt")) & 07777, 0644u) << error;
    EXPECT_EQ(Files(dir.path()), Names{"brief.txt"}) << error;
    EXPECT_EQ(dirs, std::set<std::string>{dir.path() + "/"}) << error;
  }
}

// A child writes a new file without end; SIGKILL while it writes.
TEST(Replacement, ASigkillWhileANewFileIsWrittenLeavesNothing) {
  TempDir dir;
  // The pipe tells the parent when enough has been written, so the kill needs no sleep and surely
  // meets a child that has begun its work.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    Replacement r;
    if (r.Begin(dir.File("gross.txt")) != 0) _exit(1);
    // A failed expectation in the child would not reach the parent's test result. So the route
    // travels as one letter through the pipe and is checked there.
    char route = r.route() == Replacement::Route::Unnamed ? 'U' : 'X';
    const std::string chunk(1 << 16, 'g');
    // The bound of 1 GiB, 16384 chunks of 64 KiB, only stops a child that nobody kills. It then
    // leaves with 4, which the parent's status check rejects.
    for (long written = 0; written < (1L << 30); written += static_cast<long>(chunk.size())) {
      if (!WriteAll(r.Fd(), chunk)) _exit(2);
      // The letter is sent once: written counts the bytes before this chunk and equals 4 MiB after
      // 64 chunks, so the 65th is already in the file. The writing then goes on.
      if (written == (4L << 20) && write(ready[1], &route, 1) != 1) _exit(3);
    }
    _exit(4);
  }
  // The parent must give up its own write end, or the read below would wait for ever if the child
  // ended before sending.
  close(ready[1]);
  char route = 0;
  ASSERT_EQ(read(ready[0], &route, 1), 1);
  close(ready[0]);
  EXPECT_EQ(Files(dir.path()), Names{}) << "4 MiB written, nothing to be seen";
  kill(pid, SIGKILL);
  int status = 0;
  // Waiting comes before the last listing: once the child is reaped its descriptors are closed,
  // and the kernel has dropped the file that never had a name.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A normal exit would mean that the child gave up or finished by itself, and the empty directory
  // would prove nothing about the kill.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(route, 'U');
  EXPECT_EQ(Files(dir.path()), Names{});
}

// The bits come from two places: an existing target hands on its own whatever the umask, a new one
// gets the requested mode less the umask.
TEST(Replacement, KeepsThePermissionBitsAndGivesANewFileTheUmasksMode) {
  for (mode_t mode : {0644u, 0640u, 0604u, 0755u, 0600u}) {
    TempDir dir;
    dir.Write("f", "alt");
    ASSERT_EQ(chmod(dir.File("f").c_str(), mode), 0);
    std::set<std::string> dirs;
    EXPECT_EQ(ReplaceWith(dir.File("f"), "neu", dirs), 0);
    EXPECT_EQ(ModeOf(dir.File("f")) & 07777, mode);
  }
  struct NewCase {
    mode_t umask, newMode, expected;
  };
  // Worked out: 0666 without 022 is 0644, 0666 without 027 is 0640, and 0600 has no bit that 022
  // could take away.
  for (const NewCase& c : {NewCase{022, 0666, 0644}, NewCase{027, 0666, 0640}, NewCase{022, 0600, 0600}}) {
    TempDir dir;
    mode_t saved = umask(c.umask);
    Replacement r;
    // Nothing is written between Begin and Commit, so this also shows that an empty file can be
    // committed.
    ASSERT_EQ(r.Begin(dir.File("neu"), {}, kNoAppend, c.newMode), 0);
    EXPECT_EQ(r.route(), Replacement::Route::Unnamed);
    std::set<std::string> dirs;
    EXPECT_EQ(r.Commit(dirs), 0);
    umask(saved);
    EXPECT_EQ(ModeOf(dir.File("neu")) & 07777, c.expected) << std::oct << c.umask << " " << c.newMode;
  }
}

TEST(Replacement, KeepsTheOwnerAndGroupWhereTheProcessMay) {
  ASSERT_EQ(geteuid(), 0u) << "the tests run as root";
  TempDir dir;
  dir.Write("f", "alt");
  // The replacement is a new file made by root and would belong to root. Another owner and group
  // on the old file make it visible that the commit carries them over.
  ASSERT_EQ(chown(dir.File("f").c_str(), kNobody, kNoGroup), 0);
  std::set<std::string> dirs;
  EXPECT_EQ(ReplaceWith(dir.File("f"), "neu", dirs), 0);
  struct stat st {};
  ASSERT_EQ(stat(dir.File("f").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNoGroup);
}

TEST(Replacement, ReplacesTheFileALinkNamesAndKeepsTheLink) {
  TempDir dir;
  fs::create_directory(dir.File("echt"));
  dir.Write("echt/ziel.txt", "alt");
  ASSERT_EQ(chmod(dir.File("echt/ziel.txt").c_str(), 0640), 0);
  fs::create_symlink("echt/ziel.txt", dir.File("eins"));  // relative to the link's directory
  // This makes a chain of two links, zwei to eins to echt/ziel.txt, the first absolute and the
  // second relative. Both have to be followed to find the file to replace.
  fs::create_symlink(dir.File("eins"), dir.File("zwei"));
  fs::create_symlink("echt/neu.txt", dir.File("offen"));  // names a file not there yet
  // Both replacements share the set. As both end in "echt", it holds one entry at the end: the
  // directory of the real files, not that of the links.
  std::set<std::string> dirs;
  EXPECT_EQ(ReplaceWith(dir.File("zwei"), "neu", dirs), 0);
  EXPECT_EQ(dir.Read("echt/ziel.txt"), "neu");
  EXPECT_EQ(ModeOf(dir.File("echt/ziel.txt")) & 07777, 0640u);
  EXPECT_EQ(ReplaceWith(dir.File("offen"), "neu angelegt", dirs), 0);
  EXPECT_EQ(dir.Read("echt/neu.txt"), "neu angelegt");
  for (const char* link : {"eins", "zwei", "offen"}) EXPECT_TRUE(S_ISLNK(ModeOf(dir.File(link)))) << link;
  EXPECT_EQ(Files(dir.File("echt")), (Names{"neu.txt", "ziel.txt"}));
  EXPECT_EQ(dirs, std::set<std::string>{dir.path() + "/echt/"});
}

TEST(Replacement, NeverFollowsWhatStandsAtTheTemporaryName) {
  struct Case {
    const char* what;
    bool link;
  };
  for (const Case& c : {Case{"a planted link", true}, Case{"a file of that name", false}}) {
    TempDir dir;
    dir.Write("opfer", "geheim");
    dir.Write("mail.txt", "alt");
    // A plain open for writing at this name would go through the link into "opfer" or overwrite
    // the foreign file. Begin has to pass over a name that is taken, whatever stands there.
    if (c.link)
      fs::create_symlink(dir.File("opfer"), dir.File("bausatz.TMP"));
    else
      dir.Write("bausatz.TMP", "fremd");
    Replacement r;
    ASSERT_EQ(r.Begin(dir.File("mail.txt"), "bausatz.TMP"), 0) << c.what;
    EXPECT_NE(r.Path(), dir.File("bausatz.TMP"));
    // The wanted name is kept as a prefix with a dot and something more behind it; rfind from
    // position 0 tests just that start.
    EXPECT_EQ(fs::path(r.Path()).filename().string().rfind("bausatz.TMP.", 0), 0u) << r.Path();
    EXPECT_TRUE(S_ISREG(ModeOf(r.Path())));
    ASSERT_TRUE(WriteAll(r.Fd(), "neu"));
    std::set<std::string> dirs;
    EXPECT_EQ(r.Commit(dirs), 0);
    EXPECT_EQ(dir.Read("mail.txt"), "neu");
    EXPECT_EQ(dir.Read("opfer"), "geheim");
    EXPECT_EQ(c.link ? S_ISLNK(ModeOf(dir.File("bausatz.TMP"))) : dir.Read("bausatz.TMP") == "fremd", true) << c.what;
    EXPECT_EQ(Files(dir.path()), (Names{"bausatz.TMP", "mail.txt", "opfer"}));
  }
  TempDir dir;
  Replacement r;
  // "mail.txt" does not exist here, yet Path() is not empty: asking for a temporary name gives a
  // named file even where the target is new.
  ASSERT_EQ(r.Begin(dir.File("mail.txt"), "bausatz.TMP"), 0);
  EXPECT_EQ(r.Path(), dir.File("bausatz.TMP")) << "a free name is taken as it is";
}

TEST(Replacement, RollbackDestructionAndAFailedRenameLeaveTheOldFile) {
  enum End { kRollback, kDestroyed, kRenameFails };
  // The destroyed case has no branch of its own: leaving the block without a commit is the whole
  // test.
  for (End end : {kRollback, kDestroyed, kRenameFails}) {
    TempDir dir;
    dir.Write("f", "alt");
    {
      Replacement r;
      ASSERT_EQ(r.Begin(dir.File("f")), 0);
      ASSERT_TRUE(WriteAll(r.Fd(), "halb"));
      if (end == kRollback) r.Rollback();
      if (end == kRenameFails) {
        // A directory that is not empty now stands at the name.
        fs::rename(dir.File("f"), dir.File("f.alt"));
        // The old file is moved aside first, so that a directory can take its name after Begin has
        // already seen a regular file there.
        fs::create_directory(dir.File("f"));
        dir.Write("f/drin", "");
        std::set<std::string> dirs;
        EXPECT_NE(r.Commit(dirs), 0);
        EXPECT_TRUE(dirs.empty());
        // The directory goes and the old file comes back while r is still alive. Its destructor
        // then runs after a failed commit and must not touch "f", and the checks below serve all
        // three cases.
        fs::remove_all(dir.File("f"));
        fs::rename(dir.File("f.alt"), dir.File("f"));
      }
    }
    EXPECT_EQ(dir.Read("f"), "alt") << end;
    EXPECT_EQ(Files(dir.path()), Names{"f"}) << end;
  }
}

TEST(Replacement, SplitsHardLinksAsEditorsDo) {
  TempDir dir;
  dir.Write("f", "alt");
  // The rename gives the name "f" to another file, so the second name goes on showing the old
  // contents. The in-place route further down behaves the other way round.
  fs::create_hard_link(dir.File("f"), dir.File("zweiter.name"));
  std::set<std::string> dirs;
  EXPECT_EQ(ReplaceWith(dir.File("f"), "neu", dirs), 0);
  EXPECT_EQ(dir.Read("f"), "neu");
  EXPECT_EQ(dir.Read("zweiter.name"), "alt");
}

TEST(Replacement, ANonRegularFileIsWrittenDirectly) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("rohr").c_str(), 0600), 0);
  // The reader comes first: opening a FIFO for writing alone would block until somebody reads.
  // With O_NONBLOCK this open returns at once although there is no writer yet.
  int reader = open(dir.File("rohr").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  for (const std::string& target : {dir.File("rohr"), std::string("/dev/null")}) {
    Replacement r;
    ASSERT_EQ(r.Begin(target), 0) << target;
    EXPECT_EQ(r.route(), Replacement::Route::Direct);
    ASSERT_TRUE(WriteAll(r.Fd(), "neu"));
    std::set<std::string> dirs;
    EXPECT_EQ(r.Commit(dirs), 0);
    // The bytes went into what already stands at the name, no directory entry changed, and so
    // there is nothing to sync.
    EXPECT_TRUE(dirs.empty());
  }
  char buf[8] = {};
  // Exactly three bytes have arrived, so the text was written once. The zeroed buffer ends the
  // string behind them.
  EXPECT_EQ(read(reader, buf, sizeof buf), 3);
  EXPECT_EQ(std::string(buf), "neu");
  close(reader);
  EXPECT_EQ(Files(dir.path()), Names{"rohr"});
}

// /dev/fd/N and /proc/self/fd/N end in a link that only the kernel can
// follow (to a pipe here): it is opened as it stands.
TEST(Replacement, ALinkOfTheSystemIsWrittenThroughAsItStands) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  for (const char* dir : {"/dev/fd/", "/proc/self/fd/"}) {
    Replacement r;
    // The name is built from the number of the pipe's write end. That end stays open over both
    // rounds, so finishing a replacement must not close the caller's own descriptor.
    ASSERT_EQ(r.Begin(dir + std::to_string(ends[1])), 0) << dir;
    EXPECT_EQ(r.route(), Replacement::Route::Direct) << dir;
    ASSERT_TRUE(WriteAll(r.Fd(), "neu"));
    std::set<std::string> dirs;
    EXPECT_EQ(r.Commit(dirs), 0);
    char buf[8] = {};
    EXPECT_EQ(read(ends[0], buf, sizeof buf), 3) << dir;
    EXPECT_EQ(std::string(buf), "neu");
  }
  close(ends[0]);
  close(ends[1]);
}

// A directory nobody may not write to, holding a file nobody may write,
// and a $TMPDIR of nobody's own.
class ReadOnlyDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(geteuid(), 0u) << "the tests run as root";
    fs::create_directory(dir.File("fest"));
    fs::create_directory(dir.File("tmp"));
    // Nobody needs search permission on the outer directory, or no path below it could be reached
    // at all.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    // Root owns "fest" and others may only read and search it, so as nobody no temporary file can
    // be made beside the target.
    ASSERT_EQ(chmod(dir.File("fest").c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir.File("tmp").c_str(), 01777), 0);
    setenv("TMPDIR", dir.File("tmp").c_str(), 1);
  }
  void TearDown() override { unsetenv("TMPDIR"); }

  void WriteFile(const std::string& name, const std::string& bytes) const {
    dir.Write(name, bytes);
    // The mode is set after the writing because the umask would have cut it. A file open to all in
    // a closed directory is what makes the in-place route possible.
    chmod(dir.File(name).c_str(), 0666);
  }

  TempDir dir;
};

TEST_F(ReadOnlyDirectory, TheFileIsWrittenInPlaceAtTheCommit) {
  struct Case {
    const char* what;
    std::string before;
    // The offset where the new bytes begin; kNoAppend means that the whole file is rewritten.
    off_t appendAt;
    std::string written, after;
  };
  // In the appended cases "alt\r\n" fills bytes 0 to 4, so offset 5 is the first end mark. With
  // six marks the file has 11 bytes and "x" makes it 6: the commit has to cut off the rest as well
  // as write.
  const Case cases[] = {
      {"rewritten, longer", "alt\r\n", kNoAppend, "ganz neu\r\n", "ganz neu\r\n"},
      {"rewritten, shorter", std::string(100000, 'a'), kNoAppend, "neu", "neu"},
      {"appended behind the end marks' place", "alt\r\n\x1a\x1a", 5, "neu\r\n", "alt\r\nneu\r\n"},
      {"appended over longer end marks", "alt\r\n\x1a\x1a\x1a\x1a\x1a\x1a", 5, "x", "alt\r\nx"},
  };
  for (const Case& c : cases) {
    WriteFile("fest/f", c.before);
    // The second name shows that the same file is written: after a rename it would still hold the
    // old contents.
    fs::create_hard_link(dir.File("fest/f"), dir.File("tmp/link"));
    const std::string target = dir.File("fest/f");
    // The numbers 1 to 5 tell which step failed, since only the result comes back from AsNobody.
    int code = AsNobody([&] {
      Replacement r;
      if (r.Begin(target, "bausatz.TMP", c.appendAt) != 0) return 1;
      if (r.route() != Replacement::Route::InPlace || r.AppendsInPlace() != (c.appendAt != kNoAppend)) return 2;
      if (!WriteAll(r.Fd(), c.written)) return 3;
      // Even on this route the target is unchanged until the commit; the new bytes wait elsewhere.
      if (ReadFile(target) != c.before) return 4;
      std::set<std::string> dirs;
      if (r.Commit(dirs) != 0 || !dirs.empty()) return 5;
      return 0;
    });
    EXPECT_EQ(code, 0) << c.what;
    EXPECT_EQ(dir.Read("fest/f"), c.after) << c.what;
    EXPECT_EQ(dir.Read("tmp/link"), c.after) << "the same file, links and all: " << c.what;
    // The link has to go before the listing, so that an empty "tmp" means that nothing was left
    // there. The next round also needs the name free.
    fs::remove(dir.File("tmp/link"));
    EXPECT_EQ(Files(dir.File("tmp")), Names{}) << c.what;
    EXPECT_EQ(Files(dir.File("fest")), Names{"f"}) << c.what;
  }
}

TEST_F(ReadOnlyDirectory, ANewFileOrAFileThatMayNotBeWrittenIsRefused) {
  dir.Write("fest/f", "alt");
  chmod(dir.File("fest/f").c_str(), 0644);
  for (const char* name : {"fest/neu", "fest/f"}) {
    const std::string target = dir.File(name);
    // The refusal comes from Begin itself, before the caller has produced any contents. A new file
    // cannot be made in the directory, and "f" with 0644 is writable for root alone.
    EXPECT_EQ(AsNobody([&] {
                Replacement r;
                return r.Begin(target);
              }),
              EACCES)
        << name;
  }
  EXPECT_EQ(Files(dir.File("fest")), Names{"f"});
  EXPECT_EQ(Files(dir.File("tmp")), Names{});
}

TEST_F(ReadOnlyDirectory, AFailedWriteInPlacePutsTheOldContentsBack) {
  std::string why;
  const std::string mount = dir.File("fest/voll");
  if (!MountSmallFileSystem(mount, "32k", why)) GTEST_SKIP() << why;
  // The mounted file system brings its own root directory and hides the mode of the one below, so
  // nobody's access is set once more here.
  ASSERT_EQ(chmod(mount.c_str(), 0755), 0);
  const std::string old = "alt\r\n" + std::string(8000, 'a') + "\x1a\x1a";
  // The old contents have 5 + 8000 + 2 = 8007 bytes, so the second round appends at 8005, over the
  // first of the two end marks.
  for (off_t appendAt : {kNoAppend, static_cast<off_t>(old.size() - 2)}) {
    WriteFile("fest/voll/f", old);
    const std::string target = mount + "/f";
    int code = AsNobody([&] {
      Replacement r;
      if (r.Begin(target, {}, appendAt) != 0 || r.route() != Replacement::Route::InPlace) return 1;
      if (!WriteAll(r.Fd(), std::string(100000, 'n'))) return 2;  // fits under $TMPDIR, not here
      std::set<std::string> dirs;
      // The commit's errno is the result. ENOSPC is 28 on Linux and cannot be taken for the 1 or 2
      // of the earlier steps.
      return r.Commit(dirs);
    });
    EXPECT_EQ(code, ENOSPC) << appendAt;
    EXPECT_EQ(dir.Read("fest/voll/f"), old) << appendAt;
    EXPECT_EQ(Files(mount), Names{"f"});
    EXPECT_EQ(Files(dir.File("tmp")), Names{});
  }
  // The unmount comes before the temporary directory is destroyed, as a mount point in use cannot
  // be removed.
  UnmountSmallFileSystem(mount);
}

// The registry as the fatal-signal path uses it, in a child that a real
// signal ends.
TEST(TempFileRegistry, ASignalRemovesTemporaryFilesAndPutsOldContentsBack) {
  TempDir dir;
  // The four files are set up as a signal might find them: a temporary file half written, a
  // rewritten file with its backup, and a file with text already appended.
  dir.Write("temp", "halb");
  dir.Write("umgeschrieben", "halb neu");
  dir.Write("sicherung", "ganz alt");
  dir.Write("angehaengt", "alt\r\nneu angeh\x84ngt\r\n");
  pid_t pid = fork();
  if (pid == 0) {
    struct sigaction sa {};
    sa.sa_handler = [](int) {
      UndoTempFilesFromSignal();
      // The handler ends the process with _exit, which is allowed in a signal handler, while exit
      // would run handlers and destructors that are not.
      _exit(1);
    };
    sigaction(SIGTERM, &sa, nullptr);
    // The append is registered with the old length 8 and the offset 5: the undo cuts the file at
    // 5, behind "alt\r\n", and writes 8 - 5 = 3 end marks to reach the old length.
    bool ok = RegisterTempFile(dir.File("temp")) != kNoTempSlot &&
              RegisterInPlaceRewrite(dir.File("umgeschrieben"), dir.File("sicherung")) != kNoTempSlot &&
              RegisterInPlaceAppend(dir.File("angehaengt"), 8, 5) != kNoTempSlot;
    if (!ok) _exit(2);
    kill(getpid(), SIGTERM);
    // Reached only if the signal did not end the process, so the parent can tell this from the
    // handler's 1.
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(dir.Read("umgeschrieben"), "ganz alt");
  EXPECT_EQ(dir.Read("angehaengt"), "alt\r\n\x1a\x1a\x1a") << "cut back, the end marks written again";
  // The backup is gone as well as the temporary file: once its contents are back in place it must
  // not stay behind.
  EXPECT_EQ(Files(dir.path()), (Names{"angehaengt", "umgeschrieben"}));
}

TEST(TempFileRegistry, ASlotUndoneOrReleasedIsFreeAgain) {
  TempDir dir;
  // A slot that was not freed would be lost in each round, and a registry with fewer than 100
  // slots would run out before the end.
  for (int round = 0; round < 100; ++round) {
    dir.Write("t", "x");
    int slot = RegisterTempFile(dir.File("t"));
    ASSERT_NE(slot, kNoTempSlot) << round;
    if (round % 2 == 0) {
      EXPECT_TRUE(UndoTempSlot(slot));
      EXPECT_FALSE(dir.Exists("t"));
    } else {
      // Releasing only forgets the file, as after a successful commit, while undoing in the even
      // rounds removes it. The next round writes "t" anew either way.
      ReleaseTempSlot(slot);
      EXPECT_TRUE(dir.Exists("t"));
    }
  }
}

}  // namespace
}  // namespace bausatz::testing
