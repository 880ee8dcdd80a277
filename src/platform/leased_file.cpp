#include "platform/leased_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/signals.h"

namespace bausatz {
namespace {

constexpr int kSlots = 4;

// Written only outside the handler, with the lease signal blocked; fd is
// set last, after a fence, so that the handler never sees half a slot. fd
// is -1 once the lease was broken and the mapping is the private copy.
struct Slot {
  bool used = false;
  volatile sig_atomic_t fd = -1;
  void* start = nullptr;
  std::size_t size = 0;
};
Slot g_slots[kSlots];

// A lease is being broken when it reports the type it is to become.
void OnLeaseBreak(int) {
  const int savedErrno = errno;
  for (Slot& s : g_slots) {
    const int fd = s.fd;
    if (fd < 0 || fcntl(fd, F_GETLEASE) != F_UNLCK) continue;
    void* copy = mmap(nullptr, s.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (copy == MAP_FAILED) continue;  // the writer waits for the kernel's lease-break time
    std::memcpy(copy, s.start, s.size);
    if (mremap(copy, s.size, s.size, MREMAP_MAYMOVE | MREMAP_FIXED, s.start) == MAP_FAILED) {
      munmap(copy, s.size);
      continue;
    }
    s.fd = -1;
    fcntl(fd, F_SETLEASE, F_UNLCK);
    close(fd);
  }
  errno = savedErrno;
}

// Held while a slot is made or given back, so that the handler sees it
// whole.
class BlockedLeaseSignal : public HeldSignals {
 public:
  BlockedLeaseSignal() : HeldSignals({SIGIO}) {}
};

}  // namespace

const char* LeasedFile::Map(int fd, std::size_t& size) {
  Release();
  if (size == 0) return nullptr;
  BlockedLeaseSignal blocked;  // until the slot is whole
  int slot = 0;
  while (slot < kSlots && g_slots[slot].used) ++slot;
  if (slot == kSlots) return nullptr;
  struct sigaction onBreak {};
  onBreak.sa_handler = OnLeaseBreak;
  sigfillset(&onBreak.sa_mask);
  onBreak.sa_flags = SA_RESTART;
  if (sigaction(SIGIO, &onBreak, nullptr) != 0) return nullptr;
  const int held = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (held < 0) return nullptr;
  struct stat st {};
  void* start = MAP_FAILED;
  if (fcntl(held, F_SETLEASE, F_RDLCK) == 0 && fstat(held, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    if (static_cast<std::uint64_t>(st.st_size) < size) size = static_cast<std::size_t>(st.st_size);
    start = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, held, 0);
  }
  if (start == MAP_FAILED) {
    fcntl(held, F_SETLEASE, F_UNLCK);
    close(held);
    return nullptr;
  }
  Slot& s = g_slots[slot];
  s.used = true;
  s.start = start;
  s.size = size;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  s.fd = held;
  slot_ = slot;
  return static_cast<const char*>(start);
}

void LeasedFile::Release() {
  if (slot_ < 0) return;
  BlockedLeaseSignal blocked;
  Slot& s = g_slots[slot_];
  const int fd = s.fd;
  s.fd = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (fd >= 0) {
    fcntl(fd, F_SETLEASE, F_UNLCK);
    close(fd);
  }
  munmap(s.start, s.size);
  s.start = nullptr;
  s.size = 0;
  s.used = false;
  slot_ = -1;
}

}  // namespace bausatz
