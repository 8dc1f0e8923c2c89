// SPDX-License-Identifier: MIT
#include "TempDir.h"

#include <cstdlib>
#include <stdexcept>

namespace tileback::server::test {

// Makes a uniquely named folder with mkdtemp on construction and deletes it recursively on
// destruction, where a deletion error is dropped instead of thrown.
TempDir::TempDir() {
    std::string pattern = "/tmp/tileback-server-test-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

} // namespace tileback::server::test
