// What the files serving the Windows DLLs share: guest memory access, the
// numbers Windows gives its results, and the state behind the functions.
// Each DLL's functions are in a file of their own: kernel32.cpp, user32.cpp,
// msvcrt.cpp.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "hostsim/gamehost/windows_api.h"
#include "os/win32.h"

namespace gamehost::windows {

// --- guest memory -------------------------------------------------------------

template <class T>
inline T* P(uint32_t address) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(address));
}
inline const char* Str(uint32_t address) { return address == 0 ? nullptr : P<const char>(address); }
inline uint32_t Addr(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
inline void Put32(uint32_t address, uint32_t value) {
    if (address != 0) std::memcpy(P<void>(address), &value, 4);
}

inline std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// --- Windows numbers ------------------------------------------------------------

inline constexpr uint32_t kInvalidHandle = 0xFFFFFFFF;
inline constexpr uint32_t kErrorModNotFound = 126, kErrorProcNotFound = 127, kErrorFileNotFound = 2,
                   kErrorNoMoreFiles = 18, kErrorInvalidParameter = 87, kErrorAccessDenied = 5;
inline constexpr uint32_t kTlsOutOfIndexes = 0xFFFFFFFF;
inline constexpr int kTlsSlots = 64;
// WIN32_FIND_DATAA: attributes, three times (creation, last access, last
// write) and the size (high word first), two reserved words, the name (260
// bytes) and the 8.3 alias (14).
inline constexpr uint32_t kFindDataBytes = 320, kFindDataCreation = 4, kFindDataLastWrite = 20, kFindDataSize = 28,
                          kFindDataName = 44, kFindDataAlias = 304, kFileAttributeNormal = 0x80;
inline constexpr uint32_t kMemCommit = 0x1000, kMemFree = 0x10000, kMemPrivate = 0x20000;
inline constexpr uint32_t kPageNoAccess = 0x01, kPageReadOnly = 0x02, kPageReadWrite = 0x04, kPageExecute = 0x10,
                   kPageExecuteRead = 0x20, kPageExecuteReadWrite = 0x40;
inline constexpr uint32_t kHandleBase = 0x1000;  // handles we give out: semaphores, searches
// msvcrt's FILE is 32 bytes; the guest only passes its address back to us.
inline constexpr uint32_t kFileBytes = 32, kStdStreams = 3, kIobEntries = 20;
// msvcrt's rand(): its generator and range.
inline constexpr uint32_t kRandMultiplier = 214013, kRandIncrement = 2531011;

}  // namespace gamehost::windows

namespace gamehost {

struct WindowsApi::State {
    Machine& machine;
    std::map<std::string, ImportDef> defs;
    std::map<std::string, uint32_t> modules;  // lower-case name -> base
    std::map<uint32_t, std::FILE*> files;     // guest FILE -> native
    std::vector<uint32_t> freeFiles;
    std::map<uint32_t, os::FindHandle> searches;
    uint32_t nextHandle = windows::kHandleBase;
    uint32_t tls[windows::kTlsSlots] = {};
    bool tlsUsed[windows::kTlsSlots] = {};
    uint32_t errnoAddress = 0, iob = 0, mbCurMax = 0, lconv = 0, decimalPoint = 0, localeName = 0,
             strerrorBuffer = 0;
    uint32_t randState = 1;

    explicit State(Machine& m) : machine(m) {}

    void Def(const char* dll, const char* name, Convention convention, int args, Handler handler) {
        defs[windows::Lower(dll) + "!" + name] = ImportDef{convention, args, std::move(handler), 0};
    }
    void Data(const char* dll, const char* name, uint32_t address) {
        defs[windows::Lower(dll) + "!" + name] = ImportDef{Convention::Cdecl, 0, nullptr, address};
    }
    void Kernel(const char* name, int args, Handler h) {
        Def("kernel32.dll", name, Convention::Stdcall, args, std::move(h));
    }
    void Crt(const char* name, int args, Handler h) { Def("msvcrt.dll", name, Convention::Cdecl, args, std::move(h)); }

    std::FILE* File(uint32_t guest) const {
        const auto it = files.find(guest);
        return it == files.end() ? nullptr : it->second;
    }
    uint32_t NewFile(std::FILE* native) {
        uint32_t guest = 0;
        if (!freeFiles.empty()) {
            guest = freeFiles.back();
            freeFiles.pop_back();
        } else {
            guest = machine.AllocStatic(windows::kFileBytes);
        }
        if (guest != 0) files[guest] = native;
        return guest;
    }
    void SetErrno(int value) { windows::Put32(errnoAddress, static_cast<uint32_t>(value)); }

    void AddKernel32();
    void AddUser32();
    void AddCrtStartup();
    void AddCrtCxx();
    void AddCrtMemory();
    void AddCrtStrings();
    void AddCrtFiles();
};

}  // namespace gamehost
