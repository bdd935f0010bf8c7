#pragma once
// Helper processes for the tests' sound servers: started with an environment of their
// own and a log file, and stopped only by the ids they were started with.

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zolt::testing {

using Environment = std::vector<std::pair<std::string, std::string>>;

// This process's environment with `overrides` set and `removed` taken out, as
// "NAME=value" entries for execve.
std::vector<std::string> child_environment(const Environment& overrides,
                                           const std::vector<std::string>& removed);

// Starts `argv` (a path, or a name looked up in PATH) with `env`, its standard output
// and error appended to `log_path` and its standard input from `input_fd` (/dev/null
// when negative). Returns the child's id; throws std::runtime_error when fork fails.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& log_path, int input_fd = -1);

// Runs `argv` with `env` to its end and returns its standard output ("" when it fails).
std::string output_of(const std::vector<std::string>& argv, const std::vector<std::string>& env);

// Sends `signal_number` to `pid`, waits for it to end and sets `pid` to -1; nothing when
// `pid` is not positive. A child still running after `grace_ms` is killed.
void stop_process(pid_t& pid, int signal_number, int grace_ms = 5000);

// Waits up to `timeout_ms` for `pid` to end by itself and sets it to -1 when it did.
bool reap_within(pid_t& pid, int timeout_ms);

// Whether something accepts connections on the unix socket `path` (a socket file left
// by a killed server does not).
bool accepts_connections(const std::string& path);

// Calls `done` every few milliseconds until it answers true (then true) or `timeout_ms`
// passes (then false).
bool poll_until(const std::function<bool()>& done, int timeout_ms);

// A file's whole text ("" when it cannot be read), for logs in error messages.
std::string read_text(const std::string& path);

// Whether an executable named `name` is in PATH.
bool has_program(const std::string& name);

}  // namespace zolt::testing
