// Inside the kit: owners for the C libraries' handles, so that every path out of a
// function, early returns included, releases what it opened.
#pragma once

#include <cstdio>
#include <memory>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct mpg123_handle_struct;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace kit::detail {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A file descriptor; -1 is none.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.Release()) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Gives up ownership (to fdopen, say).
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// The deleters are defined in c_handles.cpp, so that this header pulls in no library.
struct FtLibraryDeleter {
  void operator()(FT_LibraryRec_* library) const;
};
using FtLibraryPtr = std::unique_ptr<FT_LibraryRec_, FtLibraryDeleter>;

struct FtFaceDeleter {
  void operator()(FT_FaceRec_* face) const;
};
using FtFacePtr = std::unique_ptr<FT_FaceRec_, FtFaceDeleter>;

// Closes the stream (which does not close a descriptor it was given) and deletes it.
struct Mpg123Deleter {
  void operator()(mpg123_handle_struct* mh) const;
};
using Mpg123Ptr = std::unique_ptr<mpg123_handle_struct, Mpg123Deleter>;

// iconv_t is a void*: the owner holds it as that, and null stands for iconv's failure
// value (-1), which OpenIconv turns into null.
struct IconvDeleter {
  void operator()(void* cd) const;
};
using IconvPtr = std::unique_ptr<void, IconvDeleter>;
IconvPtr OpenIconv(const char* to, const char* from);

struct SdlWindowDeleter {
  void operator()(SDL_Window* window) const;
};
using SdlWindowPtr = std::unique_ptr<SDL_Window, SdlWindowDeleter>;

struct SdlRendererDeleter {
  void operator()(SDL_Renderer* renderer) const;
};
using SdlRendererPtr = std::unique_ptr<SDL_Renderer, SdlRendererDeleter>;

struct SdlTextureDeleter {
  void operator()(SDL_Texture* texture) const;
};
using SdlTexturePtr = std::unique_ptr<SDL_Texture, SdlTextureDeleter>;

struct SdlSurfaceDeleter {
  void operator()(SDL_Surface* surface) const;
};
using SdlSurfacePtr = std::unique_ptr<SDL_Surface, SdlSurfaceDeleter>;

// Pixels the image decoder (stb_image) returned.
struct DecodedPixelsDeleter {
  void operator()(unsigned char* pixels) const;
};
using DecodedPixelsPtr = std::unique_ptr<unsigned char, DecodedPixelsDeleter>;

}  // namespace kit::detail
