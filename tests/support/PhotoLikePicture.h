// A deterministic picture with the traits of a photograph: smooth gradients,
// soft-edged shapes, fine texture and sensor-like noise, so that it holds
// many thousands of distinct colours. Shared by tests and benchmarks.
#pragma once

#include "pictures/Bitmap.h"

#include <cstdint>

TBitmap PhotoLikePicture(int width, int height, uint32_t seed = 1);
