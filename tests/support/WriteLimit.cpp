/*
 * Lowers the process's soft file-size limit on construction, then restores the saved limit and
 * signal handler on destruction.
 */
#include "support/WriteLimit.h"

#include <csignal>
#include <stdexcept>

namespace testing_support {

WriteLimit::WriteLimit(long long bytes) {
  if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) throw std::runtime_error("getrlimit");
  savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved_;
  // The hard limit stays, since an unprivileged process could not raise it again.
  small.rlim_cur = static_cast<rlim_t>(bytes);
  if (setrlimit(RLIMIT_FSIZE, &small) != 0) throw std::runtime_error("setrlimit");
}

WriteLimit::~WriteLimit() {
  setrlimit(RLIMIT_FSIZE, &saved_);
  std::signal(SIGXFSZ, savedHandler_);
}

}  // namespace testing_support
