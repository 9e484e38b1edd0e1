// File permissions as a plain user meets them, also when the tests run as
// root: root may write any file whatever its mode, so a read-only file would
// otherwise be no test of anything.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <stdexcept>

// While it lives, the calling thread works without the capability that lets
// root override file modes.
class TPlainFilePermissions {
public:
  TPlainFilePermissions()
  {
    if (::syscall(SYS_capget, &FHeader, FSaved) != 0)
      throw std::runtime_error("cannot read the thread's capabilities");
    __user_cap_data_struct reduced[2] = {FSaved[0], FSaved[1]};
    reduced[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].effective &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
    if (::syscall(SYS_capset, &FHeader, reduced) != 0)
      throw std::runtime_error("cannot give up overriding file modes");
  }
  ~TPlainFilePermissions() { ::syscall(SYS_capset, &FHeader, FSaved); }
  TPlainFilePermissions(const TPlainFilePermissions&) = delete;
  TPlainFilePermissions& operator=(const TPlainFilePermissions&) = delete;

private:
  __user_cap_header_struct FHeader{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct FSaved[2]{};
};
