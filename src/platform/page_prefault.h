// The fresh pages of a large buffer faulted in by a helper thread while
// the caller fills the buffer from its start: the helper works from the
// end backwards, a huge page at a time, until it reaches the start or the
// object ends. Where fresh memory is slow to come by (a virtual machine
// whose host takes back the memory its guest leaves free), the cost is
// shared by two processors instead of paid by one. Without a thread or the
// system's help the caller's writes fault the pages in as before.
#pragma once

#include <cstddef>
#include <memory>

namespace bausatz {

class PagePrefault {
 public:
  // Buffers below this size are left to the caller alone.
  static constexpr std::size_t kLeastSize = std::size_t{16} << 20;

  PagePrefault(void* start, std::size_t size);
  // Stops the helper and waits for it.
  ~PagePrefault();
  PagePrefault(const PagePrefault&) = delete;
  PagePrefault& operator=(const PagePrefault&) = delete;

 private:
  struct Helper;  // the system's thread and what it works on
  std::unique_ptr<Helper> helper_;
};

}  // namespace bausatz
