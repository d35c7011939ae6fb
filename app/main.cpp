#include "app/quillmoor_main.h"

int main() { return QuillmoorMain(); }
