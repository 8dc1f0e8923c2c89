// SPDX-License-Identifier: MIT
#include "server/StaticFiles.h"

#include "server/ServerError.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <memory>
#include <system_error>

namespace tileback::server {

namespace {

// Each piece of a body leaves within the server's write time-out on its own.
constexpr std::size_t kPiece = 64 * 1024;

std::string Lower(std::string text) {
    for (char& c : text) {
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

std::optional<FileStat> RegularFile(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return FileStat{static_cast<std::uintmax_t>(info.st_size),
                    static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                        info.st_mtim.tv_nsec};
}

} // namespace

StaticFiles::StaticFiles(const std::string& root) {
    std::error_code ec;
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
            return q.find_first_not_of("0.") != std::string::npos;
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return false;
}

void StaticFiles::Serve(const httplib::Request& req, httplib::Response& res) const {
    if (req.method != "GET" && req.method != "HEAD") {
        res.status = 405;
        res.set_header("Allow", "GET, HEAD");
        return;
    }
    const std::optional<std::filesystem::path> file = Resolve(req.path);
    if (!file) {
        res.status = 404;
        return;
    }
    const std::optional<FileStat> plain = RegularFile(*file);
    if (!plain) {
        res.status = 404;
        return;
    }
    std::filesystem::path sent = *file;
    FileStat stat = *plain;
    const std::filesystem::path gz = file->string() + ".gz";
    const std::optional<FileStat> zipped = RegularFile(gz);
    const bool hasGzip = zipped && zipped->mtimeNs >= plain->mtimeNs;
    const bool gzip = hasGzip && TakesGzip(req.get_header_value("Accept-Encoding"));
    if (gzip) {
        sent = gz;
        stat = *zipped;
    }
    const std::string etag = "\"" + std::to_string(stat.size) + "-" + std::to_string(stat.mtimeNs) +
                             (gzip ? "-gz" : "") + "\"";
    res.set_header("Cache-Control", "no-cache");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("ETag", etag);
    if (hasGzip) {
        res.set_header("Vary", "Accept-Encoding");
    }
    if (gzip) {
        res.set_header("Content-Encoding", "gzip");
    }
    if (req.get_header_value("If-None-Match") == etag) {
        res.status = 304;
        return;
    }
    res.status = 200;
    const std::string type = TypeOf(*file);
    // httplib sends no body for a HEAD, only the provider's length.
    auto in = std::make_shared<std::ifstream>(sent, std::ios::binary);
    if (!*in) {
        res.status = 404;
        return;
    }
    res.set_content_provider(static_cast<std::size_t>(stat.size), type,
                             [in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 std::array<char, kPiece> piece;
                                 in->seekg(static_cast<std::streamoff>(offset));
                                 const std::size_t want = std::min(length, piece.size());
                                 in->read(piece.data(), static_cast<std::streamsize>(want));
                                 const auto got = static_cast<std::size_t>(in->gcount());
                                 // A file cut short since its size was read ends the answer early.
                                 return got > 0 && sink.write(piece.data(), got);
                             });
}

} // namespace tileback::server
