/*
 * Keeps a fixed table of file work in progress inside g_signalState, so that a fatal signal can
 * undo it without allocating. A register call claims a slot through Take; the slot is then
 * released when the work succeeded, or undone by the run itself or by the signal path. The kind of
 * a slot decides how it is undone and whether it is in use at all, which is why it is written
 * last.
 */
#include "platform/temp_files.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/posix/signal_state.h"

namespace bausatz {
namespace {

TempSlot (&Slots())[kTempSlots] { return g_signalState.tempSlots; }

// The longest path that fits has PATH_MAX - 1 bytes, as the copy takes the closing null too. A
// path with a null inside is refused: as a C string it would name another file.
bool CopyPath(char (&to)[PATH_MAX], const std::string& from) {
  if (from.size() >= PATH_MAX || from.find('\0') != std::string::npos) return false;
  std::memcpy(to, from.c_str(), from.size() + 1);
  return true;
}

int Take(int kind, const std::string& target, const std::string& backup, off_t length, off_t appendFrom = 0) {
  for (int i = 0; i < kTempSlots; ++i) {
    TempSlot& s = Slots()[i];
    if (s.kind != kSlotFree) continue;
    if (!CopyPath(s.target, target) || !CopyPath(s.backup, backup)) return kNoTempSlot;
    s.length = length;
    s.appendFrom = appendFrom;
    // The handler goes by kind alone. Were it set before the paths and lengths, a signal in
    // between would undo with half-filled fields.
    FenceForHandlers();
    s.kind = kind;
    return i;
  }
  return kNoTempSlot;
}

// Copies the backup's bytes over the target and cuts it to their length;
// the backup is removed once that has worked.
bool PutBack(const char* target, const char* backup) {
  int in = open(backup, O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // Opened without truncation and without following a symbolic link; when this fails, the backup
  // stays.
  int out = open(target, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (out >= 0) {
    char buf[8192];
    off_t total = 0;
    bool ok = true;
    for (;;) {
      ssize_t n = read(in, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      for (ssize_t done = 0; done < n;) {
        // After a short write the rest goes on where it ended: with 5000 of 8192 bytes written,
        // the next call puts 3192 bytes at total + 5000.
        ssize_t w = pwrite(out, buf + done, static_cast<std::size_t>(n - done), total + done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
          ok = false;
          break;
        }
        done += w;
      }
      if (!ok) break;
      total += n;
    }
    // Cut only after the last byte is in place, since the target may have grown longer than the
    // backup.
    if (ok && ftruncate(out, total) == 0) {
      close(out);
      close(in);
      unlink(backup);
      return true;
    }
    close(out);
  }
  close(in);  // the backup stays: the old contents are not lost
  return false;
}

// Cuts the target back to where the append began and writes the end marks
// that stood there again.
bool CutBack(const char* target, off_t length, off_t appendFrom) {
  int fd = open(target, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ftruncate(fd, appendFrom) == 0;
  constexpr auto kMarks = [] {
    std::array<char, 64> a{};
    a.fill(0x1A);
    return a;
  }();
  // With appendFrom 1000 and length 1100 the file is cut to 1000, then marks are written in pieces
  // of 64 and 36 bytes. When both are equal nothing is written.
  for (off_t at = appendFrom; ok && at < length;) {
    std::size_t n = length - at < 64 ? static_cast<std::size_t>(length - at) : kMarks.size();
    ssize_t w = pwrite(fd, kMarks.data(), n, at);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) ok = false;
    if (w > 0) at += w;
  }
  close(fd);
  return ok;
}

bool Undo(TempSlot& s) {
  switch (s.kind) {
    // A file that is already gone counts as undone.
    case kSlotTemp: return unlink(s.target) == 0 || errno == ENOENT;
    case kSlotRewrite: return PutBack(s.target, s.backup);
    case kSlotAppend: return CutBack(s.target, s.length, s.appendFrom);
    default: return true;
  }
}

}  // namespace

int RegisterTempFile(const std::string& path) { return Take(kSlotTemp, path, "", 0); }

int RegisterInPlaceRewrite(const std::string& target, const std::string& backup) {
  return Take(kSlotRewrite, target, backup, 0);
}

int RegisterInPlaceAppend(const std::string& target, off_t oldLength, off_t appendFrom) {
  return Take(kSlotAppend, target, "", oldLength, appendFrom);
}

void ReleaseTempSlot(int slot) {
  if (slot < 0 || slot >= kTempSlots) return;
  Slots()[slot].kind = kSlotFree;
  FenceForHandlers();
}

bool UndoTempSlot(int slot) {
  if (slot < 0 || slot >= kTempSlots) return true;
  bool ok = Undo(Slots()[slot]);
  // Freed even when the undo failed, so a later signal does not try it again.
  ReleaseTempSlot(slot);
  return ok;
}

void UndoTempFilesFromSignal() noexcept {
  // The handler may interrupt code that is about to look at errno.
  int savedErrno = errno;
  for (TempSlot& s : Slots()) {
    Undo(s);  // nothing more a handler can do when it fails
    s.kind = kSlotFree;
  }
  errno = savedErrno;
}

}  // namespace bausatz
