#pragma once

namespace orv::bench {

/// Every operator new of a program linking AllocationCount.cpp is counted, so a frame's
/// allocations can be read off: the count so far.
[[nodiscard]] long long heapAllocations();
/// While on, the stack of each allocation goes to stderr, to find where they come from.
void traceAllocations(bool on);

}  // namespace orv::bench
