#pragma once
// How the process's heap treats large blocks; called once at start, before any window.

namespace tarvo {

// A fill of a large grid allocates and frees buffers of megabytes each time. glibc serves such
// blocks from fresh mappings, which the kernel supplies page by page on the first write: a third
// of the first fill of a 100,000-row grid. This starts glibc at the thresholds its own adjustment
// reaches after freeing a 32 MB block, so blocks up to that size come from the heap and are used
// again; at most 64 MB free at the heap's end is kept. Nothing elsewhere than glibc.
void keepLargeBlocksInTheHeap();

} // namespace tarvo
