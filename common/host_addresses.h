// The fixed addresses of the host's locations and operations in the game's
// 32-bit image. Data, not code: the game build's Host() is made from it, and a
// native test checks every entry.
#pragma once

#include <cstdint>

struct HostAddresses {
    // data
    uint32_t HostTimeMs = 0xB7CB84;
    uint32_t DrawQueue = 0x885154;
    uint32_t HostScreenWidth = 0xC17044;
    uint32_t HostScreenHeight = 0xC17048;
    uint32_t MouseState = 0xB73418;
    uint32_t PrevMouseState = 0xB7342C;
    uint32_t MouseSensitivity = 0xB6EC1C;
    uint32_t HostFontWidths = 0xC71982;
    uint32_t HostCamera = 0xB6F028;
    uint32_t HostCameraMatrix = 0xB6F99C;
    uint32_t HostCameraFovStartTime = 0xB6FCCC;
    uint32_t HostCameraFovEndTime = 0xB6FCD0;
    uint32_t HostCameraFovFrom = 0xB6FCD4;
    uint32_t HostCameraFovTo = 0xB6FCD8;
    uint32_t HostCameraFovOverride = 0xB6FD15;
    uint32_t HostJiggleObject = 0xB6EF84;
    uint32_t HostJiggleMatrix = 0xB6EFC0;
    uint32_t HostCharacterPool = 0xB74490;
    uint32_t HostPlayerCharacter = 0xB7CD98;
    uint32_t HostCameraPatchSite = 0x52C768;
    uint32_t HostImageStreamTypeByte = 0x7CDF75;
    // operations
    uint32_t HostCameraSetParameter = 0x50BF90;
    uint32_t HostJiggleUpdate = 0x50D930;
    uint32_t HostMatrixSetRotation = 0x59B120;
    uint32_t HostMatrixSetRotationFromQuat = 0x59BBF0;
    uint32_t HostQuatSlerp = 0x769491;
    uint32_t HostMatrixTransformPoints = 0x54EEF0;
    uint32_t HostAngleFromXY = 0x53CC70;
    uint32_t HostVectorSubtract = 0x40FE60;
    uint32_t HostMatrixInvert = 0x7F2070;
    uint32_t HostMatrixTransformVector = 0x59C790;
    uint32_t HostIsCharacterValid = 0x5E8A30;
    uint32_t HostTxdFindSlot = 0x731850;
    uint32_t HostTxdAddSlot = 0x731C80;
    uint32_t HostTxdLoad = 0x7320B0;
    uint32_t HostTxdAddRef = 0x731A00;
    uint32_t HostTxdGet = 0x408340;
    uint32_t HostTextureFind = 0x7F39F0;
    uint32_t HostBmpImageRead = 0x7CDF60;
    uint32_t HostImageFindRasterFormat = 0x8042C0;
    uint32_t HostRasterCreate = 0x7FB230;
    uint32_t HostRasterSetFromImage = 0x804290;
    uint32_t HostImageDestroy = 0x802740;
    uint32_t HostTextureCreate = 0x7F37C0;
};

inline constexpr HostAddresses kHostAddresses{};

// The camera patch site is two bytes; the second follows the first.
static_assert(kHostAddresses.HostCameraFovTo - kHostAddresses.HostCameraFovFrom == 4);
