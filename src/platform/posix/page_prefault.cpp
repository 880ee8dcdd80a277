// The helper of PagePrefault: a thread with a small stack and every signal
// blocked, which asks the kernel for the buffer's pages (MADV_POPULATE_WRITE)
// from its end backwards.
#include "platform/page_prefault.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>

#include <atomic>
#include <cerrno>

namespace bausatz {
namespace {

#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14; older systems refuse it, and the helper ends at once
#endif

constexpr std::size_t kStep = std::size_t{2} << 20;
constexpr std::size_t kHelperStack = std::size_t{64} << 10;

}  // namespace

struct PagePrefault::Helper {
  unsigned char* start = nullptr;
  std::size_t size = 0;
  std::atomic<bool> stop{false};
  pthread_t thread{};

  static void* Work(void* self) {
    auto* h = static_cast<Helper*>(self);
    for (std::size_t end = h->size; end > 0 && !h->stop;) {
      const std::size_t begin = end > kStep ? end - kStep : 0;
      // Pages the caller has reached are there already and stay as they are.
      if (madvise(h->start + begin, end - begin, MADV_POPULATE_WRITE) != 0 && errno != EINTR) break;
      end = begin;
    }
    return nullptr;
  }
};

PagePrefault::PagePrefault(void* start, std::size_t size) {
  if (size < kLeastSize) return;
  auto helper = std::make_unique<Helper>();
  helper->start = static_cast<unsigned char*>(start);
  helper->size = size;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return;
  pthread_attr_setstacksize(&attributes, kHelperStack);
  // The helper starts with every signal blocked: they stay the main thread's.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  const bool started = pthread_create(&helper->thread, &attributes, Helper::Work, helper.get()) == 0;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  pthread_attr_destroy(&attributes);
  if (started) helper_ = std::move(helper);
}

PagePrefault::~PagePrefault() {
  if (!helper_) return;
  helper_->stop = true;
  pthread_join(helper_->thread, nullptr);
}

}  // namespace bausatz
