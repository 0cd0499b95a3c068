// The simulated host's own bookkeeping, shared by its source files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "hostsim/hostsim.h"

namespace hostsim {

struct CameraObject {
    float lastParameter;
    int32_t parameterCalls;
};

struct JiggleObject {
    float phase;  // seconds of sway so far
};

// Everything the host keeps in its data segment, laid out in the low arena so
// that every address fits a HostAddr.
struct HostData {
    uint32_t timeMs;
    DrawQueueRoot drawQueue;
    int32_t screenWidth;
    int32_t screenHeight;
    CMouseState mouse;
    CMouseState prevMouse;
    float mouseSensitivity;
    uint8_t fontWidths[210];
    CameraObject camera;
    Matrix cameraMatrix;
    float fovStartTime;
    float fovEndTime;
    float fovFrom;
    float fovTo;
    uint32_t fovOverride;
    JiggleObject jiggle;
    Matrix jiggleMatrix;
    HostAddr characterPoolAddress;
    HostAddr playerCharacter;
    CharacterPool pool;
    CharacterRecord characters[kCharacterSlots];
    Matrix characterMatrices[kCharacterSlots];
    DrawCommand commands[kDrawQueueCapacity];
    DrawVertex defaultVertices[8];
};

// The host's code bytes live on a page of their own that is read-only, as code
// is: writing them takes VirtualProtect.
struct HostCode {
    uint8_t cameraPatchSite[2];
    uint8_t imageStreamType;
};

HostData& Image();
HostCode& Code();

// Memory from the low arena (below 4 GiB); freed all at once by NewHost.
void* ArenaAlloc(size_t bytes);

void ResetWorld(const HostConfig& config);
void StepWorld(uint32_t ms);
// Empties every dictionary and loads the host's standard font from its assets.
void ResetTextures(const std::string& hostAssetDirectory);
void ResetHooks();
void FillTable(HostTable& table);

// Operations of the host table.
void SetRotation(Matrix* m, float x, float y, float z);
void SetRotationFromQuat(Matrix* m, const HostQuat* q);
void QuatSlerp(HostQuat* out, const HostQuat* from, const HostQuat* to, float fraction);
void TransformPoints(Vector3* out, int count, const Matrix* m, const Vector3* in);
float AngleFromXY(float x, float y);
void VectorSubtract(Vector3* out, const Vector3* a, const Vector3* b);
void MatrixInvert(Matrix* out, const Matrix* in);
void TransformVector(Vector3* out, const Matrix* m, const Vector3* in);
bool IsCharacterValid(CharacterRecord* character);
void CameraSetParameter(void* camera, float value);
void JiggleUpdate(void* jiggle, float intensity);
int TxdFindSlot(const char* name);
int TxdAddSlot(const char* name);
void TxdLoad(int slot, const char* path);
void TxdAddRef(int slot);
HostTxd* TxdGet(int slot);
HostTexture* TextureFind(HostTxd* txd, const char* name);
HostImage* BmpImageRead(const void* source);
void ImageFindRasterFormat(HostImage* image, int rasterType, int* width, int* height, int* depth, int* format);
HostRaster* RasterCreate(int width, int height, int depth, int format);
void RasterSetFromImage(HostRaster* raster, HostImage* image);
void ImageDestroy(HostImage* image);
HostTexture* TextureCreate(HostRaster* raster);

}  // namespace hostsim
