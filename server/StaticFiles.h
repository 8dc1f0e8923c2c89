// SPDX-License-Identifier: MIT
#pragma once

#include "server/HttpFront.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tileback::server {

// The files of one folder served over HTTP (--web-root): the browser build's
// page from the ranking server's own origin, so the page reaches the ranking
// without crossing origins. GET and HEAD only; "/" and any path ending in "/"
// name index.html. A path that leaves the folder (also through a link), names
// a hidden file or anything but a regular file is 404. A file with a gzip copy
// beside it (NAME.gz, no older than NAME) is sent as that copy to a client
// that takes gzip. Answers carry a type by the name's extension, an ETag a
// client may revalidate with (If-None-Match gives 304), and "no-cache", so a
// rebuilt page is seen at the next load. A single byte range is honoured
// (206 with its Content-Range, 416 past the end); a request for several is
// answered with the whole file. Bodies are sent in pieces by the front, each
// within the server's write time-out, so a slow phone can take a large file.
// Thread-safe: it only reads the file system.
class StaticFiles {
public:
    // Serves `root`; throws ServerError when it is not a directory.
    explicit StaticFiles(const std::string& root);

    // Answers a GET or HEAD of `path` (decoded, without the query).
    HttpReply Serve(const HttpRequest& req, const std::string& path) const;

    // The file `path` names inside the folder, or nothing when it names none.
    std::optional<std::filesystem::path> Resolve(const std::string& path) const;

    // The Content-Type of a file by its name.
    static std::string TypeOf(const std::filesystem::path& file);
    // Whether an Accept-Encoding header takes gzip (not with q=0).
    static bool TakesGzip(const std::string& acceptEncoding);

    // A byte range of a file of `size` bytes, as a Range header asks for it.
    struct ByteRange {
        enum class Kind { Whole, Part, Unsatisfiable } kind = Kind::Whole;
        std::uint64_t first = 0;
        std::uint64_t length = 0;
    };
    // Whole for no header, a header this server does not honour (several
    // ranges, another unit, bad syntax); Part for one range that overlaps the
    // file (cut to its end); Unsatisfiable for one that starts past it.
    static ByteRange ParseRange(std::string_view range, std::uint64_t size);

private:
    std::filesystem::path root_;
};

} // namespace tileback::server
