// The one translation unit that holds stb_vorbis, the Ogg Vorbis decoder. Files are
// read through stdio streams the kit has opened and checked; memory comes from a buffer
// of fixed size that each decoder brings (see sound_decoder.cpp).
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>
