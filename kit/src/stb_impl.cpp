// The one translation unit that holds the stb image reader and writer.
// Only PNG and BMP are read, always from memory (the kit opens files itself).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
// Larger pictures than this are refused instead of allocating gigabytes.
#define STBI_MAX_DIMENSIONS (1 << 14)
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
