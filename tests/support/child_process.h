#pragma once
// Runs part of a test in a forked child, for what must not touch the test process: lower
// privileges, resource limits, signals that end the process. The child's result is its
// exit status, so a body reports a small number (an error number, 0 for none).

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>

namespace zolt::testing {

// The user and group that permission tests run as.
inline constexpr uid_t nobody = 65534;

// Runs `body` in a child and waits for it: its return value as the exit status (0 to
// 255), 128 + the signal number when a signal ended it, 255 when it threw.
int run_in_child(const std::function<int()>& body);

// As run_in_child, for a body that might never end: nullopt when the child was still
// running after `timeout` (it is then killed).
std::optional<int> run_in_child_for(const std::function<int()>& body,
                                    std::chrono::milliseconds timeout);

// As run_in_child, the child first giving up root for user and group nobody (when the
// test runs as root; an unprivileged test process stays who it is).
int run_as_nobody(const std::function<int()>& body);

}  // namespace zolt::testing
