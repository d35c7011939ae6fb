// The one translation unit that holds the stb image reader and writer.
// Only PNG, BMP and JPEG are read, always through the kit's own bounded file reader.
#include <cstddef>

namespace kit::detail {
// Defined with the loader (image.cpp), which limits each file's allocations.
void* DecoderMalloc(std::size_t size);
void* DecoderRealloc(void* p, std::size_t size);
void DecoderFree(void* p);
}  // namespace kit::detail

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#define STBI_MALLOC(size) kit::detail::DecoderMalloc(size)
#define STBI_REALLOC(p, size) kit::detail::DecoderRealloc(p, size)
#define STBI_FREE(p) kit::detail::DecoderFree(p)
// Larger pictures than this are refused instead of allocating gigabytes.
#define STBI_MAX_DIMENSIONS (1 << 14)
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
