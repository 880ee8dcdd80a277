// Windows commits the pages of a fresh mapping as they are first written;
// no helper runs here, and the caller's writes fault them in.
#include "platform/page_prefault.h"

namespace bausatz {

struct PagePrefault::Helper {};

PagePrefault::PagePrefault(void*, std::size_t) {}

PagePrefault::~PagePrefault() = default;

}  // namespace bausatz
