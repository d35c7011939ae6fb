// Everything the program may use of the kit.
#pragma once

#include "kit/clock.h"
#include "kit/draw.h"
#include "kit/file_report.h"
#include "kit/image.h"
#include "kit/input.h"
#include "kit/sound.h"
#include "kit/text.h"
#include "kit/text_field.h"
#include "kit/window.h"
