// The host's memory: its image at the game's fixed addresses (data pages and
// read-only code pages), a low arena for its objects, and the table that
// publishes both.
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/host_addresses.h"
#include "hostsim/internal.h"
#include "os/port.h"

namespace hostsim {

namespace {

constexpr size_t kArenaBytes = size_t{64} << 20;

// What the arena holds first, at its start, in every fresh host.
struct ArenaData {
    CharacterPool pool;
    CharacterRecord characters[kCharacterSlots];
    Matrix characterMatrices[kCharacterSlots];
    DrawCommand commands[kDrawQueueCapacity];
    DrawVertex defaultVertices[kDefaultVertexCount];
};

struct Memory {
    std::vector<HostRegion> image;  // the host image's data and code pages
    int codeProt = kCodeProt;       // read-only where the kernel refuses executable pages
    uint8_t* arena = nullptr;
    size_t used = 0;
};

[[noreturn]] void FailToMap(const char* what, uint32_t begin, uint32_t end, const char* why) {
    std::fprintf(stderr, "hostsim: cannot map %s at 0x%08X-0x%08X: %s\n", what, begin, end, why);
    std::abort();
}

// One mapping over every page the fixed addresses use, inaccessible until the
// layout opens its data and code pages; the test programs are
// position-independent, so nothing of theirs lives this low.
void MapImage(uint32_t begin, uint32_t end) {
    void* want = reinterpret_cast<void*>(uintptr_t{begin});
    const size_t bytes = end - begin;
    void* p = mmap(want, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
    if (p == want) return;
    const int error = errno;
    if (p != MAP_FAILED) munmap(p, bytes);  // a kernel that took the address as a mere hint
    FailToMap("the host image", begin, end,
              p == MAP_FAILED ? std::strerror(error) : "the kernel placed it elsewhere");
}

// Sets the protection of a region of the image; code pages fall back to
// read-only where the kernel refuses executable pages.
void Protect(Memory& m, const HostRegion& r, int prot) {
    void* at = reinterpret_cast<void*>(uintptr_t{r.begin});
    if (mprotect(at, r.end - r.begin, prot) == 0) return;
    if ((prot & PROT_EXEC) && mprotect(at, r.end - r.begin, prot & ~PROT_EXEC) == 0) {
        m.codeProt = kCodeProt & ~PROT_EXEC;
        return;
    }
    FailToMap("the host image's pages", r.begin, r.end, std::strerror(errno));
}

// Mapped once per process and reused by every fresh host, so that the table's
// addresses never change.
Memory& TheMemory() {
    static Memory memory = [] {
        Memory m;
        m.image = FixedImageLayout();
        MapImage(m.image.front().begin, m.image.back().end);
        for (const HostRegion& r : m.image) Protect(m, r, r.prot);
        void* arena = mmap(nullptr, kArenaBytes, kDataProt, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
        if (arena == MAP_FAILED || !HostAddr::Fits(static_cast<uint8_t*>(arena) + kArenaBytes)) {
            std::fprintf(stderr, "hostsim: cannot map the host arena (%zu MiB) below 4 GiB\n", kArenaBytes >> 20);
            std::abort();
        }
        m.arena = static_cast<uint8_t*>(arena);
        return m;
    }();
    return memory;
}

template <class T>
T& Fixed(uint32_t address) {
    return *reinterpret_cast<T*>(uintptr_t{address});
}

constexpr size_t AlignUp(size_t n) { return (n + 15) & ~size_t{15}; }

ArenaData& TheArenaData() { return *reinterpret_cast<ArenaData*>(TheMemory().arena); }

// Opens the code page holding `at` for writing, or closes it again.
void SetCodePageWritable(const uint8_t* at, bool writable) {
    Memory& m = TheMemory();
    const uint32_t address = HostAddr::Of(at).value;
    for (const HostRegion& r : m.image) {
        if (r.begin <= address && address < r.end) Protect(m, r, writable ? kDataProt : m.codeProt);
    }
}

// Puts back the host's own code: traps everywhere, a return at each operation,
// the original bytes at the two patched sites; then read-only again.
void WriteInitialCode() {
    Memory& m = TheMemory();
    for (const HostRegion& r : m.image) {
        if (r.prot != kCodeProt) continue;
        Protect(m, r, kDataProt);
        std::memset(reinterpret_cast<void*>(uintptr_t{r.begin}), kCodeFill, r.end - r.begin);
    }
    for (uint32_t op : HostOperationAddresses()) Fixed<uint8_t>(op) = kOperationByte;
    HostCode& code = Code();
    code.cameraPatchSite[0] = kCameraSiteHostBytes[0];
    code.cameraPatchSite[1] = kCameraSiteHostBytes[1];
    code.imageStreamType = kImageSourceFile;
    for (const HostRegion& r : m.image) {
        if (r.prot == kCodeProt) Protect(m, r, m.codeProt);
    }
}

// Clears every data page of the host image.
void ClearImageData() {
    for (const HostRegion& r : TheMemory().image) {
        if (r.prot == kDataProt) std::memset(reinterpret_cast<void*>(uintptr_t{r.begin}), 0, r.end - r.begin);
    }
}

// Widths of the host's standard font for the characters 32 and up: narrow
// punctuation, wide capitals, the rest in between.
void FillFontWidths(uint8_t* widths) {
    for (int i = 0; i < kFontWidthCount; ++i) {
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

HostData& Image() {
    static HostData data = [] {
        const HostAddresses& a = kHostAddresses;
        ArenaData& arena = TheArenaData();
        return HostData{
            Fixed<uint32_t>(a.HostTimeMs),
            Fixed<DrawQueueRoot>(a.DrawQueue),
            Fixed<int32_t>(a.HostScreenWidth),
            Fixed<int32_t>(a.HostScreenHeight),
            Fixed<CMouseState>(a.MouseState),
            Fixed<CMouseState>(a.PrevMouseState),
            Fixed<float>(a.MouseSensitivity),
            &Fixed<uint8_t>(a.HostFontWidths),
            Fixed<CameraObject>(a.HostCamera),
            Fixed<Matrix>(a.HostCameraMatrix),
            Fixed<float>(a.HostCameraFovStartTime),
            Fixed<float>(a.HostCameraFovEndTime),
            Fixed<float>(a.HostCameraFovFrom),
            Fixed<float>(a.HostCameraFovTo),
            &Fixed<uint8_t>(a.HostCameraFovOverride),
            Fixed<JiggleObject>(a.HostJiggleObject),
            Fixed<Matrix>(a.HostJiggleMatrix),
            Fixed<HostAddr>(a.HostCharacterPool),
            Fixed<HostAddr>(a.HostPlayerCharacter),
            arena.pool,
            arena.characters,
            arena.characterMatrices,
            arena.commands,
            arena.defaultVertices,
        };
    }();
    return data;
}

HostCode& Code() {
    static HostCode code = [] {
        TheMemory();
        return HostCode{&Fixed<uint8_t>(kHostAddresses.HostCameraPatchSite),
                        Fixed<uint8_t>(kHostAddresses.HostImageStreamTypeByte)};
    }();
    return code;
}

std::vector<HostRegion> HostMemoryRegions() {
    const Memory& m = TheMemory();
    std::vector<HostRegion> regions = m.image;
    const uint32_t arena = HostAddr::Of(m.arena).value;
    regions.push_back({arena, arena + static_cast<uint32_t>(kArenaBytes), kDataProt, "host arena"});
    std::sort(regions.begin(), regions.end(), [](const HostRegion& a, const HostRegion& b) { return a.begin < b.begin; });
    return regions;
}

void* ArenaAlloc(size_t bytes) {
    Memory& m = TheMemory();
    const size_t size = AlignUp(bytes);
    if (m.used + size > kArenaBytes) return nullptr;
    void* p = m.arena + m.used;
    m.used += size;
    std::memset(p, 0, size);
    return p;
}

void NewHost(const HostConfig& config) {
    TheMemory().used = 0;
    new (ArenaAlloc(sizeof(ArenaData))) ArenaData{};
    ClearImageData();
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
    uint8_t& byte = Code().imageStreamType;
    SetCodePageWritable(&byte, true);
    byte = value;
    SetCodePageWritable(&byte, false);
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
