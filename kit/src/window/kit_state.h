// Inside the kit: its program-wide state, and the one reset of all of it.
//
// The kit is one object for the whole program (kit/window.h). Each file that keeps
// state between calls keeps all of it in one struct named `<Area>State`, in the file's
// unnamed namespace, reached only through `<Area>State& <Area>()` (CanvasState& Canvas(),
// FaceState& Faces(), InputState& Input(), ...); other files go through the file's
// functions. The struct is made on first use and lives until the process ends.
#pragma once

namespace kit::detail {

// Releases and resets everything the program made or changed through the kit, so that
// what follows starts as a fresh process would: every image and surface (and the
// pixel buffers kept for reuse), font handle, cached glyph, opened FreeType face and
// font registered at run time, text-entry field, sound and voice, the input state, the
// draw state and target, the back buffer's pixels, the default font state and the
// blur's caches. Counts of live handles are all zero afterwards.
//
// It keeps, on purpose:
// - the handle counts: numbering goes on, so a handle kept from before never names an
//   object made after;
// - fontconfig's process-wide configuration and font list (FcInit; FcFini would not
//   free it all either, and setting it up again costs a scan of every system font) and
//   mpg123's library set-up: neither holds anything of the program's;
// - the window configuration given before Start (title, icon, windowed) and whether the
//   kit is started: the life cycle (Start, Shutdown) owns those, and calls this;
// - the sound log the headless harness reads: the harness clears it itself.
//
// Call it only on the program's thread, with no drawing call in progress. The audio
// callback may still run: the sound system stops its voices under its lock first.
void ResetKitState();

}  // namespace kit::detail
