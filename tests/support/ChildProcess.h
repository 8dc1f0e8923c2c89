// SPDX-License-Identifier: MIT
#pragma once

// Runs part of a test in a forked child, for what must not touch the test
// process itself: resource limits, private mounts, being killed.

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

namespace platform::testing {

// What a child left behind.
struct ChildResult {
    // The child's exit code, or -1 when a signal ended it.
    int exitCode = -1;
    // Everything the child wrote on stderr.
    std::string stderrText;
};

// The exit code of a child that could not set up what it needed (the test skips).
inline constexpr int kChildSkipped = 77;

// Runs `body` in a child process and returns its exit code (the body's return
// value) and its stderr. The child leaves with _exit, so nothing of the test
// framework runs twice.
inline ChildResult RunInChild(const std::function<int()>& body) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) < 0) {
        return {};
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return {};
    }
    if (pid == 0) {
        ::close(pipeEnds[0]);
        ::dup2(pipeEnds[1], STDERR_FILENO);
        ::close(pipeEnds[1]);
        ::_exit(body());
    }
    ::close(pipeEnds[1]);
    ChildResult result;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n > 0) {
            result.stderrText.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    return result;
}

} // namespace platform::testing
