// The C libraries' release calls behind the owners of c_handles.h.
#include "core/c_handles.h"

#include <SDL.h>
#include <ft2build.h>
#include <mpg123.h>
#include <stb/stb_image.h>

#include FT_FREETYPE_H

namespace kit::detail {

// Hands each owned pointer back to the library that made it; unique_ptr calls these only for a
// non-null pointer, so none tests for null.
void FtLibraryDeleter::operator()(FT_LibraryRec_* library) const { FT_Done_FreeType(library); }
// Must run before the face's library is released, since FT_Done_FreeType also discards the faces
// still open in it.
void FtFaceDeleter::operator()(FT_FaceRec_* face) const { FT_Done_Face(face); }

void Mpg123Deleter::operator()(mpg123_handle_struct* mh) const {
  mpg123_close(mh);
  mpg123_delete(mh);
}

void SdlWindowDeleter::operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
// Destroying a renderer also frees its textures, so SdlTexturePtr owners must let go first.
void SdlRendererDeleter::operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
void SdlTextureDeleter::operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
void SdlSurfaceDeleter::operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }

void DecodedPixelsDeleter::operator()(unsigned char* pixels) const { stbi_image_free(pixels); }

}  // namespace kit::detail
