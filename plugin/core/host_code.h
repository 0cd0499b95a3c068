// Writing the host's code bytes: the camera patch, the field-of-view reset and
// the per-frame camera takeover.
#pragma once

#include <cstdint>

#include "common/host_records.h"

// Writes `size` bytes at a host code address: 1, 2 or 4 bytes of value
// (little-endian), any other size that many copies of its low byte. Nothing is
// written when the page cannot be made writable.
void WriteHostCode(HostAddr address, uint32_t value, int size);

// The host stops moving its camera: the site becomes a short jump.
void ApplyCameraPatch();
// The host's own bytes back.
void ReleaseCameraPatch();
// The 32-bit store of 1 into the host's field-of-view override.
void StoreFovOverride();
// Field of view back to 70 degrees.
void ResetFieldOfView();
// Step 1 of every free-camera frame: the camera parameter, then the patch.
void TakeOverCamera();
