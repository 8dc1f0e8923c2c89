// SPDX-License-Identifier: MIT
#pragma once

// An X server of a test's or a benchmark's own, with no window manager, as a
// bare X server is: Xvfb (Debian package xvfb) on a display number of its
// choosing, which it says once it is ready.

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace platform::testing {

struct XvfbServer {
    pid_t pid = -1;
    // ":N", or empty when Xvfb could not start.
    std::string display;

    // One screen of `screen` ("WIDTHxHEIGHTxDEPTH").
    explicit XvfbServer(const std::string& screen) {
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        pid = ::fork();
        if (pid == 0) {
            // Ends with its owner, whatever way that ends.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::close(fds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        char c = 0;
        std::string number;
        while (pid > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(fds[0]);
        if (!number.empty()) {
            display = ":" + number;
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

} // namespace platform::testing
