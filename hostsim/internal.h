// The simulated host's own bookkeeping, shared by its source files.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/hostsim.h"

namespace hostsim {

struct CameraObject {
    float lastParameter;
    int32_t parameterCalls;
};

struct JiggleObject {
    float phase;  // seconds of sway so far
};

// Everything the host keeps in its data segment. The locations the host table
// names sit at their fixed addresses in the host image, as in the game; the
// rest (the pool, the characters, the queue's storage) lives in the low arena,
// reachable through the HostAddr values that point at it.
struct HostData {
    // --- at the fixed addresses ---
    uint32_t& timeMs;
    DrawQueueRoot& drawQueue;
    int32_t& screenWidth;
    int32_t& screenHeight;
    CMouseState& mouse;
    CMouseState& prevMouse;
    float& mouseSensitivity;
    uint8_t* fontWidths;  // kFontWidthCount bytes
    CameraObject& camera;
    Matrix& cameraMatrix;
    float& fovStartTime;
    float& fovEndTime;
    float& fovFrom;
    float& fovTo;
    uint8_t* fovOverride;  // 4 bytes at an odd address: stored with memcpy
    JiggleObject& jiggle;
    Matrix& jiggleMatrix;
    HostAddr& characterPoolAddress;
    HostAddr& playerCharacter;
    // --- in the arena ---
    CharacterPool& pool;
    CharacterRecord* characters;  // kCharacterSlots
    Matrix* characterMatrices;    // kCharacterSlots
    DrawCommand* commands;        // kDrawQueueCapacity
    DrawVertex* defaultVertices;  // kDefaultVertexCount
};

inline constexpr int kFontWidthCount = 210;
inline constexpr int kDefaultVertexCount = 8;

// The host's code bytes, at their fixed addresses on pages that are read-only,
// as code is: writing them takes VirtualProtect.
struct HostCode {
    uint8_t* cameraPatchSite;  // 2 bytes
    uint8_t& imageStreamType;
};

HostData& Image();
HostCode& Code();

// Memory from the low arena (below 4 GiB); freed all at once by NewHost.
void* ArenaAlloc(size_t bytes);

// The fixed-address part of the host image: which pages hold data, which code.
std::vector<HostRegion> FixedImageLayout();
// The protections the game gives them.
inline constexpr int kDataProt = PROT_READ | PROT_WRITE;
inline constexpr int kCodeProt = PROT_READ | PROT_EXEC;
// What a code page holds where nothing of the host's is: a trap, so that a
// jump to anything but an operation's address stops at once.
inline constexpr uint8_t kCodeFill = 0xCC;
// The byte at each operation's fixed address: a return.
inline constexpr uint8_t kOperationByte = 0xC3;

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
