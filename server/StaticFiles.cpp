// SPDX-License-Identifier: MIT
#include "server/StaticFiles.h"

#include "server/ServerError.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <system_error>

namespace tileback::server {

namespace {

// Turns a request for a path under one folder into a reply that names a file and a span of its
// bytes, without reading the content. Serve runs the steps in order: Resolve maps the path to a
// regular file inside the root, a .gz twin is chosen if it is recent enough and the client takes
// gzip, and the conditional and range headers are then judged against the chosen variant. Nothing
// is kept between requests but the root folder set by the constructor.
std::string Lower(std::string text) {
    for (char& c : text) {
        // std::tolower is undefined for negative values other than EOF, which a plain char can
        // hold for bytes above 127; hence the cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

struct FileStat {
    std::uintmax_t size = 0;
    std::int64_t mtimeNs = 0;
};

// Follows links, as stat does, and gives nothing for a folder, a device or a failed stat.
std::optional<FileStat> RegularFile(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    // Nanoseconds, so that two versions written within the same second can still differ in the
    // ETag.
    return FileStat{static_cast<std::uintmax_t>(info.st_size),
                    static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                        info.st_mtim.tv_nsec};
}

} // namespace

StaticFiles::StaticFiles(const std::string& root) {
    std::error_code ec;
    // Links in the root are resolved here because Resolve compares it with a canonical file path;
    // with a link left in, files would seem to lie outside.
    root_ = std::filesystem::canonical(root, ec);
    if (ec || !std::filesystem::is_directory(root_, ec)) {
        throw ServerError("--web-root " + root + ": no such directory");
    }
}

std::optional<std::filesystem::path> StaticFiles::Resolve(const std::string& path) const {
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos ||
        path.find('\\') != std::string::npos) {
        return std::nullopt;
    }
    std::string relative = path.substr(1);
    if (relative.empty() || relative.back() == '/') {
        relative += "index.html";
    }
    std::filesystem::path joined = root_;
    std::size_t start = 0;
    while (start <= relative.size()) {
        const std::size_t slash = relative.find('/', start);
        const std::string part =
            relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Empty parts ("a//b"), ".", ".." and hidden names name nothing here.
        if (part.empty() || part.front() == '.') {
            return std::nullopt;
        }
        joined /= part;
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    // A link may point outside the folder: only what lies inside it is served.
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(joined, ec);
    if (ec) {
        return std::nullopt;
    }
    // Compared by path component, not by character: for root /srv/web the file /srv/webold/x fails
    // at web against webold, though the text begins alike. A file is inside when the comparison
    // uses up the whole root.
    const auto [rootEnd, realAt] =
        std::mismatch(root_.begin(), root_.end(), real.begin(), real.end());
    if (rootEnd != root_.end() || !RegularFile(real)) {
        return std::nullopt;
    }
    return real;
}

std::string StaticFiles::TypeOf(const std::filesystem::path& file) {
    static const std::array<std::pair<const char*, const char*>, 12> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".json", "application/json"},
        {".css", "text/css; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".webmanifest", "application/manifest+json"},
        {".data", "application/octet-stream"},
    }};
    // Only the last extension counts, in any letter case. Serve passes the plain file's name even
    // when the .gz is sent, so the type describes the unpacked content.
    const std::string extension = Lower(file.extension().string());
    for (const auto& [ext, type] : kTypes) {
        if (extension == ext) {
            return type;
        }
    }
    return "application/octet-stream";
}

bool StaticFiles::TakesGzip(const std::string& acceptEncoding) {
    std::size_t start = 0;
    while (start <= acceptEncoding.size()) {
        const std::size_t comma = acceptEncoding.find(',', start);
        const std::string item = acceptEncoding.substr(
            start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::size_t semicolon = item.find(';');
        const std::string coding = Lower(Trim(item.substr(0, semicolon)));
        if (coding == "gzip" || coding == "x-gzip") {
            if (semicolon == std::string::npos) {
                return true;
            }
            // "gzip;q=0" refuses it; any other weight takes it.
            std::string params = Lower(item.substr(semicolon + 1));
            std::erase_if(params, [](char c) { return c == ' ' || c == '\t'; });
            if (params.rfind("q=", 0) != 0) {
                return true;
            }
            const std::string q = params.substr(2);
            // A weight of zero has no characters but 0 and the point: 0.000 gives false, and 0.5
            // gives true because of the 5.
            return q.find_first_not_of("0.") != std::string::npos;
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return false;
}

// Falls back to the whole file for a header it cannot parse or does not handle, including several
// ranges at once. Unsatisfiable is kept for well-formed ranges that contain no byte of the file.
StaticFiles::ByteRange StaticFiles::ParseRange(std::string_view range, std::uint64_t size) {
    ByteRange whole;
    whole.length = size;
    const std::string text = Lower(Trim(std::string(range)));
    if (text.rfind("bytes=", 0) != 0) {
        return whole;
    }
    const std::string wanted = Trim(text.substr(6));
    const std::size_t dash = wanted.find('-');
    if (wanted.find(',') != std::string::npos || dash == std::string::npos) {
        return whole;
    }
    // from_chars accepts no sign or leading space here and reports overflow, and ptr must reach
    // the end, so 12x or a number beyond 64 bits is rejected.
    const auto number = [](std::string_view digits, std::uint64_t& value) {
        const char* end = digits.data() + digits.size();
        const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
        return !digits.empty() && ec == std::errc() && ptr == end;
    };
    const std::string_view first = std::string_view(wanted).substr(0, dash);
    const std::string_view last = std::string_view(wanted).substr(dash + 1);
    ByteRange part;
    part.kind = ByteRange::Kind::Part;
    ByteRange none;
    none.kind = ByteRange::Kind::Unsatisfiable;
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (first.empty()) {
        // The last b bytes.
        if (!number(last, b)) {
            return whole;
        }
        if (b == 0 || size == 0) {
            return none;
        }
        // Of 1000 bytes, -300 gives first 700 and length 300; -5000 is cut to all 1000 from byte
        // 0.
        part.length = std::min(b, size);
        part.first = size - part.length;
        return part;
    }
    if (!number(first, a) || (!last.empty() && (!number(last, b) || b < a))) {
        return whole;
    }
    if (a >= size) {
        return none;
    }
    part.first = a;
    // Both ends are inclusive: of 1000 bytes, 200-299 gives 100 bytes, and 900- gives 999 - 900 +
    // 1 = 100. An empty file has already been turned away by a >= size, so size - 1 cannot wrap.
    part.length = (last.empty() ? size - 1 : std::min(b, size - 1)) - a + 1;
    return part;
}

HttpReply StaticFiles::Serve(const HttpRequest& req, const std::string& path) const {
    HttpReply reply;
    auto& res = reply.message;
    if (req.method() != http::verb::get && req.method() != http::verb::head) {
        res.result(http::status::method_not_allowed);
        res.set(http::field::allow, "GET, HEAD");
        return reply;
    }
    const std::optional<std::filesystem::path> file = Resolve(path);
    const std::optional<FileStat> plain = file ? RegularFile(*file) : std::nullopt;
    if (!plain) {
        res.result(http::status::not_found);
        return reply;
    }
    std::filesystem::path sent = *file;
    FileStat stat = *plain;
    const std::filesystem::path gz = file->string() + ".gz";
    const std::optional<FileStat> zipped = RegularFile(gz);
    // A .gz older than its plain file may hold former content and is ignored; equal times are
    // accepted.
    const bool hasGzip = zipped && zipped->mtimeNs >= plain->mtimeNs;
    const bool gzip = hasGzip && TakesGzip(std::string(req[http::field::accept_encoding]));
    if (gzip) {
        sent = gz;
        stat = *zipped;
    }
    // Built from the variant being sent. The -gz suffix keeps the two apart even if size and time
    // agree, since their bytes differ.
    const std::string etag = "\"" + std::to_string(stat.size) + "-" + std::to_string(stat.mtimeNs) +
                             (gzip ? "-gz" : "") + "\"";
    res.set(http::field::cache_control, "no-cache");
    res.set("X-Content-Type-Options", "nosniff");
    res.set(http::field::etag, etag);
    res.set(http::field::accept_ranges, "bytes");
    // Set for the plain reply too whenever a usable twin exists, or a cache could hand one
    // client's variant to another that cannot read it.
    if (hasGzip) {
        res.set(http::field::vary, "Accept-Encoding");
    }
    if (gzip) {
        res.set(http::field::content_encoding, "gzip");
    }
    // no-cache lets a client keep a copy but makes it ask each time; a matching ETag then ends
    // here, with no file part.
    if (req[http::field::if_none_match] == etag) {
        res.result(http::status::not_modified);
        return reply;
    }
    res.set(http::field::content_type, TypeOf(*file));
    // A range of another version than the one the client holds is no use to it.
    const std::string_view ifRange = req[http::field::if_range];
    // Counts bytes of the chosen variant, so for gzip the range lies in the compressed data.
    ByteRange range = ParseRange(req[http::field::range], stat.size);
    if (!ifRange.empty() && ifRange != etag) {
        range = ParseRange("", stat.size);
    }
    switch (range.kind) {
    case ByteRange::Kind::Unsatisfiable:
        res.result(http::status::range_not_satisfiable);
        res.set(http::field::content_range, "bytes */" + std::to_string(stat.size));
        res.erase(http::field::content_type);
        return reply;
    case ByteRange::Kind::Part:
        res.result(http::status::partial_content);
        res.set(http::field::content_range, "bytes " + std::to_string(range.first) + "-" +
                                                std::to_string(range.first + range.length - 1) +
                                                "/" + std::to_string(stat.size));
        break;
    case ByteRange::Kind::Whole:
        res.result(http::status::ok);
        break;
    }
    reply.file = HttpReply::FilePart{sent, range.first, range.length};
    return reply;
}

} // namespace tileback::server
