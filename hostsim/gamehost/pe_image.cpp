/*
 * Turns a 32-bit DLL's bytes into a mapped image plus lists of its imports, exports, sections and
 * thread-local data. The headers are checked against the file first; then memory is mapped,
 * sections are copied in, addresses are relocated, and the tables are read from the mapped copy
 * through a range-checked view. A failing step returns false with its reason in the shared error
 * string, the loader puts the path in front, and a mapping already made is undone. The look-ups at
 * the end need only the finished PeImage.
 */
#include "hostsim/gamehost/pe_image.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace gamehost {

namespace {

// --- the format's numbers ---------------------------------------------------

constexpr uint16_t kMachineI386 = 0x14C;
constexpr uint16_t kOptionalMagicPe32 = 0x10B;
constexpr uint16_t kCharacteristicDll = 0x2000;
constexpr uint32_t kPageSize = 4096;
constexpr size_t kFileHeaderSize = 20;
constexpr uint32_t kSectionExecutable = 0x20000000;
constexpr uint32_t kSectionWritable = 0x80000000;
// Far beyond any DLL's thread-local data; a larger block means a damaged file.
constexpr uint64_t kMaxTlsBlock = uint64_t{16} << 20;
constexpr size_t kSectionHeaderSize = 40;
constexpr int kDirectoryExport = 0, kDirectoryImport = 1, kDirectoryRelocation = 5, kDirectoryTls = 9;
// Absolute entries only pad a block, so Relocate skips them; HighLow entries, which name a whole
// 32-bit address, are the one kind it patches.
constexpr uint16_t kRelocationAbsolute = 0, kRelocationHighLow = 3;
constexpr uint32_t kImportByOrdinal = 0x80000000u;
// A DLL bigger than this is not one of ours; it also keeps sizes from overflowing.
constexpr uint32_t kMaxImageSize = 256u << 20;

// Little-endian reads from a byte buffer whose bounds the caller checked.
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Bytes are widened before shifting, because a promoted int would overflow for a top byte of 0x80
// or more. Bytes 78 56 34 12 give 0x12345678.
uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// 0x1001 becomes 0x2000, while 0x1000 stays. The sum would wrap for n above 0xFFFFF000, which the
// kMaxImageSize check rules out beforehand.
uint32_t PageRound(uint32_t n) { return (n + kPageSize - 1) & ~(kPageSize - 1); }

// The mapped image, read by relative address with every range checked.
class ImageView {
public:
    ImageView(uint8_t* base, uint32_t size) : base_(base), size_(size) {}
    // Testing rva first keeps size_ - rva from wrapping, and no sum of rva and bytes is formed
    // that could wrap. With size_ 0x3000, four bytes at 0x2FFE fail, as only two remain. At checks
    // nothing, so test the range before calling it.
    bool Has(uint32_t rva, uint32_t bytes) const { return rva <= size_ && bytes <= size_ - rva; }
    uint8_t* At(uint32_t rva) const { return base_ + rva; }
    bool U16(uint32_t rva, uint16_t& out) const {
        if (!Has(rva, 2)) return false;
        out = Read16(At(rva));
        return true;
    }
    bool U32(uint32_t rva, uint32_t& out) const {
        if (!Has(rva, 4)) return false;
        out = Read32(At(rva));
        return true;
    }
    // A zero-terminated string that ends inside the image.
    bool String(uint32_t rva, std::string& out) const {
        if (rva >= size_) return false;
        // The search is limited to the bytes left in the image, so a missing terminator gives
        // false instead of a read past the mapping.
        const void* end = std::memchr(At(rva), 0, size_ - rva);
        if (end == nullptr) return false;
        out.assign(reinterpret_cast<const char*>(At(rva)), static_cast<const uint8_t*>(end) - At(rva));
        return true;
    }
    uint32_t Address(uint32_t rva) const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(base_)) + rva; }
    // Undoes Address. An address below the base wraps to a huge number, which Has then refuses.
    uint32_t Rva(uint32_t address) const { return address - Address(0); }

private:
    uint8_t* base_;
    uint32_t size_;
};

// A size of 0 means the DLL has no such table, and the step that reads it succeeds at once.
struct Directory {
    uint32_t rva = 0, size = 0;
};

struct Headers {
    uint32_t entryRva = 0;
    uint32_t preferredBase = 0;
    uint32_t imageSize = 0;
    uint32_t headersSize = 0;
    Directory directories[16];
    uint32_t sectionTable = 0;  // file offset
    uint16_t sectionCount = 0;
};

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Establishes what CopySections relies on without looking again: the section table and headersSize
// bytes lie in the file, and the headers fit the image. Each error line sets the reason and,
// through the comma operator, returns false.
bool ParseHeaders(const std::vector<uint8_t>& file, Headers& h, std::string& error) {
    auto has = [&](size_t offset, size_t bytes) { return offset <= file.size() && bytes <= file.size() - offset; };
    if (!has(0, 64) || file[0] != 'M' || file[1] != 'Z') return error = "not a Windows executable", false;
    const uint32_t pe = Read32(&file[0x3C]);
    if (!has(pe, 4 + kFileHeaderSize) || std::memcmp(&file[pe], "PE\0\0", 4) != 0)
        return error = "no PE header", false;
    const uint8_t* coff = &file[pe + 4];
    if (Read16(coff) != kMachineI386) return error = "not a 32-bit x86 image", false;
    if ((Read16(coff + 18) & kCharacteristicDll) == 0) return error = "not a DLL", false;
    h.sectionCount = Read16(coff + 2);
    const uint16_t optionalSize = Read16(coff + 16);
    const size_t optional = pe + 4 + kFileHeaderSize;
    // The fixed fields read below end at byte 96, where the directory table begins, hence the
    // least size.
    if (optionalSize < 96 || !has(optional, optionalSize) || Read16(&file[optional]) != kOptionalMagicPe32)
        return error = "not a PE32 image", false;
    const uint8_t* oh = &file[optional];
    h.entryRva = Read32(oh + 16);
    h.preferredBase = Read32(oh + 28);
    h.imageSize = Read32(oh + 56);
    h.headersSize = Read32(oh + 60);
    const uint32_t directoryCount = Read32(oh + 92);
    // Stops at the file's own count, at the array's 16 entries or where the optional header ends.
    // A header of 224 bytes holds all 16, since 96 + 8 * 16 = 224; directories not reached keep
    // their zeros.
    for (uint32_t i = 0; i < directoryCount && i < 16 && 96 + 8 * (i + 1) <= optionalSize; ++i) {
        h.directories[i].rva = Read32(oh + 96 + 8 * i);
        h.directories[i].size = Read32(oh + 100 + 8 * i);
    }
    h.sectionTable = static_cast<uint32_t>(optional + optionalSize);
    if (!has(h.sectionTable, size_t{h.sectionCount} * kSectionHeaderSize))
        return error = "section table cut off", false;
    // These bounds must hold before mapping: a size of 0 cannot be mapped, and headersSize bytes
    // are both read from the file and written to the image.
    if (h.imageSize == 0 || h.imageSize > kMaxImageSize || h.headersSize > h.imageSize || h.headersSize > file.size())
        return error = "image size out of range", false;
    return true;
}

// Copies the headers and every section's raw data to its virtual address;
// the rest of each section stays zero.
bool CopySections(const std::vector<uint8_t>& file, const Headers& h, uint8_t* base, std::vector<PeSection>& sections,
                  std::string& error) {
    std::memcpy(base, file.data(), h.headersSize);
    for (uint16_t i = 0; i < h.sectionCount; ++i) {
        const uint8_t* s = &file[h.sectionTable + i * kSectionHeaderSize];
        const uint32_t virtualSize = Read32(s + 8), rva = Read32(s + 12);
        // Raw size 0x200 with virtual size 0x123 copies 0x123 bytes; with virtual size 0x1800 it
        // copies 0x200 and leaves 0x1600 zero bytes. When the virtual size is 0, the raw size
        // stands in for it.
        uint32_t rawSize = Read32(s + 16);
        const uint32_t rawOffset = Read32(s + 20);
        if (virtualSize != 0 && rawSize > virtualSize) rawSize = virtualSize;  // the rest is file padding
        if (rva > h.imageSize || rawSize > h.imageSize - rva || rawOffset > file.size() ||
            rawSize > file.size() - rawOffset)
            return error = "section " + std::to_string(i) + " lies outside the image", false;
        std::memcpy(base + rva, file.data() + rawOffset, rawSize);
        const uint32_t characteristics = Read32(s + 36);
        // Only the copied bytes were range-checked, so a larger virtual size may still reach past
        // the image; the span is cut there.
        const uint32_t span = std::min(virtualSize != 0 ? virtualSize : rawSize, h.imageSize - rva);
        sections.push_back({static_cast<uint32_t>(reinterpret_cast<uintptr_t>(base)) + rva, span,
                            (characteristics & kSectionWritable) != 0, (characteristics & kSectionExecutable) != 0});
    }
    return true;
}

// Adds the distance between where the image lies and where it was linked to
// every 32-bit address the relocation blocks name.
bool Relocate(const ImageView& view, const Directory& dir, uint32_t delta, std::string& error) {
    if (delta == 0 || dir.size == 0) return true;
    if (!view.Has(dir.rva, dir.size)) return error = "relocations outside the image", false;
    uint32_t at = dir.rva;
    const uint32_t end = dir.rva + dir.size;
    while (end - at >= 8) {
        const uint32_t page = Read32(view.At(at)), blockSize = Read32(view.At(at + 4));
        // A size below 8 would not cover the block's own header, and 0 would keep the loop on the
        // same block for ever.
        if (blockSize < 8 || blockSize > end - at) return error = "damaged relocation block", false;
        for (uint32_t e = at + 8; e + 2 <= at + blockSize; e += 2) {
            // The top four bits are the type, the low 12 the offset in the page: 0x3A10 on page
            // 0x5000 is type 3 and patches 0x5A10.
            const uint16_t entry = Read16(view.At(e));
            const uint16_t type = entry >> 12;
            if (type == kRelocationAbsolute) continue;
            if (type != kRelocationHighLow) return error = "unsupported relocation type " + std::to_string(type), false;
            const uint32_t target = page + (entry & 0xFFF);
            if (!view.Has(target, 4)) return error = "relocation outside the image", false;
            // Unsigned wrapping makes this work for an image that landed below its preferred base
            // too: linked for 0x60000000 and mapped at 0x40000000, delta is 0xE0000000 and
            // 0x60001234 becomes 0x40001234.
            const uint32_t value = Read32(view.At(target)) + delta;
            std::memcpy(view.At(target), &value, 4);
        }
        at += blockSize;
    }
    return true;
}

// Our DLLs import from five; a list of many more is damaged (each one costs a
// look-up of its name, so a file of nothing but empty entries would take long).
constexpr int kMaxImportedDlls = 256;

// Walks 20-byte entries, one per DLL, and each one's list of imports. The directory's size only
// tells whether there are any; both lists run until an empty entry.
bool ReadImports(const ImageView& view, const Directory& dir, std::vector<PeImport>& imports, std::string& error) {
    if (dir.size == 0) return true;
    for (uint32_t d = dir.rva, count = 0;; d += 20, ++count) {
        if (count == kMaxImportedDlls)
            return error = "imports from more than " + std::to_string(kMaxImportedDlls) + " DLLs", false;
        uint32_t lookup = 0, nameRva = 0, slots = 0;
        if (!view.U32(d, lookup) || !view.U32(d + 12, nameRva) || !view.U32(d + 16, slots))
            return error = "damaged import directory", false;
        if (nameRva == 0 && slots == 0) return true;
        std::string dll;
        if (!view.String(nameRva, dll)) return error = "damaged import directory", false;
        // Without a lookup table the slots themselves name the imports.
        if (lookup == 0) lookup = slots;
        // The lookup table and the slots run in parallel, entry i describing slot i. Both are
        // checked at each step because their length is unknown until the zero thunk.
        for (uint32_t i = 0;; ++i) {
            uint32_t thunk = 0;
            if (!view.U32(lookup + 4 * i, thunk) || !view.Has(slots + 4 * i, 4))
                return error = "damaged imports of " + dll, false;
            if (thunk == 0) break;
            if (imports.size() == kMaxPeImports)
                return error = "more than " + std::to_string(kMaxPeImports) + " imports", false;
            PeImport imp;
            imp.dll = dll;
            imp.slot = view.Address(slots + 4 * i);
            // With the top bit set, the low 16 bits are the ordinal: 0x80000010 is ordinal 16.
            // Otherwise the thunk is the relative address of a two-byte hint followed by the name.
            if (thunk & kImportByOrdinal) {
                imp.byOrdinal = true;
                imp.ordinal = static_cast<uint16_t>(thunk & 0xFFFF);
            } else if (!view.U16(thunk, imp.ordinal) || !view.String(thunk + 2, imp.name)) {
                return error = "damaged import name in " + dll, false;
            }
            imports.push_back(imp);
        }
    }
}

// Collects the names by function index first, so that the second loop can list each function once,
// with or without a name.
bool ReadExports(const ImageView& view, const Directory& dir, std::vector<PeExport>& exports, std::string& error) {
    if (dir.size == 0) return true;
    uint32_t ordinalBase = 0, functionCount = 0, nameCount = 0, functions = 0, names = 0, nameOrdinals = 0;
    // functionCount * 4 can wrap, as 0x40000001 * 4 gives 4, so Has alone is not enough; the
    // 0xFFFF limit also bounds the vector below.
    if (!view.U32(dir.rva + 16, ordinalBase) || !view.U32(dir.rva + 20, functionCount) ||
        !view.U32(dir.rva + 24, nameCount) || !view.U32(dir.rva + 28, functions) || !view.U32(dir.rva + 32, names) ||
        !view.U32(dir.rva + 36, nameOrdinals) || !view.Has(functions, functionCount * 4) ||
        functionCount > 0xFFFF || nameCount > functionCount)
        return error = "damaged export directory", false;
    std::vector<std::string> nameOf(functionCount);
    for (uint32_t i = 0; i < nameCount; ++i) {
        uint32_t nameRva = 0;
        uint16_t index = 0;
        // The index counts from 0, without ordinalBase, and must be checked before it selects an
        // element of nameOf.
        if (!view.U32(names + 4 * i, nameRva) || !view.U16(nameOrdinals + 2 * i, index) || index >= functionCount ||
            !view.String(nameRva, nameOf[index]))
            return error = "damaged export names", false;
    }
    for (uint32_t i = 0; i < functionCount; ++i) {
        const uint32_t rva = Read32(view.At(functions + 4 * i));
        // Empty entries are gaps in the ordinals; entries inside the directory forward elsewhere.
        if (rva == 0 || (rva >= dir.rva && rva < dir.rva + dir.size)) continue;
        if (!view.Has(rva, 1)) return error = "export outside the image", false;
        // Gaps still count: with ordinalBase 5, index 2 is ordinal 7 even if index 1 was skipped.
        exports.push_back({nameOf[i], static_cast<uint16_t>(ordinalBase + i), view.Address(rva)});
    }
    return true;
}

// Must run after Relocate, because this directory holds full addresses, not relative ones; Rva
// turns them back for the range checks.
bool ReadTls(const ImageView& view, const Directory& dir, PeImage& image, std::string& error) {
    if (dir.size == 0) return true;
    uint32_t callbacks = 0;
    if (!view.U32(dir.rva, image.tlsDataBegin) || !view.U32(dir.rva + 4, image.tlsDataEnd) ||
        !view.U32(dir.rva + 8, image.tlsIndexAddress) || !view.U32(dir.rva + 12, callbacks) ||
        !view.U32(dir.rva + 16, image.tlsZeroFill))
        return error = "damaged TLS directory", false;
    // The order is tested first, since the length would wrap if the end lay before the beginning.
    if (image.tlsDataEnd < image.tlsDataBegin ||
        !view.Has(view.Rva(image.tlsDataBegin), image.tlsDataEnd - image.tlsDataBegin) ||
        (image.tlsIndexAddress != 0 && !view.Has(view.Rva(image.tlsIndexAddress), 4)))
        return error = "TLS data outside the image", false;
    // A thread's block is the template and the zero fill; both come from the
    // file, so their sum is bounded before anyone allocates it.
    if (uint64_t{image.tlsDataEnd - image.tlsDataBegin} + image.tlsZeroFill > kMaxTlsBlock)
        return error = "TLS block larger than " + std::to_string(kMaxTlsBlock >> 20) + " MiB", false;
    for (uint32_t at = callbacks; at != 0; at += 4) {
        uint32_t callback = 0;
        if (!view.U32(view.Rva(at), callback)) return error = "TLS callbacks outside the image", false;
        if (callback == 0) break;
        if (image.tlsCallbacks.size() == kMaxPeTlsCallbacks)
            return error = "more than " + std::to_string(kMaxPeTlsCallbacks) + " TLS callbacks", false;
        image.tlsCallbacks.push_back(callback);
    }
    return true;
}

std::string FileName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool LoadPeImage(const std::string& path, PeImage& image, std::string& error) {
    // Whatever the caller's image held is dropped without being unmapped, so unload it before
    // loading into it again.
    image = PeImage{};
    std::vector<uint8_t> file;
    if (!ReadFile(path, file)) return error = path + ": cannot read", false;
    if (!LoadPeImageFromBytes(file, path, image, error)) return false;
    image.name = FileName(path);
    return true;
}

bool LoadPeImageFromBytes(const std::vector<uint8_t>& file, const std::string& path, PeImage& image,
                          std::string& error) {
    image = PeImage{};
    image.name = FileName(path);
    Headers h;
    if (!ParseHeaders(file, h, error)) return error = path + ": " + error, false;

    image.size = PageRound(h.imageSize);
    // Fresh anonymous pages are zero, which CopySections counts on for bytes it does not copy.
    // MAP_32BIT makes the addresses fit 32 bits. All pages are writable because copying and
    // relocating may touch any section; the access a section asks for is only noted in
    // image.sections.
    void* p = mmap(nullptr, image.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (p == MAP_FAILED) return error = path + ": no room below 4 GiB for the image", false;
    image.base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
    auto* base = static_cast<uint8_t*>(p);
    const ImageView view(base, image.size);
    // The chain stops at the first failure. Relocation needs the sections in place, and the TLS
    // step needs relocated addresses.
    const bool ok = CopySections(file, h, base, image.sections, error) &&
                    Relocate(view, h.directories[kDirectoryRelocation], image.base - h.preferredBase, error) &&
                    ReadImports(view, h.directories[kDirectoryImport], image.imports, error) &&
                    ReadExports(view, h.directories[kDirectoryExport], image.exports, error) &&
                    ReadTls(view, h.directories[kDirectoryTls], image, error);
    if (!ok) {
        error = path + ": " + error;
        // The lists filled so far stay in image, so go by the return value.
        UnloadPeImage(image);
        return false;
    }
    if (h.entryRva != 0) image.entry = view.Address(h.entryRva);
    return true;
}

// A base of 0 marks an image without a mapping, so a second call does nothing. The entry and the
// lists keep their old addresses, which must not be used afterwards.
void UnloadPeImage(PeImage& image) {
    if (image.base != 0) munmap(reinterpret_cast<void*>(static_cast<uintptr_t>(image.base)), image.size);
    image.base = image.size = 0;
}

uint32_t FindExport(const PeImage& image, const std::string& name) {
    for (const PeExport& e : image.exports)
        if (e.name == name) return e.address;
    return 0;
}

uint32_t FindExportByOrdinal(const PeImage& image, uint16_t ordinal) {
    for (const PeExport& e : image.exports)
        if (e.ordinal == ordinal) return e.address;
    return 0;
}

std::string NearestExport(const PeImage& image, uint32_t address) {
    if (address < image.base || address - image.base >= image.size) return "";
    const PeExport* best = nullptr;
    // Keeps the highest export at or below the address; the list need not be sorted. With Foo at
    // base + 0x1000, base + 0x1010 gives the image's name and "!Foo+0x10", while base + 0x800 has
    // no export below it and gives "+0x800".
    for (const PeExport& e : image.exports)
        if (e.address <= address && (best == nullptr || e.address > best->address)) best = &e;
    char text[64];
    if (best == nullptr || best->name.empty()) {
        std::snprintf(text, sizeof text, "+0x%X", address - image.base);
        return image.name + text;
    }
    std::snprintf(text, sizeof text, "+0x%X", address - best->address);
    return image.name + "!" + best->name + text;
}

}  // namespace gamehost
