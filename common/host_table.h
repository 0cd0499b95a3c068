// The host's locations and operations, by their roles. Each deliverable reaches
// them through Host(): in the game build a table of fixed addresses, on the
// simulated host the table the simulation fills at start-up.
#pragma once

#include <cstdint>

#include "host_records.h"

// Calling conventions belong to this table and nowhere else: host operations
// whose first argument is a host object are member functions.
#if defined(_WIN32) && defined(__i386__)
#define PX_HOST_THISCALL __attribute__((thiscall))
#define PX_HOST_CDECL __attribute__((cdecl))
#else
#define PX_HOST_THISCALL
#define PX_HOST_CDECL
#endif

// GCC notes, pedantically, that thiscall is meant for methods; it still
// applies the convention to these function types, which is what we want.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
using HostCameraSetParameterFn = void(PX_HOST_THISCALL*)(void* camera, float value);
using HostJiggleUpdateFn = void(PX_HOST_THISCALL*)(void* jiggle, float intensity);
using HostMatrixSetRotationFn = void(PX_HOST_THISCALL*)(Matrix* m, float x, float y, float z);
using HostMatrixSetRotationFromQuatFn = void(PX_HOST_THISCALL*)(Matrix* m, const HostQuat* q);
using HostQuatSlerpFn = void(PX_HOST_THISCALL*)(HostQuat* out, const HostQuat* from, const HostQuat* to,
                                                float fraction);
#pragma GCC diagnostic pop
using HostMatrixTransformPointsFn = void(PX_HOST_CDECL*)(Vector3* out, int count, const Matrix* m,
                                                         const Vector3* in);
using HostAngleFromXYFn = float(PX_HOST_CDECL*)(float x, float y);
using HostVectorSubtractFn = void(PX_HOST_CDECL*)(Vector3* out, const Vector3* a, const Vector3* b);
using HostMatrixInvertFn = void(PX_HOST_CDECL*)(Matrix* out, const Matrix* in);
using HostMatrixTransformVectorFn = void(PX_HOST_CDECL*)(Vector3* out, const Matrix* m, const Vector3* in);
using HostIsCharacterValidFn = bool(PX_HOST_CDECL*)(CharacterRecord* character);
using HostTxdFindSlotFn = int(PX_HOST_CDECL*)(const char* name);
using HostTxdAddSlotFn = int(PX_HOST_CDECL*)(const char* name);
using HostTxdLoadFn = void(PX_HOST_CDECL*)(int slot, const char* path);
using HostTxdAddRefFn = void(PX_HOST_CDECL*)(int slot);
using HostTxdGetFn = HostTxd*(PX_HOST_CDECL*)(int slot);
using HostTextureFindFn = HostTexture*(PX_HOST_CDECL*)(HostTxd* txd, const char* name);
using HostBmpImageReadFn = HostImage*(PX_HOST_CDECL*)(const void* source);
using HostImageFindRasterFormatFn = void(PX_HOST_CDECL*)(HostImage* image, int rasterType, int* width,
                                                         int* height, int* depth, int* format);
using HostRasterCreateFn = HostRaster*(PX_HOST_CDECL*)(int width, int height, int depth, int format);
using HostRasterSetFromImageFn = void(PX_HOST_CDECL*)(HostRaster* raster, HostImage* image);
using HostImageDestroyFn = void(PX_HOST_CDECL*)(HostImage* image);
using HostTextureCreateFn = HostTexture*(PX_HOST_CDECL*)(HostRaster* raster);

struct HostTable {
    // --- data ---
    uint32_t* HostTimeMs;
    DrawQueueRoot* DrawQueue;
    int32_t* HostScreenWidth;
    int32_t* HostScreenHeight;
    CMouseState* MouseState;
    CMouseState* PrevMouseState;
    float* MouseSensitivity;
    uint8_t* HostFontWidths;  // 210 bytes, character code - 32
    void* HostCamera;
    Matrix* HostCameraMatrix;
    float* HostCameraFovStartTime;
    float* HostCameraFovEndTime;
    float* HostCameraFovFrom;
    float* HostCameraFovTo;
    uint32_t* HostCameraFovOverride;  // a 32-bit store of 1
    void* HostJiggleObject;
    Matrix* HostJiggleMatrix;
    HostAddr* HostCharacterPool;    // address of a CharacterPool
    HostAddr* HostPlayerCharacter;  // address of a CharacterRecord
    uint8_t* HostCameraPatchSite;   // 2 code bytes
    uint8_t* HostImageStreamTypeByte;  // 1 code byte

    // --- operations ---
    HostCameraSetParameterFn HostCameraSetParameter;
    HostJiggleUpdateFn HostJiggleUpdate;
    HostMatrixSetRotationFn HostMatrixSetRotation;
    HostMatrixSetRotationFromQuatFn HostMatrixSetRotationFromQuat;
    HostQuatSlerpFn HostQuatSlerp;
    HostMatrixTransformPointsFn HostMatrixTransformPoints;
    HostAngleFromXYFn HostAngleFromXY;
    HostVectorSubtractFn HostVectorSubtract;
    HostMatrixInvertFn HostMatrixInvert;
    HostMatrixTransformVectorFn HostMatrixTransformVector;
    HostIsCharacterValidFn HostIsCharacterValid;
    HostTxdFindSlotFn HostTxdFindSlot;
    HostTxdAddSlotFn HostTxdAddSlot;
    HostTxdLoadFn HostTxdLoad;
    HostTxdAddRefFn HostTxdAddRef;
    HostTxdGetFn HostTxdGet;
    HostTextureFindFn HostTextureFind;
    HostBmpImageReadFn HostBmpImageRead;
    HostImageFindRasterFormatFn HostImageFindRasterFormat;
    HostRasterCreateFn HostRasterCreate;
    HostRasterSetFromImageFn HostRasterSetFromImage;
    HostImageDestroyFn HostImageDestroy;
    HostTextureCreateFn HostTextureCreate;
};

// The host this deliverable runs in. In the game build, a table of the fixed
// addresses as static data (host_table_game.cpp), read in place.
#if defined(_WIN32)
extern const HostTable kGameHostTable;
inline const HostTable& Host() { return kGameHostTable; }
#else
const HostTable& Host();
#endif

// Bytes of the camera patch site, as the host has them and as we patch them.
inline constexpr uint8_t kCameraSiteHostBytes[2] = {0x89, 0x8E};
inline constexpr uint8_t kCameraSitePatchBytes[2] = {0xEB, 0x6D};
inline constexpr uint8_t kImageSourceFile = 2;
inline constexpr uint8_t kImageSourceMemory = 3;
