// A file's new contents, written beside it and put in its place in one
// step, in the shape of a lock file: until Commit the file is untouched,
// and a replacement rolled back (or destroyed) leaves nothing behind. Every
// file the run writes for the user goes this way.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "platform/file_types.h"

namespace bausatz {

constexpr FileOffset kNoAppend = -1;

class Replacement {
 public:
  enum class Route {
    None,     // nothing begun
    Rename,   // a new file beside the target, renamed over it
    Unnamed,  // a target not there yet: a file without a name, named at the commit
    InPlace,  // the directory allows no new file: written over the target
    Direct,   // not a regular file (a FIFO, a terminal): written as it is
  };

  Replacement();
  ~Replacement();  // rolls back
  Replacement(Replacement&& other) noexcept;
  Replacement& operator=(Replacement&& other) noexcept;
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // Starts the new contents of target, a disk path (a symbolic link is
  // followed to the file it names, which is the one replaced; a link in a
  // shared directory only where the layer's link rule lets it be). They go into
  // a file created exclusively beside the target, mode 0600: tempName when
  // it is free, else a unique name. A target that does not exist yet (and
  // has no tempName) gets a file without a name in its directory instead,
  // which Commit links to the target's name: it appears only complete, and
  // nothing is left of it when the process dies; where the file system
  // offers no such file, the named one is used. Where the directory allows
  // no file beside the target but the target exists and may be written,
  // they wait in a file under $TMPDIR and Commit copies them over the
  // target, with a backup of the old contents that a failure or a signal
  // puts back.
  // appendAt: the new contents are the target's first appendAt bytes
  // followed by what is written; see AppendsInPlace. A new file gets
  // newMode less the umask.
  // 0, the errno of the step that failed, or kLinkNotFollowed. Everything
  // after Begin happens in the directory found then, by its descriptor.
  int Begin(const std::string& target, const std::string& tempName = {}, FileOffset appendAt = kNoAppend,
            FileMode newMode = 0666);

  // The open file the new contents are written to (kNoFile before Begin).
  FileHandle Fd() const;
  // The target's first appendAt bytes are to be left out: Commit writes
  // what was written behind them, in place.
  bool AppendsInPlace() const;

  // Ends the writing: the new contents of a file that existed are flushed
  // to the disk and given its owner (where the process may) and permission
  // bits; a new file gets the mode of Begin less the umask. 0 or the errno;
  // kNameChanged where Commit would give it.
  // (A file without a name stays open until Commit.)
  int Finish();
  // Puts the new contents in place; the directory whose entry changed is
  // added to directories (to be synced once at the end of the run). 0 or
  // the errno; on failure the target is as it was. A new file whose name
  // was taken since Begin replaces what now stands there by the named
  // route, as if it had stood there at Begin. In a shared directory a
  // target whose entry changed since Begin (another file, a link, a file
  // where there was none) is left as it is now: kNameChanged.
  int Commit(std::set<std::string>& directories);
  // Drops the new contents; the target stays as it was.
  void Rollback();

  bool Active() const { return route() != Route::None; }
  Route route() const;
  // The file the new contents are written to ("" for a file without a name).
  const std::string& Path() const;
  // Where the new contents, finished and not yet in place, can be read
  // whole: the file written to, or the descriptor of a file without a
  // name; "" where they are not all in one file (written as they are, or
  // to be appended in place).
  std::string ContentsPath() const;
  // Tests: the open of a file without a name fails with error, as on a
  // file system that has none (0: tried as usual). Kept across Begin.
  void SimulateNoUnnamedFiles(int error);
  const std::string& Target() const;

 private:
  // What the system keeps of the target and of the new contents: the
  // twin's own, made at the first Begin; none while nothing was begun.
  struct State;
  std::unique_ptr<State> state_;
};

// The file a path names, symbolic links followed one by one as Begin
// follows them (a link to a file that does not exist yet gives that file's
// path; a name that cannot be walked stays as it is).
std::string ResolveLinks(const std::string& path);

// Syncs each directory once, so that the renames in it reach the disk.
void SyncDirectories(const std::set<std::string>& directories);

}  // namespace bausatz
