// The arena of the text store: grows in large blocks, never frees, and
// measures what it hands out against a memory budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bausatz {

// Thrown when a request does not fit what is left of the budget; the run
// ends with the report of too little memory.
struct OutOfBudget {};

class Arena {
 public:
  static constexpr std::size_t kBlockSize = 1 << 20;

  // A budget of 0 takes the budget of the machine (MachineMemoryBudget).
  explicit Arena(std::uint64_t budget = 0);
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // Bytes of the budget not yet handed out.
  std::uint64_t Free() const { return budget_ > used_ ? budget_ - used_ : 0; }
  std::uint64_t Used() const { return used_; }
  void SetBudget(std::uint64_t budget) { budget_ = budget; }

  // Throws OutOfBudget unless more than size bytes of the budget are free.
  void Reserve(std::uint64_t size) const {
    if (Free() <= size) throw OutOfBudget{};
  }
  // Hands out size bytes at the given alignment, within the budget.
  void* Take(std::size_t size, std::size_t align) {
    Reserve(size);
    return Allocate(size, align);
  }
  template <typename T>
  T* Make() {
    Reserve(sizeof(T));
    return New<T>();
  }

  // Hands out size bytes at the given alignment; the caller has checked
  // the budget (Reserve).
  void* Allocate(std::size_t size, std::size_t align) {
    std::size_t pad = (align - reinterpret_cast<std::uintptr_t>(next_) % align) % align;
    if (next_ == nullptr || pad + size > left_) return AllocateInNewBlock(size, align);
    unsigned char* p = next_ + pad;
    next_ = p + size;
    left_ -= pad + size;
    used_ += pad + size;
    return p;
  }

  // At the end of the process: the blocks are left to the process's end,
  // which gives them back at once, instead of unmapping them one by one.
  void LeaveToProcessEnd() { blocks_.clear(); }

  // A buffer that the caller fills at once (a file read into it): a large
  // one (more than kLargeBuffer bytes) is mapped apart and its pages are
  // not touched beforehand, so that they are cleared and filled in one go
  // as the data arrives; from 2 MiB on it asks for huge pages, so that a
  // page fault and a clearing come for every 2 MiB rather than for every
  // page.
  static constexpr std::size_t kLargeBuffer = kBlockSize / 4;
  void* AllocateBuffer(std::size_t size);
  // A buffer of bytes whose count is not known beforehand (a pipe, a
  // device), made anew (buffer nullptr) or taken from size to newSize
  // bytes: it keeps its contents, and the system moves its pages instead
  // of copying them. The caller has checked the budget for the growth; a
  // buffer that cannot shrink stays as it is.
  void* ResizeBuffer(void* buffer, std::size_t size, std::size_t newSize);

  template <typename T>
  T* New() {
    return new (Allocate(sizeof(T), alignof(T))) T();
  }

 private:
  void* AllocateInNewBlock(std::size_t size, std::size_t align);
  // A large request gets a mapping of its own; the current block goes on
  // serving the small ones.
  void* AllocateApart(std::size_t size, bool populate);
  // The same at a huge-page boundary, in whole huge pages, advised to be
  // backed by them.
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  void* AllocateHuge(std::size_t size);

  std::uint64_t budget_;
  std::uint64_t used_ = 0;
  struct Block {
    void* start;
    std::size_t size;
  };
  std::vector<Block> blocks_;
  unsigned char* next_ = nullptr;
  std::size_t left_ = 0;
};

// The least of RLIMIT_DATA, RLIMIT_AS, the cgroup's memory.max and the
// memory available now.
std::uint64_t MachineMemoryBudget();

}  // namespace bausatz
