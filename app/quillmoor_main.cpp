#include "app/quillmoor_main.h"

int QuillmoorMain() { return 0; }
