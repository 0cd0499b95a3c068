// KERNEL32: threads and their synchronisation (one thread, nothing waits),
// thread-local slots, modules, page protection, files, profiles and searches
// through the os layer (which gives names in the ANSI code page as Windows
// does), and that code page.
#include <unicorn/unicorn.h>

#include "hostsim/gamehost/windows_api_internal.h"
#include "os/portable/code_page.h"

namespace gamehost {

using namespace windows;

namespace {

// --- protection -----------------------------------------------------------------

uint32_t WindowsProtection(uint32_t perms) {
    // Execute is tested first because Windows gives executable pages their own set of protections.
    // Write alone maps to read-write, since Windows has no write-only page: UC_PROT_WRITE without
    // UC_PROT_READ still gives kPageReadWrite.
    const bool w = perms & UC_PROT_WRITE, x = perms & UC_PROT_EXEC, r = perms & UC_PROT_READ;
    if (x) return w ? kPageExecuteReadWrite : (r ? kPageExecuteRead : kPageExecute);
    if (w) return kPageReadWrite;
    return r ? kPageReadOnly : kPageNoAccess;
}

// The guest's view of the page holding `address`: its region and rights.
bool GuestRegion(uc_engine* uc, uint32_t address, uc_mem_region& found) {
    // Unicorn allocates the region array, so it must be handed back with uc_free once the query
    // succeeds. `found` is written only on a hit; callers must check the result before they read
    // it.
    uc_mem_region* regions = nullptr;
    uint32_t count = 0;
    if (uc_mem_regions(uc, &regions, &count) != UC_ERR_OK) return false;
    bool ok = false;
    for (uint32_t i = 0; i < count; ++i) {
        // A Unicorn region's `end` is its last byte, not one past it, hence the inclusive
        // comparison.
        if (regions[i].begin <= address && address <= regions[i].end) {
            found = regions[i];
            ok = true;
            break;
        }
    }
    uc_free(regions);
    return ok;
}

// Native memory never needs to execute: the emulator runs the code. Its
// write right follows the guest's, so that a store the guest may make never
// meets a read-only native page.
uint32_t WithoutExecute(uint32_t protection) {
    // Execute-only becomes read-only rather than no access, because the bytes must stay readable
    // natively. Protections without an execute right pass through unchanged.
    switch (protection) {
        case kPageExecute:
        case kPageExecuteRead: return kPageReadOnly;
        case kPageExecuteReadWrite: return kPageReadWrite;
        default: return protection;
    }
}

bool Writable(uint32_t protection) { return protection == kPageReadWrite || protection == kPageExecuteReadWrite; }
bool Executable(uint32_t protection) {
    return protection == kPageExecute || protection == kPageExecuteRead || protection == kPageExecuteReadWrite;
}

}  // namespace

// Registers each function with its number of 32-bit arguments, which must match the real
// prototype: these are stdcall, so the callee removes its arguments and a wrong count would leave
// the guest's stack pointer off. Many handlers capture `this`, so the State must outlive any guest
// call to them.
void WindowsApi::State::AddKernel32() {
    // Single thread: critical sections and semaphores never wait.
    for (const char* name : {"InitializeCriticalSection", "DeleteCriticalSection", "EnterCriticalSection",
                             "LeaveCriticalSection"})
        Kernel(name, 1, [](GuestCall&) {});
    // Semaphores draw their handles from the same counter as file searches, so the two kinds never
    // share a number. Nothing is recorded behind the handle, as no wait ever consults it.
    Kernel("CreateSemaphoreW", 4, [this](GuestCall& c) { c.Return(nextHandle++); });
    Kernel("ReleaseSemaphore", 3, [](GuestCall& c) {
        Put32(c.Arg(2), 0);
        c.Return(1);
    });
    // Zero is WAIT_OBJECT_0: the object counts as signalled at once, whatever the handle or
    // timeout.
    Kernel("WaitForSingleObject", 2, [](GuestCall& c) { c.Return(0); });
    Kernel("CloseHandle", 1, [](GuestCall& c) { c.Return(1); });
    Kernel("Sleep", 1, [](GuestCall&) {});
    Kernel("GetCurrentThreadId", 0, [](GuestCall& c) { c.Return(1); });
    Kernel("GetLastError", 0, [this](GuestCall& c) { c.Return(machine.LastError()); });
    Kernel("SetLastError", 1, [this](GuestCall& c) { machine.SetLastError(c.Arg(0)); });

    // --- thread-local storage slots
    Kernel("TlsAlloc", 0, [this](GuestCall& c) {
        for (int i = 0; i < kTlsSlots; ++i) {
            if (!tlsUsed[i]) {
                tlsUsed[i] = true;
                // A slot may have been used and freed before; Windows promises a newly allocated
                // slot reads as zero, so the old value must not show through.
                tls[i] = 0;
                return c.Return(static_cast<uint32_t>(i));
            }
        }
        c.Return(kTlsOutOfIndexes);
    });
    Kernel("TlsFree", 1, [this](GuestCall& c) {
        const uint32_t i = c.Arg(0);
        if (i < kTlsSlots && tlsUsed[i]) tlsUsed[i] = false;
        c.Return(i < kTlsSlots ? 1 : 0);
    });
    Kernel("TlsGetValue", 1, [this](GuestCall& c) {
        const uint32_t i = c.Arg(0);
        // Success clears the last error as well, because a stored value may itself be 0 and the
        // caller can tell that from a failure only by GetLastError.
        machine.SetLastError(i < kTlsSlots ? 0 : kErrorInvalidParameter);
        c.Return(i < kTlsSlots ? tls[i] : 0);
    });
    Kernel("TlsSetValue", 2, [this](GuestCall& c) {
        const uint32_t i = c.Arg(0);
        if (i < kTlsSlots) tls[i] = c.Arg(1);
        c.Return(i < kTlsSlots ? 1 : 0);
    });

    // --- modules: only the DLLs loaded here are known
    auto moduleHandle = [this](GuestCall& c, const std::string& name, bool isNull) {
        // A null name asks for the process itself, kept under a key in parentheses beside the
        // DLLs. Null is passed as a separate flag because an empty name is not the same request:
        // it goes through the ordinary lookup.
        if (isNull) return c.Return(modules["(process)"]);
        // Lowering the name makes the lookup ignore case, which needs the keys of `modules` to be
        // in lower case. Using find keeps a failed query from adding an entry.
        const auto it = modules.find(Lower(name));
        if (it != modules.end()) return c.Return(it->second);
        machine.SetLastError(kErrorModNotFound);
        c.Return(0);
    };
    Kernel("GetModuleHandleA", 1, [moduleHandle](GuestCall& c) {
        moduleHandle(c, c.Arg(0) ? Str(c.Arg(0)) : "", c.Arg(0) == 0);
    });
    Kernel("GetModuleHandleW", 1, [moduleHandle](GuestCall& c) {
        std::string name;
        // Guest wide characters are 16-bit units, and a null pointer ends the loop before anything
        // is read. Units from 128 up become '?', which cannot occur in a Windows file name, so
        // such a name finds no module.
        for (const uint16_t* w = P<const uint16_t>(c.Arg(0)); w != nullptr && *w != 0; ++w)
            name += static_cast<char>(*w < 128 ? *w : '?');
        moduleHandle(c, name, c.Arg(0) == 0);
    });
    // Nothing else can be loaded; callers fall back as on a system without the library.
    for (const char* name : {"LoadLibraryA", "LoadLibraryW"})
        Kernel(name, 1, [this](GuestCall& c) {
            machine.SetLastError(kErrorModNotFound);
            c.Return(0);
        });
    Kernel("FreeLibrary", 1, [](GuestCall& c) { c.Return(1); });
    // Fails even for a module that GetModuleHandle finds, so a guest probing for an optional
    // function takes its fallback path.
    Kernel("GetProcAddress", 2, [this](GuestCall& c) {
        machine.SetLastError(kErrorProcNotFound);
        c.Return(0);
    });

    // --- memory
    Kernel("VirtualQuery", 3, [this](GuestCall& c) {
        // The size of the 32-bit MEMORY_BASIC_INFORMATION: seven 32-bit fields. A smaller buffer
        // gets 0 back and is left untouched.
        constexpr uint32_t kInfoBytes = 28;
        const uint32_t address = c.Arg(0), info = c.Arg(1);
        if (info == 0 || c.Arg(2) < kInfoBytes) return c.Return(0);
        // The answer for an unmapped address: one free page. For 0x12345678 the base is 0x12345000
        // and the size 0x1000, so a guest stepping by the returned size crosses a gap page by
        // page.
        uint32_t fields[7] = {address & ~0xFFFu, 0, kPageNoAccess, 0x1000, kMemFree, kPageNoAccess, 0};
        uc_mem_region region;
        if (GuestRegion(machine.Engine(), address, region)) {
            const uint32_t protection = WindowsProtection(region.perms);
            fields[1] = static_cast<uint32_t>(region.begin);
            fields[2] = protection;
            // The size runs from the queried page, not from the region's start, to one past the
            // inclusive end. In a region 0x10000000 to 0x1000FFFF, address 0x10003010 gives base
            // 0x10003000 and size 0x10010000 - 0x10003000 = 0xD000.
            fields[3] = static_cast<uint32_t>(region.end + 1) - fields[0];
            fields[4] = kMemCommit;
            fields[5] = protection;
            fields[6] = kMemPrivate;
        }
        std::memcpy(P<void>(info), fields, kInfoBytes);
        c.Return(kInfoBytes);
    });
    Kernel("VirtualProtect", 4, [this](GuestCall& c) {
        const uint32_t address = c.Arg(0), size = c.Arg(1), protection = c.Arg(2), oldOut = c.Arg(3);
        uc_mem_region region;
        // Both the first and the last byte must be mapped: for 0x10001000 with size 0x2000 the
        // second lookup is at 0x10002FFF. A size of 0 checks the address itself, avoiding a wrap
        // to the byte before it.
        if (oldOut == 0 || !GuestRegion(machine.Engine(), address, region) ||
            !GuestRegion(machine.Engine(), address + (size ? size - 1 : 0), region)) {
            machine.SetLastError(kErrorInvalidParameter);
            return c.Return(0);
        }
        // The lookup of the last byte overwrote `region`. Windows reports the old protection of
        // the first page, so that one is fetched again, and before the change below alters it.
        GuestRegion(machine.Engine(), address, region);
        uint32_t nativeOld = 0;
        // The native pages and the emulator's map each hold their own rights and must change
        // together; the execute right goes to the emulator alone. `nativeOld` therefore lacks it
        // and is not what the guest is told.
        if (!os::VirtualProtect(P<void>(address), size, WithoutExecute(protection), &nativeOld) ||
            !machine.Protect(address, size, Writable(protection), Executable(protection))) {
            machine.SetLastError(kErrorInvalidParameter);
            return c.Return(0);
        }
        // `region` is a copy made before the change, so it still holds the old rights, execute
        // included. A guest can pass this value back to restore them.
        Put32(oldOut, WindowsProtection(region.perms));
        c.Return(1);
    });

    // --- files and profiles, through the os layer
    Kernel("GetCurrentDirectoryA", 2, [](GuestCall& c) {
        c.Return(os::GetCurrentDirectoryA(c.Arg(0), c.Arg(1) ? P<char>(c.Arg(1)) : nullptr));
    });
    Kernel("GetPrivateProfileStringA", 6, [](GuestCall& c) {
        c.Return(os::GetPrivateProfileStringA(Str(c.Arg(0)), Str(c.Arg(1)), Str(c.Arg(2)), P<char>(c.Arg(3)),
                                              c.Arg(4), Str(c.Arg(5))));
    });
    Kernel("GetPrivateProfileIntA", 4, [](GuestCall& c) {
        // The default goes through as signed, so a guest's 0xFFFFFFFF arrives as -1.
        c.Return(os::GetPrivateProfileIntA(Str(c.Arg(0)), Str(c.Arg(1)), static_cast<int32_t>(c.Arg(2)),
                                           Str(c.Arg(3))));
    });
    Kernel("WritePrivateProfileStringA", 4, [](GuestCall& c) {
        c.Return(os::WritePrivateProfileStringA(Str(c.Arg(0)), Str(c.Arg(1)), Str(c.Arg(2)), Str(c.Arg(3))) ? 1 : 0);
    });
    Kernel("MoveFileExA", 3, [this](GuestCall& c) {
        if (os::MoveFileExA(Str(c.Arg(0)), Str(c.Arg(1)), c.Arg(2))) return c.Return(1);
        machine.SetLastError(kErrorAccessDenied);
        c.Return(0);
    });
    Kernel("DeleteFileA", 1, [this](GuestCall& c) {
        if (os::DeleteFileA(Str(c.Arg(0)))) return c.Return(1);
        machine.SetLastError(kErrorAccessDenied);
        c.Return(0);
    });
    auto fillFindData = [](uint32_t data, const os::FindData& found) {
        // Clearing the whole record first makes the fields not filled below read as zero instead
        // of whatever the guest's buffer held.
        std::memset(P<void>(data), 0, kFindDataBytes);
        Put32(data, kFileAttributeNormal);
        std::memcpy(P<char>(data + kFindDataName), found.cFileName, os::kMaxPath);
        std::memcpy(P<char>(data + kFindDataAlias), found.cAlternateFileName, sizeof found.cAlternateFileName);
        // WIN32_FIND_DATA stores its times low word first but its file size high word first. A
        // value of 0x100000005 is written as 5, 1 for a time and as 1, 5 for the size.
        const auto put64 = [data](uint32_t at, uint64_t value, bool highFirst) {
            const auto low = static_cast<uint32_t>(value), high = static_cast<uint32_t>(value >> 32);
            const uint32_t words[2] = {highFirst ? high : low, highFirst ? low : high};
            std::memcpy(P<char>(data + at), words, sizeof words);
        };
        put64(kFindDataCreation, found.creationTime, false);
        put64(kFindDataLastWrite, found.lastWriteTime, false);
        put64(kFindDataSize, found.size, true);
    };
    Kernel("FindFirstFileA", 2, [this, fillFindData](GuestCall& c) {
        os::FindData found{};
        const os::FindHandle h = os::FindFirstFileA(Str(c.Arg(0)), &found);
        if (h == os::kInvalidFindHandle) {
            machine.SetLastError(kErrorFileNotFound);
            return c.Return(kInvalidHandle);
        }
        fillFindData(c.Arg(1), found);
        // The guest gets a 32-bit number of our own, and `searches` maps it to the os layer's
        // handle. The counter moves on only after the entry is stored, so key and returned handle
        // agree.
        searches[nextHandle] = h;
        c.Return(nextHandle++);
    });
    Kernel("FindNextFileA", 2, [this, fillFindData](GuestCall& c) {
        const auto it = searches.find(c.Arg(0));
        os::FindData found{};
        // An unknown or closed handle ends like an exhausted search, and the guest's record stays
        // as it was.
        if (it == searches.end() || !os::FindNextFileA(it->second, &found)) {
            machine.SetLastError(kErrorNoMoreFiles);
            return c.Return(0);
        }
        fillFindData(c.Arg(1), found);
        c.Return(1);
    });
    Kernel("FindClose", 1, [this](GuestCall& c) {
        const auto it = searches.find(c.Arg(0));
        if (it == searches.end()) return c.Return(0);
        // The os handle is closed while the iterator is still valid; erasing the entry then makes
        // a second FindClose on the same number return 0.
        os::FindClose(it->second);
        searches.erase(it);
        c.Return(1);
    });

    // --- text: the ANSI code page of the players' systems, Windows-1252, with
    // best fit as Windows converts (every code page asked for is taken as it)
    Kernel("IsDBCSLeadByteEx", 2, [](GuestCall& c) { c.Return(0); });
    Kernel("MultiByteToWideChar", 6, [](GuestCall& c) {
        const int32_t given = static_cast<int32_t>(c.Arg(3));
        // Windows-1252 has one byte per character, so the count serves for both input bytes and
        // output units. A negative length means a terminated string and includes the terminator:
        // "abc" with -1 counts 4.
        const uint32_t count = given < 0 ? static_cast<uint32_t>(std::strlen(P<const char>(c.Arg(2)))) + 1 : given;
        const uint32_t room = c.Arg(5);
        // No room is a query for the size needed. A buffer that is too small gets 0 and no partial
        // text.
        if (room == 0) return c.Return(count);
        if (room < count) return c.Return(0);
        // The explicit length carries embedded zeros and the terminator through the conversion.
        // The copy below relies on getting one unit for each byte.
        const std::u16string wide = os::portable::Utf16FromAnsi(std::string_view(P<const char>(c.Arg(2)), count));
        std::memcpy(P<char16_t>(c.Arg(4)), wide.data(), count * sizeof(char16_t));
        c.Return(count);
    });
    Kernel("WideCharToMultiByte", 8, [](GuestCall& c) {
        constexpr uint32_t kNoBestFit = 0x400;  // WC_NO_BEST_FIT_CHARS
        const auto* in = P<const char16_t>(c.Arg(2));
        const int32_t given = static_cast<int32_t>(c.Arg(3));
        uint32_t count = given >= 0 ? static_cast<uint32_t>(given) : 0;
        if (given < 0) {
            while (in[count] != 0) ++count;
            // The terminator is counted so that it is converted too; with an explicit length the
            // output is terminated only if the input range includes the zero.
            ++count;
        }
        const uint32_t room = c.Arg(5);
        if (room == 0) return c.Return(count);
        if (room < count) return c.Return(0);
        const bool bestFit = (c.Arg(1) & kNoBestFit) == 0;
        const char defaultChar = c.Arg(6) != 0 ? *P<const char>(c.Arg(6)) : '?';
        auto* out = P<char>(c.Arg(4));
        bool replaced = false;
        for (uint32_t i = 0; i < count; ++i) {
            const unsigned char b = os::portable::AnsiByteOf(in[i]);
            // Without best fit only the code page's own characters pass.
            const bool exact = b != 0 && os::portable::Utf16FromAnsi(std::string(1, static_cast<char>(b)))[0] == in[i];
            // A byte of 0 also means that no byte was found, so a real zero character is accepted
            // explicitly; otherwise the terminator would turn into the default character.
            const bool ok = in[i] == 0 || (b != 0 && (bestFit || exact));
            replaced |= !ok;
            out[i] = ok ? static_cast<char>(b) : defaultChar;
        }
        // Reports whether the default character was used anywhere; a best-fit substitute does not
        // count. A size query returns earlier and leaves the flag alone.
        Put32(c.Arg(7), replaced ? 1 : 0);
        c.Return(count);
    });
}

}  // namespace gamehost
