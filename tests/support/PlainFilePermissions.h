// File permissions as a plain user meets them, also when the tests run as
// root: root may write any file whatever its mode, and give files to any
// user, so a read-only file or another user's file would otherwise be no
// test of anything.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <stdexcept>

// While it lives, the calling thread works without the capability given.
class TWithoutCapability {
public:
  explicit TWithoutCapability(int capability)
  {
    if (::syscall(SYS_capget, &FHeader, FSaved) != 0)
      throw std::runtime_error("cannot read the thread's capabilities");
    __user_cap_data_struct reduced[2] = {FSaved[0], FSaved[1]};
    reduced[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
    if (::syscall(SYS_capset, &FHeader, reduced) != 0)
      throw std::runtime_error("cannot give up a capability");
  }
  ~TWithoutCapability() { ::syscall(SYS_capset, &FHeader, FSaved); }
  TWithoutCapability(const TWithoutCapability&) = delete;
  TWithoutCapability& operator=(const TWithoutCapability&) = delete;

private:
  __user_cap_header_struct FHeader{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct FSaved[2]{};
};

// Without the capability that lets root override file modes.
class TPlainFilePermissions : public TWithoutCapability {
public:
  TPlainFilePermissions() : TWithoutCapability(CAP_DAC_OVERRIDE) {}
};
