// A 32-bit Windows DLL laid out in low memory as the Windows loader lays it
// out: headers and sections at their virtual addresses, relocated to where
// the mapping landed. Imports are listed for the caller to bind; exports,
// the entry point and the TLS callbacks are read off the image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gamehost {

// One slot of the import address table that the caller fills.
struct PeImport {
    std::string dll;        // as the image names it, e.g. "KERNEL32.dll"
    std::string name;       // empty when imported by ordinal
    uint16_t ordinal = 0;   // the ordinal, or the name's hint
    bool byOrdinal = false;
    uint32_t slot = 0;      // address of the 32-bit slot to fill
};

struct PeExport {
    std::string name;  // empty for an export by ordinal only
    uint16_t ordinal = 0;
    uint32_t address = 0;
};

// A section's pages and the access its header asks for.
struct PeSection {
    uint32_t address = 0;  // where it lies
    uint32_t size = 0;     // bytes it spans in the image
    bool writable = false;
    bool executable = false;
};

struct PeImage {
    std::string name;     // file name, e.g. "Brisel.fp"
    uint32_t base = 0;    // where the image lies
    uint32_t size = 0;    // bytes mapped, whole pages
    uint32_t entry = 0;   // DllMain's address, 0 when there is none
    std::vector<PeImport> imports;
    std::vector<PeExport> exports;
    std::vector<PeSection> sections;
    std::vector<uint32_t> tlsCallbacks;
    // The static TLS template and where the image wants its slot index.
    uint32_t tlsIndexAddress = 0;
    uint32_t tlsDataBegin = 0, tlsDataEnd = 0, tlsZeroFill = 0;
};

// Reads the DLL at `path` and maps it below 4 GiB, relocated. False with the
// reason in `error` for a file that is missing, not a 32-bit x86 DLL, or
// damaged (anything pointing outside the image).
bool LoadPeImage(const std::string& path, PeImage& image, std::string& error);
// The same from the file's bytes; `name` names the image and its errors.
bool LoadPeImageFromBytes(const std::vector<uint8_t>& file, const std::string& name, PeImage& image,
                          std::string& error);

// What a DLL may list at most. Our DLLs import a few hundred functions and
// have a few TLS callbacks; a file that lists more is damaged, and reading it
// whole could take all memory.
inline constexpr size_t kMaxPeImports = 16384;
inline constexpr size_t kMaxPeTlsCallbacks = 256;

// Unmaps an image that LoadPeImage mapped.
void UnloadPeImage(PeImage& image);

// The address of an export, by name or by ordinal; 0 when there is none.
uint32_t FindExport(const PeImage& image, const std::string& name);
uint32_t FindExportByOrdinal(const PeImage& image, uint16_t ordinal);

// The export nearest below `address` in the image, as "name+0xOFF"; empty
// when the address is not in the image.
std::string NearestExport(const PeImage& image, uint32_t address);

}  // namespace gamehost
