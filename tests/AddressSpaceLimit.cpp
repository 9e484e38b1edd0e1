/*
 * Lowers the soft RLIMIT_AS to the address space already in use plus extraBytes for the object's
 * life, and puts the previous soft limit back on destruction; the hard limit is left as read.
 */
#include "AddressSpaceLimit.h"

#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

size_t AddressSpaceInUse()
{
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  // The first statm field is the total program size in pages.
  statm >> pages;
  return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

TAddressSpaceLimit::TAddressSpaceLimit(size_t extraBytes)
{
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  FOldLimit = limit.rlim_cur;
  limit.rlim_cur = AddressSpaceInUse() + extraBytes;
  setrlimit(RLIMIT_AS, &limit);
}

TAddressSpaceLimit::~TAddressSpaceLimit()
{
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = FOldLimit;
  setrlimit(RLIMIT_AS, &limit);
}

bool TAddressSpaceLimit::Available()
{
#if defined(__SANITIZE_ADDRESS__)
  return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return false;
#endif
#endif
  return true;
}
