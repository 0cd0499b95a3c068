// The logo banner, embedded in the plug-in at build time: the file image of a
// 300 x 100, 24-bit, bottom-up BMP (54 bytes of headers, 900-byte rows, two
// trailing padding bytes: 90 056 bytes). The plug-in hands its address to the
// host's BMP reader through the image-source switch.
#pragma once

extern const unsigned char kLogoImage[];
extern const unsigned kLogoImageSize;

inline constexpr unsigned kLogoImageBytes = 90056;
