#include "platform/arena.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "platform/files.h"

namespace bausatz {
namespace {

// The number at the start of text, or no limit when there is none ("max").
std::uint64_t LeadingNumber(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  unsigned long long value = std::strtoull(start, &end, 10);
  return end == start ? std::numeric_limits<std::uint64_t>::max() : value;
}

std::uint64_t ReadCgroupMax() { return LeadingNumber(FileBytes("/sys/fs/cgroup/memory.max")); }

std::uint64_t ReadMemAvailable() {
  std::string info = FileBytes("/proc/meminfo");
  constexpr std::string_view kKey = "MemAvailable:";
  std::size_t at = info.find(kKey);
  if (at == std::string::npos || (at > 0 && info[at - 1] != '\n')) return std::numeric_limits<std::uint64_t>::max();
  std::uint64_t kb = LeadingNumber(info.substr(at + kKey.size()));
  return kb == std::numeric_limits<std::uint64_t>::max() ? kb : kb * 1024;
}

std::uint64_t Limit(int resource) {
  rlimit rl{};
  if (getrlimit(resource, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return std::numeric_limits<std::uint64_t>::max();
  return rl.rlim_cur;
}

}  // namespace

std::uint64_t MachineMemoryBudget() {
  std::uint64_t budget = std::min({Limit(RLIMIT_DATA), Limit(RLIMIT_AS), ReadCgroupMax(), ReadMemAvailable()});
  // Limits on the whole process also cover what is not the store.
  constexpr std::uint64_t kReserve = 16u << 20;
  return budget > 2 * kReserve ? budget - kReserve : budget / 2;
}

Arena::Arena(std::uint64_t budget) : budget_(budget != 0 ? budget : MachineMemoryBudget()) {}

Arena::~Arena() {
  for (const Block& b : blocks_) munmap(b.start, b.size);
}

void* Arena::AllocateApart(std::size_t size, bool populate) {
  void* start =
      mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | (populate ? MAP_POPULATE : 0), -1, 0);
  if (start == MAP_FAILED) throw std::bad_alloc();
  blocks_.push_back({start, size});
  used_ += size;
  return start;
}

void* Arena::AllocateHuge(std::size_t size) {
  const std::size_t length = (size + kHugePage - 1) / kHugePage * kHugePage;
  // One huge page more than needed, so that a boundary lies within; the
  // parts before and after it go back at once.
  void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  auto* first = static_cast<unsigned char*>(mapped);
  const std::size_t head = (kHugePage - reinterpret_cast<std::uintptr_t>(first) % kHugePage) % kHugePage;
  if (head > 0) munmap(first, head);
  if (head < kHugePage) munmap(first + head + length, kHugePage - head);
  void* start = first + head;
  madvise(start, length, MADV_HUGEPAGE);  // a wish: ordinary pages where the system gives no huge ones
  blocks_.push_back({start, length});
  used_ += size;
  return start;
}

void* Arena::AllocateBuffer(std::size_t size) {
  if (size <= kLargeBuffer) return Allocate(size, 64);
  return size < kHugePage ? AllocateApart(size, false) : AllocateHuge(size);
}

void* Arena::ResizeBuffer(void* buffer, std::size_t size, std::size_t newSize) {
  if (buffer == nullptr) return AllocateApart(newSize, false);
  auto block = std::find_if(blocks_.rbegin(), blocks_.rend(), [buffer](const Block& b) { return b.start == buffer; });
  void* moved = mremap(buffer, size, newSize, MREMAP_MAYMOVE);
  if (moved == MAP_FAILED) {
    if (newSize < size) return buffer;
    throw std::bad_alloc();
  }
  *block = {moved, newSize};
  used_ = used_ - size + newSize;
  return moved;
}

void* Arena::AllocateInNewBlock(std::size_t size, std::size_t align) {
  if (size + align > kBlockSize / 4) return AllocateApart(size, true);  // mapped at a page: aligned enough
  std::size_t blockSize = kBlockSize;
  // The store fills every block it takes: map its pages at once rather
  // than one fault at a time.
  void* start = mmap(nullptr, blockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (start == MAP_FAILED) throw std::bad_alloc();
  blocks_.push_back({start, blockSize});
  next_ = static_cast<unsigned char*>(start);
  left_ = blockSize;
  return Allocate(size, align);
}

}  // namespace bausatz
