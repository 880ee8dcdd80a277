// The store's blocks from VirtualAlloc; the budget from the memory
// available now and the limits of the job object the process runs in.
#include "platform/arena.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace bausatz {
namespace {

constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

std::uint64_t AvailableMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return kNoLimit;
  return std::min<std::uint64_t>(status.ullAvailPhys, status.ullAvailVirtual);
}

// The memory limit of the process's job (its own or the job's as a whole).
std::uint64_t JobLimit() {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
  if (!QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &info, sizeof info, nullptr))
    return kNoLimit;
  std::uint64_t limit = kNoLimit;
  if (info.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_PROCESS_MEMORY)
    limit = std::min<std::uint64_t>(limit, info.ProcessMemoryLimit);
  if (info.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_JOB_MEMORY)
    limit = std::min<std::uint64_t>(limit, info.JobMemoryLimit);
  return limit;
}

void* Map(std::size_t size) {
  void* start = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (start == nullptr) throw std::bad_alloc();
  return start;
}

}  // namespace

std::uint64_t MachineMemoryBudget() {
  std::uint64_t budget = std::min(AvailableMemory(), JobLimit());
  // Limits on the whole process also cover what is not the store.
  constexpr std::uint64_t kReserve = 16u << 20;
  return budget > 2 * kReserve ? budget - kReserve : budget / 2;
}

Arena::Arena(std::uint64_t budget) : budget_(budget != 0 ? budget : MachineMemoryBudget()) {}

Arena::~Arena() {
  for (const Block& b : blocks_) VirtualFree(b.start, 0, MEM_RELEASE);
}

void* Arena::AllocateApart(std::size_t size, bool) {
  void* start = Map(size);
  blocks_.push_back({start, size});
  used_ += size;
  return start;
}

// A mapping is aligned to 64 KiB here; large pages need a privilege that a
// user's process rarely has, so the huge request is an ordinary one.
void* Arena::AllocateHuge(std::size_t size) { return AllocateApart(size, false); }

void* Arena::AllocateBuffer(std::size_t size) {
  if (size <= kLargeBuffer) return Allocate(size, 64);
  return size < kHugePage ? AllocateApart(size, false) : AllocateHuge(size);
}

// No remapping here: a new mapping, the contents copied, the old one freed.
// A buffer that shrinks gives its pages past the new end back and is
// counted at its new size.
void* Arena::ResizeBuffer(void* buffer, std::size_t size, std::size_t newSize) {
  if (buffer == nullptr) return AllocateApart(newSize, false);
  auto block = std::find_if(blocks_.rbegin(), blocks_.rend(), [buffer](const Block& b) { return b.start == buffer; });
  if (newSize <= size) {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const std::size_t page = system.dwPageSize;
    const std::size_t kept = (newSize + page - 1) / page * page;
    if (kept < size) VirtualFree(static_cast<unsigned char*>(buffer) + kept, size - kept, MEM_DECOMMIT);
    block->size = newSize;
    used_ = used_ - size + newSize;
    return buffer;
  }
  void* moved = Map(newSize);
  std::memcpy(moved, buffer, size);
  VirtualFree(buffer, 0, MEM_RELEASE);
  *block = {moved, newSize};
  used_ = used_ - size + newSize;
  return moved;
}

void* Arena::AllocateInNewBlock(std::size_t size, std::size_t align) {
  if (size + align > kBlockSize / 4) return AllocateApart(size, true);  // mapped at 64 KiB: aligned enough
  void* start = Map(kBlockSize);
  blocks_.push_back({start, kBlockSize});
  next_ = static_cast<unsigned char*>(start);
  left_ = kBlockSize;
  return Allocate(size, align);
}

}  // namespace bausatz
