// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tileback {

// The last rounds played on this device, one record a file under the data
// directory's "rounds" folder ("round-0000000001.tbr" and on, the newest
// the highest number), each written whole or not at all. At most kKept are
// kept: keeping one more lets the oldest go. A file that is not a record
// (torn by something else, or another program's) is set aside as
// "NAME.unreadable" when it is read, so that it is not read again and
// nothing is lost. In a browser the folder lives in the page's
// IndexedDB-backed data directory like the data file.
class RoundArchive {
public:
    static constexpr std::size_t kKept = 100;
    static constexpr const char* kFolder = "rounds";

    explicit RoundArchive(std::string dataDir);

    // Keeps a round's record bytes; returns the file written, or nothing
    // (having said why in one line on stderr) when it could not be written.
    std::optional<std::string> Keep(const std::string& bytes);
    // The kept records' files, oldest first.
    std::vector<std::string> Files() const;
    // The newest readable record, read; unreadable ones met on the way are
    // set aside. Nothing when there is none.
    std::optional<std::string> Latest();

private:
    std::string folder_;
};

} // namespace tileback
