// The host's memory: a low arena for its data and objects, a read-only page for
// its code bytes, and the table that publishes both.
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "hostsim/internal.h"
#include "os/port.h"

namespace hostsim {

namespace {

constexpr size_t kArenaBytes = size_t{64} << 20;

struct Arena {
    uint8_t* base = nullptr;
    size_t used = 0;
    HostCode* code = nullptr;
};

// Mapped once per process and reused by every fresh host, so that the table's
// addresses never change.
Arena& TheArena() {
    static Arena arena = [] {
        Arena a;
        void* p = mmap(nullptr, kArenaBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
        void* code = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
        if (p == MAP_FAILED || code == MAP_FAILED || !HostAddr::Fits(p) || !HostAddr::Fits(code)) {
            std::fprintf(stderr, "hostsim: cannot map host memory below 4 GiB\n");
            std::abort();
        }
        a.base = static_cast<uint8_t*>(p);
        a.code = static_cast<HostCode*>(code);
        return a;
    }();
    return arena;
}

constexpr size_t AlignUp(size_t n) { return (n + 15) & ~size_t{15}; }

// Writes the host's own code bytes; the page is read-only outside of this.
void WriteInitialCode() {
    HostCode* code = TheArena().code;
    mprotect(code, 4096, PROT_READ | PROT_WRITE);
    code->cameraPatchSite[0] = kCameraSiteHostBytes[0];
    code->cameraPatchSite[1] = kCameraSiteHostBytes[1];
    code->imageStreamType = kImageSourceFile;
    mprotect(code, 4096, PROT_READ);
}

// Widths of the host's standard font for the characters 32 and up: narrow
// punctuation, wide capitals, the rest in between.
void FillFontWidths(uint8_t* widths) {
    for (int i = 0; i < 210; ++i) {
        const int ch = i + 32;
        int w = 12;
        if (ch == ' ') w = 8;
        else if (std::strchr(".,:;'!|", ch) != nullptr) w = 5;
        else if (ch == 'i' || ch == 'l' || ch == 'j') w = 6;
        else if (ch == 'm' || ch == 'w' || ch == 'M' || ch == 'W') w = 17;
        else if (ch >= 'A' && ch <= 'Z') w = 14;
        else if (ch >= '0' && ch <= '9') w = 12;
        widths[i] = static_cast<uint8_t>(w);
    }
}

}  // namespace

HostData& Image() { return *reinterpret_cast<HostData*>(TheArena().base); }
HostCode& Code() { return *TheArena().code; }

void* ArenaAlloc(size_t bytes) {
    Arena& a = TheArena();
    const size_t size = AlignUp(bytes);
    if (a.used + size > kArenaBytes) return nullptr;
    void* p = a.base + a.used;
    a.used += size;
    std::memset(p, 0, size);
    return p;
}

void NewHost(const HostConfig& config) {
    TheArena().used = 0;
    new (ArenaAlloc(sizeof(HostData))) HostData{};
    WriteInitialCode();

    HostData& img = Image();
    img.timeMs = config.startTimeMs;
    img.drawQueue.commands = HostAddr::Of(img.commands);
    img.drawQueue.count = 0;
    img.drawQueue.defaultVertices = HostAddr::Of(img.defaultVertices);
    img.screenWidth = config.screenWidth;
    img.screenHeight = config.screenHeight;
    img.mouseSensitivity = config.mouseSensitivity;
    FillFontWidths(img.fontWidths);
    img.jiggleMatrix = RotationMatrix(0, 0, 0);
    img.fovFrom = img.fovTo = 70.0f;
    img.pool.records = HostAddr::Of(img.characters);
    img.pool.slotCount = kCharacterSlots;
    img.characterPoolAddress = HostAddr::Of(&img.pool);

    os::port::ResetKeyboard();
    ResetHooks();
    ResetTextures(config.hostAssetDirectory);
    ResetWorld(config);
}

const HostTable& Table() { return *HostSimTable(); }

bool CameraPatched() {
    return Code().cameraPatchSite[0] == kCameraSitePatchBytes[0] &&
           Code().cameraPatchSite[1] == kCameraSitePatchBytes[1];
}

void SetImageSourceByte(uint8_t value) {
    HostCode* code = TheArena().code;
    mprotect(code, 4096, PROT_READ | PROT_WRITE);
    code->imageStreamType = value;
    mprotect(code, 4096, PROT_READ);
}

float LastCameraParameter() { return Image().camera.lastParameter; }
int CameraParameterCalls() { return Image().camera.parameterCalls; }

}  // namespace hostsim

extern "C" const HostTable* HostSimTable() {
    static HostTable table = [] {
        HostTable t{};
        hostsim::FillTable(t);
        return t;
    }();
    return &table;
}
