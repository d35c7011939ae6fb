// A soft glow over a rectangle of the draw target: the sharp picture screened over its
// own blur, which brightens light parts and lays a halo around them.
#pragma once

void DrawGlow(int x1, int y1, int x2, int y2, int strength);
