// The simulated host game: the process image the plug-in and the toolkit run
// in on Linux. It offers exactly the host's locations and operations (through
// HostSimTable), the hook library's AddHook, a small world with characters and a
// camera, and controls for tests and the sandbox to drive it frame by frame.
//
// There is one host per process, as in the game. NewHost() gives a fresh one.
#pragma once

// Where the build writes the simulated host's own files.
#ifndef PX_HOST_ASSET_DIR
#define PX_HOST_ASSET_DIR ""
#endif

#include <cstdint>
#include <string>
#include <vector>

#include "common/host_records.h"
#include "common/host_table.h"

extern "C" {
// The host's table of locations and operations.
const HostTable* HostSimTable();
// The hook library's one export: id 1 is called every frame, id 2 on a reset.
void AddHook(int hookId, void (*callback)());
}

namespace hostsim {

inline constexpr int kCharacterSlots = 16;

struct HostConfig {
    int32_t screenWidth = 1280;
    int32_t screenHeight = 720;
    uint32_t startTimeMs = 0;
    float mouseSensitivity = 0.0025f;
    int livingCharacters = 6;  // slots 0..n-1 hold characters; slot 0 is the player
    bool worldMoves = true;    // characters walk and turn on their own
    // The host's own files (its standard font), as the build generates them;
    // empty: none, and the built-in width table.
    std::string hostAssetDirectory = PX_HOST_ASSET_DIR;
};

// ---------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------

// A fresh host: memory at its initial values, no hooks, nothing held.
void NewHost(const HostConfig& config = {});

// One rendered frame of `ms` milliseconds: the clock advances, the world moves,
// the mouse records turn over, hook 1 runs, the queue is kept and emptied.
void Frame(uint32_t ms);

// Runs frames of `ms` until `totalMs` have passed.
void RunFor(uint32_t totalMs, uint32_t ms = 16);

// A host reset: hook 2 runs.
void Reset();

// The commands hook 1 queued during the last frame, in queue order.
const std::vector<DrawCommand>& LastFrameCommands();

// The renderer of the hook library's stand-in: called after each frame
// callback with the queued commands, before the queue is emptied. Null: none.
using FrameRenderer = void (*)(const DrawCommand* commands, int count, void* context);
void SetFrameRenderer(FrameRenderer renderer, void* context);

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

void SetKey(int virtualKey, bool down);
void ReleaseAllKeys();
// Mouse movement that the next frame reports (y positive upwards).
void MoveMouse(float dx, float dy);
// Buttons 0 left, 1 right, 2 middle: held until released.
void SetMouseButton(int button, bool down);
// One notch of the wheel, reported by the next frame only.
void TurnWheel(bool up);

// ---------------------------------------------------------------------------
// Host memory and world
// ---------------------------------------------------------------------------

const HostTable& Table();
bool CameraPatched();           // the patch site holds the jump
// Writes the image-source code byte as the plug-in's patch does (3: the BMP
// reader reads from memory; 2: from files).
void SetImageSourceByte(uint8_t value);
float LastCameraParameter();    // what HostCameraSetParameter last received
int CameraParameterCalls();

CharacterRecord* Character(int slot);
Matrix* CharacterMatrix(int slot);
// Puts a character in a slot (valid, followable) at a place, facing `yawDeg`.
void PlaceCharacter(int slot, Vector3 position, float yawDeg);
// Empties a slot: not valid, not followable, no matrix.
void RemoveCharacter(int slot);
void SetFollowable(int slot, bool followable);
// Whether HostIsCharacterValid accepts the slot; its record, matrix and
// followable word stay as they are.
void SetCharacterValid(int slot, bool valid);
// Walking speed (units per second) and turn rate (degrees per second).
void SetCharacterMotion(int slot, float speed, float turnRate);
void SetPlayer(int slot);  // -1: no player
void SetWorldMoves(bool moves);

// The field of view, in degrees across the screen's width, that the host
// renders with now: the field-of-view group's value moving from "from" to "to"
// between its start and end times.
float CameraFieldOfView();

// The world's fixed scenery, for whoever draws the world. The ground is the
// plane z = kGroundLevel; characters' matrices stand one unit above it.
inline constexpr float kGroundLevel = 9.0f;
// An axis-aligned box standing on the ground.
struct Building {
    Vector3 min;
    Vector3 max;
};
const std::vector<Building>& Buildings();

// One stretch of host memory, page-aligned, at the same address natively and
// for a 32-bit guest. `prot` holds read 1, write 2, execute 4 (the values of
// both PROT_* and the emulator's page flags).
struct HostRegion {
    uint32_t begin;
    uint32_t end;  // one past the last byte
    int prot;
    const char* name;
};

// Every stretch of host memory, in address order, with the protection a fresh
// host gives it: the host image's data pages (read, write) and code pages
// (read, execute: the code bytes, and one return byte at each operation's
// address), then the arena that holds the host's objects. The pages of the
// host image between them are reserved and inaccessible. (A kernel that
// refuses executable pages leaves the code pages natively read-only.)
std::vector<HostRegion> HostMemoryRegions();

// The fixed addresses of the host's operations, in the host table's order.
std::vector<uint32_t> HostOperationAddresses();

// Texture dictionary slots by name.
int TxdSlotCount();

// A texture's pixels as a renderer needs them: rows from the top, 4 bytes a
// pixel in the order red, green, blue, alpha. `serial` changes whenever the
// pixels do (also for a new texture at a reused address). All zero for a null
// pointer or one that names no live texture.
struct TextureView {
    int width = 0;
    int height = 0;
    const uint8_t* rgba = nullptr;
    uint64_t serial = 0;
    const char* name = "";
};
TextureView ViewTexture(const HostTexture* texture);

// A rotation matrix exactly as HostMatrixSetRotation builds it (angles in radians).
Matrix RotationMatrix(float x, float y, float z);

}  // namespace hostsim
