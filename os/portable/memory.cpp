// VirtualProtect for the portable backend: mprotect, with the old protection
// read from /proc/self/maps the way Windows reports it.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "os/win32.h"

namespace os::portable {

namespace {

// --- Windows protection constants -------------------------------------------

constexpr uint32_t kPageNoAccess = 0x01;
constexpr uint32_t kPageReadOnly = 0x02;
constexpr uint32_t kPageReadWrite = 0x04;
constexpr uint32_t kPageExecute = 0x10;
constexpr uint32_t kPageExecuteRead = 0x20;

std::optional<int> ToPosixProtection(uint32_t windowsProtection) {
    switch (windowsProtection) {
        case kPageNoAccess: return PROT_NONE;
        case kPageReadOnly: return PROT_READ;
        case kPageReadWrite: return PROT_READ | PROT_WRITE;
        case kPageExecute: return PROT_EXEC;
        case kPageExecuteRead: return PROT_READ | PROT_EXEC;
        case kPageExecuteReadWrite: return PROT_READ | PROT_WRITE | PROT_EXEC;
        default: return std::nullopt;  // copy-on-write, guard pages and the like are not ours to use
    }
}

uint32_t ToWindowsProtection(int posix) {
    const bool write = posix & PROT_WRITE;  // Windows has no write-only pages: writable means readable
    if (posix & PROT_EXEC) return write ? kPageExecuteReadWrite : (posix & PROT_READ ? kPageExecuteRead : kPageExecute);
    if (write) return kPageReadWrite;
    return (posix & PROT_READ) ? kPageReadOnly : kPageNoAccess;
}

// --- the process's mappings -------------------------------------------------

struct Mapping {
    uintptr_t begin;
    uintptr_t end;
    int protection;
};

// /proc/self/maps lists the mappings in address order.
std::vector<Mapping> ReadMappings() {
    std::vector<Mapping> mappings;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        uintmax_t begin = 0, end = 0;
        char perms[5] = {};
        if (std::sscanf(line.c_str(), "%jx-%jx %4s", &begin, &end, perms) != 3) continue;
        const int protection = (perms[0] == 'r' ? PROT_READ : 0) | (perms[1] == 'w' ? PROT_WRITE : 0) |
                               (perms[2] == 'x' ? PROT_EXEC : 0);
        mappings.push_back({static_cast<uintptr_t>(begin), static_cast<uintptr_t>(end), protection});
    }
    return mappings;
}

struct PageRange {
    uintptr_t begin;
    uintptr_t end;
};

// The pages holding [address, address + size); a size of 0 still names the
// page holding address. Nothing when the range runs past the address space.
std::optional<PageRange> PagesCovering(void* address, size_t size) {
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t first = reinterpret_cast<uintptr_t>(address);
    const uintptr_t last = first + (size == 0 ? 0 : size - 1);
    if (last < first || last > UINTPTR_MAX - page) return std::nullopt;
    return PageRange{first & ~(page - 1), (last & ~(page - 1)) + page};
}

// mprotect changes the mappings it meets before finding a hole, so holes are
// looked for first: a failed call must leave everything as it was.
bool IsFullyMapped(const std::vector<Mapping>& mappings, PageRange range) {
    uintptr_t covered = range.begin;
    for (const Mapping& m : mappings) {
        if (m.begin <= covered && covered < m.end) covered = m.end;
        if (covered >= range.end) return true;
    }
    return false;
}

std::optional<int> ProtectionAt(const std::vector<Mapping>& mappings, uintptr_t address) {
    for (const Mapping& m : mappings) {
        if (m.begin <= address && address < m.end) return m.protection;
    }
    return std::nullopt;
}

// --- changing protection ----------------------------------------------------

bool Protect(PageRange range, int protection) {
    return mprotect(reinterpret_cast<void*>(range.begin), range.end - range.begin, protection) == 0;
}

// Hardened kernels may refuse executable pages; the caller only ever needs to
// read and write them here (the game build is what runs code from them).
bool ProtectAllowingNoExec(PageRange range, int protection) {
    if (Protect(range, protection)) return true;
    return errno == EACCES && (protection & PROT_EXEC) && Protect(range, protection & ~PROT_EXEC);
}

// Puts back what a failed call may already have changed.
void RestoreMappings(const std::vector<Mapping>& mappings, PageRange range) {
    for (const Mapping& m : mappings) {
        const PageRange overlap{std::max(m.begin, range.begin), std::min(m.end, range.end)};
        if (overlap.begin < overlap.end) Protect(overlap, m.protection);
    }
}

}  // namespace

}  // namespace os::portable

namespace os {

bool VirtualProtect(void* address, size_t size, uint32_t newProtection, uint32_t* oldProtection) {
    if (oldProtection == nullptr) return false;  // Windows refuses a call with nowhere to report to
    const std::optional<int> protection = portable::ToPosixProtection(newProtection);
    const std::optional<portable::PageRange> range = portable::PagesCovering(address, size);
    if (!protection || !range) return false;

    const std::vector<portable::Mapping> mappings = portable::ReadMappings();
    const std::optional<int> old = portable::ProtectionAt(mappings, range->begin);
    if (!old || !portable::IsFullyMapped(mappings, *range)) return false;

    if (!portable::ProtectAllowingNoExec(*range, *protection)) {
        portable::RestoreMappings(mappings, *range);
        return false;
    }
    *oldProtection = portable::ToWindowsProtection(*old);
    return true;
}

}  // namespace os
