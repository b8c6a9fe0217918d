/*
 * Replaces the global operator new and delete with versions on malloc and free that count requests
 * in one atomic and, while tracing is on, print the caller's stack to stderr. The count only
 * grows, as delete leaves it alone, so a caller takes the difference of two readings.
 */
#include "support/AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#else
#include <execinfo.h>
#include <unistd.h>
#endif

namespace {
std::atomic<long long> heapAllocations{0};
std::atomic<bool> tracing{false};
thread_local bool inTrace = false;

void traceAllocation() {
  // An operator new reached while a stack is being printed would come back here without end; the
  // flag is per thread, so other threads still trace.
  if (!tracing.load(std::memory_order_relaxed) || inTrace) return;
  inTrace = true;
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_print_stack_trace();
#else
  void* frames[40];
  const int n = backtrace(frames, 40);
  backtrace_symbols_fd(frames, n, 2);
  (void)!write(2, "----\n", 5);
#endif
  inTrace = false;
}
}  // namespace

// The replacements pair malloc with free; the compiler cannot see that they belong together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  heapAllocations.fetch_add(1, std::memory_order_relaxed);
  traceAllocation();
  // malloc(0) may return null, which would look like a failure here, so an empty request takes one
  // byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  heapAllocations.fetch_add(1, std::memory_order_relaxed);
  traceAllocation();
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

// The leading :: picks the atomic; the bare name would find this function itself.
long long orv::bench::heapAllocations() { return ::heapAllocations.load(std::memory_order_relaxed); }
void orv::bench::traceAllocations(bool on) { tracing.store(on, std::memory_order_relaxed); }
