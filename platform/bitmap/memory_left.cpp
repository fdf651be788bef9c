#include "platform/bitmap/memory_left.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>

namespace {

constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

// The number after `key` on the line that starts with it in a file of "key value" lines
// (/proc/meminfo, /proc/self/status, memory.stat), times `unit`; kUnlimited when absent.
std::size_t KeyedValue(const std::string& file, const std::string& key, std::size_t unit) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0)
      continue;
    unsigned long long value = 0;
    if (std::sscanf(line.c_str() + key.size(), "%llu", &value) != 1)
      return kUnlimited;
    return value > kUnlimited / unit ? kUnlimited : static_cast<std::size_t>(value) * unit;
  }
  return kUnlimited;
}

// A file holding one number ("max" or a huge number where there is no limit).
std::size_t NumberIn(const std::string& file) {
  std::ifstream in(file);
  unsigned long long value = 0;
  if (!(in >> value))
    return kUnlimited;
  return static_cast<std::size_t>(value);
}

std::size_t Less(std::size_t limit, std::size_t used) {
  return limit == kUnlimited ? kUnlimited : limit > used ? limit - used : 0;
}

// The process's cgroup folder in the memory hierarchy, from /proc/self/cgroup: the v1
// memory controller's line ("N:memory:/path") where there is one, else the v2 line
// ("0::/path"). `root` gets the hierarchy's mount point.
std::string OwnCgroup(std::string& root) {
  std::ifstream in("/proc/self/cgroup");
  std::string line, unified;
  while (std::getline(in, line)) {
    const std::size_t first = line.find(':');
    const std::size_t second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos)
      continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (controllers == "memory") {
      root = "/sys/fs/cgroup/memory";
      return root + path;
    }
    if (controllers.empty())
      unified = path;
  }
  root = "/sys/fs/cgroup";
  return root + unified;
}

// What one rlimit leaves, given the usage it is measured against.
std::size_t RlimitLeft(int resource, const char* usage_key) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return kUnlimited;
  const std::size_t used = KeyedValue("/proc/self/status", usage_key, 1024);
  return Less(static_cast<std::size_t>(limit.rlim_cur), used == kUnlimited ? 0 : used);
}

}  // namespace

std::size_t CgroupMemoryLeft(const std::string& root, const std::string& folder) {
  std::size_t left = kUnlimited;
  std::string at = folder;
  for (;;) {
    // Version 2 names first, then version 1's.
    std::size_t limit = std::min(NumberIn(at + "/memory.max"), NumberIn(at + "/memory.high"));
    std::size_t usage = NumberIn(at + "/memory.current");
    std::size_t droppable = KeyedValue(at + "/memory.stat", "inactive_file ", 1);
    if (limit == kUnlimited && usage == kUnlimited) {
      limit = NumberIn(at + "/memory.limit_in_bytes");
      usage = NumberIn(at + "/memory.usage_in_bytes");
      droppable = KeyedValue(at + "/memory.stat", "total_inactive_file ", 1);
    }
    // A v1 folder without a limit reports the largest page-aligned long instead.
    if (limit >= std::size_t{1} << 62)
      limit = kUnlimited;
    if (limit != kUnlimited && usage != kUnlimited) {
      const std::size_t used = usage - std::min(usage, droppable == kUnlimited ? 0 : droppable);
      left = std::min(left, Less(limit, used));
    }
    if (at.size() <= root.size())
      break;
    at = at.substr(0, at.rfind('/'));
  }
  return left;
}

std::size_t MemoryLeft() {
  std::size_t left = KeyedValue("/proc/meminfo", "MemAvailable:", 1024);
  std::string root;
  const std::string own = OwnCgroup(root);
  left = std::min(left, CgroupMemoryLeft(root, own));
  left = std::min(left, RlimitLeft(RLIMIT_AS, "VmSize:"));
  left = std::min(left, RlimitLeft(RLIMIT_DATA, "VmData:"));
  return left;
}
