// A regular file's bytes mapped instead of read, held by a read lease so
// that no other process can change them under the run: when one opens the
// file for writing or truncates it, the kernel holds it back and signals
// the lease; the signal path then puts a private copy of the bytes in the
// mapping's place, at the same address, and lets go of the lease. What
// was read stays as it was read, and no shrinking file can raise SIGBUS.
//
// The mapped files are process-wide state of the signal path, like the
// saved terminal and the temp-file registry: a few fixed slots.
#pragma once

#include <cstddef>

namespace bausatz {

class LeasedFile {
 public:
  LeasedFile() = default;
  ~LeasedFile() { Release(); }
  LeasedFile(const LeasedFile&) = delete;
  LeasedFile& operator=(const LeasedFile&) = delete;

  // Maps the regular file open for reading on fd, at most size bytes (the
  // file may have shrunk since the caller measured it); size becomes the
  // bytes mapped. nullptr when the file cannot be held so: no lease for
  // this user or file system (or a writer has the file open), no free
  // slot, no mapping. The caller then reads the file instead.
  const char* Map(int fd, std::size_t& size);
  // Gives the lease and the mapping back.
  void Release();
  // At the end of the process: lease and mapping are left to the process's
  // end, which gives them back at once.
  void LeaveToProcessEnd() { slot_ = -1; }

 private:
  int slot_ = -1;
};

}  // namespace bausatz
