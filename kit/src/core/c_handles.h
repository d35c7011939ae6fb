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
