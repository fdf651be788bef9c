#pragma once
// How much more memory this process can still get without swapping or being stopped: the
// least of what the system has available, what its cgroup's memory limit leaves, and what
// its address-space and data-size limits leave.

#include <cstddef>
#include <string>

// Bytes; the largest size_t where nothing limits the process. Reads /proc and /sys on each
// call (tens of microseconds), so callers skip it for small blocks.
std::size_t MemoryLeft();

// What a cgroup's memory limit leaves below `folder` (the process's own cgroup folder) and
// every folder above it up to `root`: the limit less the usage, page cache that can be
// dropped counted as free. Understands both cgroup versions' file names; the largest size_t
// where no limit is set. Apart from MemoryLeft so that a test can point it at a folder.
std::size_t CgroupMemoryLeft(const std::string& root, const std::string& folder);
