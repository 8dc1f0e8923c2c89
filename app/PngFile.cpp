// SPDX-License-Identifier: MIT
#include "app/PngFile.h"

#include "platform/files/WholeFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tileback {

namespace {

// An SDL stream that appends what is written to a string.
std::string& SinkOf(SDL_RWops* rw) {
    // `data1` is set by SavePngFile to its local string, which has to outlive the stream. The
    // stream doesn't own it.
    return *static_cast<std::string*>(rw->hidden.unknown.data1);
}

Sint64 SDLCALL SinkSize(SDL_RWops* rw) {
    return static_cast<Sint64>(SinkOf(rw).size());
}

Sint64 SDLCALL SinkSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    // Only "where am I" can be answered: the stream only grows at its end.
    if (offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END)) {
        // Writing always happens at the end, so the current position and the size are the same
        // number.
        return SinkSize(rw);
    }
    return SDL_SetError("a PNG in memory cannot seek");
}

size_t SDLCALL SinkRead(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}

size_t SDLCALL SinkWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    // SDL counts in items of `size` bytes: the product is what gets appended, while the return
    // value is the number of items.
    SinkOf(rw).append(static_cast<const char*>(data), size * count);
    return count;
}

int SDLCALL SinkClose(SDL_RWops* rw) {
    // Frees the stream alone; the string with the PNG stays with SavePngFile.
    SDL_FreeRW(rw);
    return 0;
}

std::string DirectoryOf(const std::string& path) {
    // "shots/a.png" gives "shots", "a.png" gives "." and "/a.png" gives "/", where cutting at the
    // slash would leave nothing.
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::optional<std::string> SavePngFile(const platform::Picture& picture, const std::string& path) {
    // The surface below reads straight from this buffer, so its length must match exactly. The
    // sides are widened before multiplying so that a large picture can't overflow int.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != static_cast<std::size_t>(picture.width) *
                                   static_cast<std::size_t>(picture.height) * 4u) {
        return "there is no frame to save";
    }
    // The picture's bytes are already in PNG's order, R, G, B, A.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(picture.rgba.data()), picture.width, picture.height, 32,
        picture.width * 4, SDL_PIXELFORMAT_ABGR8888);
    // The surface borrows the picture's pixels without copying them, so it must be freed while
    // `picture` is alive.
    if (!surface) {
        return std::string("cannot make an image: ") + SDL_GetError();
    }
    std::string png;
    SDL_RWops* sink = SDL_AllocRW();
    if (!sink) {
        SDL_FreeSurface(surface);
        return std::string("cannot make an image: ") + SDL_GetError();
    }
    sink->type = SDL_RWOPS_UNKNOWN;
    sink->hidden.unknown.data1 = &png;
    sink->size = SinkSize;
    sink->seek = SinkSeek;
    sink->read = SinkRead;
    sink->write = SinkWrite;
    sink->close = SinkClose;
    // The final 1 has SDL_image close the stream, which frees it through SinkClose, so `sink` must
    // not be used after this call.
    const int rc = IMG_SavePNG_RW(surface, sink, 1);
    SDL_FreeSurface(surface);
    if (rc != 0 || png.empty()) {
        return std::string("cannot encode the PNG: ") + IMG_GetError();
    }
    return platform::WholeFile::Replace(path, png, 0666);
}

std::optional<std::string> CheckOutputPath(const std::string& path) {
    if (path.empty()) {
        return "needs a file name";
    }
    const std::string dir = DirectoryOf(path);
    struct stat info {};
    // stat follows links, so a link to a directory will do.
    if (::stat(dir.c_str(), &info) != 0) {
        return "no directory " + dir + " (" + std::strerror(errno) + ")";
    }
    if (!S_ISDIR(info.st_mode)) {
        return dir + " is not a directory";
    }
    // Making or renaming an entry in a directory takes both write and search permission.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        return "the directory " + dir + " cannot be written (" + std::strerror(errno) + ")";
    }
    // lstat looks at the link itself, so a symlink at `path` is refused as not regular. If nothing
    // is there, the call fails and the path is accepted.
    if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return S_ISDIR(info.st_mode) ? "it is a directory" : "it is not a regular file";
    }
    return std::nullopt;
}

} // namespace tileback
