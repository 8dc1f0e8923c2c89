// SPDX-License-Identifier: MIT
#include "server/AccessToken.h"

#include "server/SecureRandom.h"
#include "server/ServerError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tileback::server {

namespace {

// Keeps a token in a private file and compares candidates with it. LoadOrCreate hands an existing
// file to ReadToken, which checks its type, mode and contents. Without a file it makes the folders
// and a random token, and WriteNewToken links that into place. If another process linked first,
// this one drops its token and reads the other's, so both use the same value. Failure messages
// take their reason from errno, so it must be read or saved before a cleanup call can change it.
std::string Reason() {
    return std::strerror(errno);
}

// Makes the missing folders of `dir` with mode 0700; existing ones stay as they are.
void MakeFolders(const std::filesystem::path& dir) {
    if (dir.empty() || std::filesystem::exists(dir)) {
        return;
    }
    // Parents come first: for "a/b/c" with only "a" present, "a/b" is made and then "a/b/c". The
    // recursion ends at an existing or empty path.
    MakeFolders(dir.parent_path());
    // EEXIST is accepted because another process may make the folder after the check above.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        throw ServerError("cannot make folder " + dir.string() + ": " + Reason());
    }
}

std::string ReadToken(const std::filesystem::path& file, const std::string& what) {
    // O_NOFOLLOW makes the open fail if the file itself is a symbolic link.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        throw ServerError("cannot read " + what + " " + file.string() + ": " + Reason());
    }
    struct stat st {};
    // Examines the open descriptor, so the checks apply to the same file that is read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw ServerError(what + " " + file.string() + " is not a regular file");
    }
    // The mask covers all group and other bits: 0640 & 077 is 040 and is refused, 0600 gives 0.
    if ((st.st_mode & 077) != 0) {
        ::close(fd);
        throw ServerError(what + " " + file.string() +
                          " may be read by others; make it private with: chmod 600 " +
                          file.string());
    }
    // Room for 100 characters, a two-character line end and one more. A file of 104 letters thus
    // yields 103 and is refused, not cut to a valid 100.
    std::string text(AccessToken::kLength + 3, '\0');
    std::size_t size = 0;
    while (size < text.size()) {
        const ssize_t got = ::read(fd, text.data() + size, text.size() - size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    ::close(fd);
    text.resize(size);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    if (!AccessToken::IsWellFormed(text)) {
        throw ServerError(what + " " + file.string() + " must hold exactly " +
                          std::to_string(AccessToken::kLength) + " letters and digits");
    }
    return text;
}

// Writes a new token beside `file` and links it into place, so that the file
// appears whole or not at all, and a server starting at the same moment that
// made its own token first wins.
bool WriteNewToken(const std::filesystem::path& file, const std::string& token,
                   const std::string& what) {
    const std::filesystem::path temporary = file.string() + ".new-" + SecureRandom::Hex(6);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw ServerError("cannot write " + what + " " + file.string() + ": " + Reason());
    }
    const std::string text = token + "\n";
    // fchmod sets the exact mode whatever the umask, a short write counts as failure, and fsync
    // puts the data on disk before the name appears.
    const bool written =
        ::fchmod(fd, 0600) == 0 &&
        ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
        ::fsync(fd) == 0;
    const std::string failure = written ? "" : Reason();
    ::close(fd);
    if (!written) {
        ::unlink(temporary.c_str());
        throw ServerError("cannot write " + what + " " + file.string() + ": " + failure);
    }
    // link fails with EEXIST where rename would replace the other server's file.
    const bool linked = ::link(temporary.c_str(), file.c_str()) == 0;
    const int linkError = errno;
    ::unlink(temporary.c_str());
    if (!linked && linkError != EEXIST) {
        errno = linkError;
        throw ServerError("cannot write " + what + " " + file.string() + ": " + Reason());
    }
    return linked;
}

} // namespace

AccessToken::AccessToken(std::string value, bool created)
    : value_(std::move(value)), created_(created) {}

AccessToken AccessToken::LoadOrCreate(const std::filesystem::path& file, const std::string& what) {
    struct stat st {};
    // lstat does not follow links, so a dangling link counts as existing and is refused by
    // ReadToken.
    if (::lstat(file.c_str(), &st) == 0) {
        return AccessToken(ReadToken(file, what));
    }
    // Only a file that does not exist leads to a new token; other errors, such as a denied folder,
    // throw.
    if (errno != ENOENT) {
        throw ServerError("cannot read " + what + " " + file.string() + ": " + Reason());
    }
    MakeFolders(file.parent_path());
    std::string token = SecureRandom::Alphanumeric(kLength);
    if (!WriteNewToken(file, token, what)) {
        return AccessToken(ReadToken(file, what));
    }
    return AccessToken(std::move(token), true);
}

bool AccessToken::IsWellFormed(std::string_view text) {
    if (text.size() != kLength) {
        return false;
    }
    for (const char c : text) {
        const bool alnum =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alnum) {
            return false;
        }
    }
    return true;
}

bool AccessToken::Matches(std::string_view candidate) const {
    // The length is no secret (it is part of the URL's documented form).
    if (candidate.size() != value_.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t i = 0; i < value_.size(); ++i) {
        // Collects the differing bits of all positions without leaving early: 'a' ^ 'b' is 3, and
        // later equal characters cannot clear it.
        difference |= static_cast<unsigned char>(value_[i] ^ candidate[i]);
    }
    return difference == 0;
}

} // namespace tileback::server
