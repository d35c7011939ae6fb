// The program's entry, callable from tests with the headless kit in place.
#pragma once

// Runs the whole program. Returns -1 when the kit cannot start, 0 otherwise.
int QuillmoorMain();
