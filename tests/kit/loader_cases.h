// Every loader of the kit, as a check of whether it accepted a path.
#pragma once

#include <functional>

#include "kit/kit.h"

struct LoaderCase {
  const char* name;
  std::function<bool(const char*)> succeeds;
};

inline const LoaderCase kLoaders[] = {
    {"LoadImage", [](const char* p) { return kit::LoadImage(p) != -1; }},
    {"LoadSound", [](const char* p) { return kit::LoadSound(p) != -1; }},
    {"PlaySoundFile",
     [](const char* p) { return kit::PlaySoundFile(p, kit::PlayMode::kBackground) != -1; }},
    {"RegisterPrivateFont", [](const char* p) { return kit::RegisterPrivateFont(p) != 0; }},
};
