// A small DLL of our own for the emulator's tests, built by the game preset:
// relocated data, a constructor run by the C runtime, DllMain, imports from
// each Windows DLL and the hook library, and exports in each calling
// convention, with float and double results.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

#include "common/host_table.h"
#include "common/view_projection.h"
#include "core/hook_library.h"

#define GUEST_API extern "C" __declspec(dllexport)

namespace {

// The floating-point modes the guest finds: at load, and when the game calls its hook.
unsigned gAttachControlWord = 0;
unsigned gAttachMxcsr = 0;
unsigned gFrameControlWord = 0;
unsigned gFrameMxcsr = 0;

unsigned ControlWord() {
    unsigned short word;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
}

unsigned Mxcsr() {
    unsigned value;
    __asm__ volatile("stmxcsr %0" : "=m"(value));
    return value;
}

// Thread-local data: the DLL has a TLS directory for the loader to honour.
thread_local int tThreadValue = 5;

int gAttachReason = 0;
int gConstructed = 0;
int gFrames = 0;
int gValue = 7;
// Holds an absolute address: right only once the image is relocated.
int* volatile gValuePointer = &gValue;

struct Constructed {
    Constructed() { gConstructed = 42; }
};
Constructed gConstructedObject;

void OnFrame() {
    ++gFrames;
    gFrameControlWord = ControlWord();
    gFrameMxcsr = Mxcsr();
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        gAttachReason = static_cast<int>(reason);
        gAttachControlWord = ControlWord();
        gAttachMxcsr = Mxcsr();
        AddHook(1, OnFrame);
    }
    return TRUE;
}

GUEST_API int GuestAttachReason() { return gAttachReason; }
GUEST_API int GuestConstructed() { return gConstructed; }
GUEST_API int GuestFrames() { return gFrames; }
GUEST_API int GuestReadThroughPointer() { return *gValuePointer; }
GUEST_API unsigned GuestAttachControlWord() { return gAttachControlWord; }
GUEST_API unsigned GuestAttachMxcsr() { return gAttachMxcsr; }
GUEST_API unsigned GuestFrameControlWord() { return gFrameControlWord; }
GUEST_API unsigned GuestFrameMxcsr() { return gFrameMxcsr; }

// Argument order shows in a difference.
GUEST_API int GuestSubtractCdecl(int a, int b) { return a - b; }
GUEST_API int __stdcall GuestSubtractStdcall(int a, int b) { return a - b; }

class __declspec(dllexport) GuestCounter {
public:
    int total;
    int Add(int n, int times);  // a member function: thiscall
};
int GuestCounter::Add(int n, int times) {
    total += n * times;
    return total;
}

GUEST_API float GuestHalf(float x) { return x * 0.5f; }
// a / b by SSE (divss), rounded as the caller's MXCSR says; its bits in EAX,
// so that no x87 load stands between the quotient and the test.
GUEST_API unsigned GuestSseQuotientBits(float a, float b) {
    float q;
    __asm__ volatile("divss %2, %0" : "=x"(q) : "0"(a), "x"(b));
    unsigned bits;
    std::memcpy(&bits, &q, 4);
    return bits;
}
GUEST_API double GuestParse(const char* text) { return std::atof(text); }

// Calls of native functions whose addresses the test passes in. GCC notes,
// pedantically, that thiscall is meant for methods.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
using ThiscallFn = float(__thiscall*)(void* self, float a, int b);
#pragma GCC diagnostic pop
GUEST_API float GuestCallThiscall(void* fn, void* self, float a, int b) {
    return reinterpret_cast<ThiscallFn>(fn)(self, a, b);
}
using StdcallFn = int(__stdcall*)(int a, int b);
GUEST_API int GuestCallStdcall(void* fn, int a, int b) { return reinterpret_cast<StdcallFn>(fn)(a, b) * 10; }

// The projection of what the plug-in draws over the world, as the game build
// computes it: the view's focal length, then each point's place on the
// screen, x and y.
GUEST_API void GuestProject(const Matrix* camera, float fov, int width, int height, const Vector3* points, int count,
                            double* out) {
    const projection::View view = projection::ViewFromHostCamera(*camera, fov, width, height);
    out[0] = view.focal;
    for (int i = 0; i < count; ++i) {
        const projection::ScreenPosition at = projection::ToScreen(view, projection::ToView(view, points[i]));
        out[1 + 2 * i] = at.x;
        out[2 + 2 * i] = at.y;
    }
}

// The host's operations at their fixed addresses.
GUEST_API float GuestAngle(float x, float y) { return Host().HostAngleFromXY(x, y); }
GUEST_API void GuestRotate(Matrix* m, float x, float y, float z) { Host().HostMatrixSetRotation(m, x, y, z); }

// The C runtime's heap and strings, the key state.
GUEST_API int GuestHeapText() {
    char* volatile p = static_cast<char*>(std::malloc(64));
    std::strcpy(p, "guest heap");
    const int n = static_cast<int>(std::strlen(p));
    std::free(p);
    return n;
}
GUEST_API int GuestRand() { return std::rand(); }
// Where malloc puts a block of `bytes`; freed by GuestFree.
GUEST_API void* GuestHeapPointer(unsigned bytes) { return std::malloc(bytes); }
GUEST_API void GuestFree(void* p) { std::free(p); }
// The whole file through fopen in `mode`: the bytes read, or minus errno
// when it cannot be opened.
GUEST_API int GuestReadFile(const char* path, const char* mode, char* buffer, int size) {
    errno = 0;
    std::FILE* f = std::fopen(path, mode);
    if (f == nullptr) return -errno;
    const int n = static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(size), f));
    std::fclose(f);
    return n;
}
// Every entry FindFirstFileA and FindNextFileA give for `pattern`, one line
// each: "name|alias|size|creation time\n" (numbers in hex, the time's
// high and low words apart); the number of
// entries, -1 when they do not fit.
GUEST_API int GuestListFiles(const char* pattern, char* buffer, int size) {
    WIN32_FIND_DATAA found;
    buffer[0] = '\0';
    const HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int count = 0, used = 0;
    do {
        const int n = std::snprintf(buffer + used, static_cast<size_t>(size - used), "%s|%s|%lx|%lx.%lx\n",
                                    found.cFileName, found.cAlternateFileName, found.nFileSizeLow,
                                    found.ftCreationTime.dwHighDateTime, found.ftCreationTime.dwLowDateTime);
        if (n < 0 || n >= size - used) {
            count = -1;
            break;
        }
        used += n;
        ++count;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}
// WideCharToMultiByte in the ANSI code page with `flags`; whether the
// default character was used, -1 when the call failed.
GUEST_API int GuestToAnsi(const wchar_t* text, char* out, int size, unsigned flags) {
    BOOL usedDefault = FALSE;
    if (WideCharToMultiByte(CP_ACP, flags, text, -1, out, size, nullptr, &usedDefault) == 0) return -1;
    return usedDefault ? 1 : 0;
}
// MultiByteToWideChar in the ANSI code page: the units written, 0 on failure.
GUEST_API int GuestFromAnsi(const char* text, wchar_t* out, int size) {
    return MultiByteToWideChar(CP_ACP, 0, text, -1, out, size);
}
GUEST_API int GuestWriteFile(const char* path, const char* mode, const char* text) {
    std::FILE* f = std::fopen(path, mode);
    if (f == nullptr) return -1;
    const int result = std::fputs(text, f);
    return std::fclose(f) == 0 && result >= 0 ? 1 : 0;
}
// MoveFileExA and DeleteFileA: 1 done, 0 refused, with GetLastError through the pointer.
GUEST_API int GuestMoveFile(const char* from, const char* to, unsigned flags, unsigned* error) {
    const BOOL done = MoveFileExA(from, to, flags);
    *error = done ? 0 : GetLastError();
    return done ? 1 : 0;
}
GUEST_API int GuestDeleteFile(const char* path) { return DeleteFileA(path) ? 1 : 0; }
// strtol's value; the characters it read and errno through the pointers.
GUEST_API long GuestParseLong(const char* text, int* used, int* error) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    *used = static_cast<int>(end - text);
    *error = errno;
    return value;
}
// strtoul's value, the same way.
GUEST_API unsigned long GuestParseUnsigned(const char* text, int* used, int* error) {
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    *used = static_cast<int>(end - text);
    *error = errno;
    return value;
}
GUEST_API int GuestKeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }
GUEST_API int GuestThreadValue() { return ++tThreadValue; }

// C++ exceptions thrown and caught inside the DLL, as the shaping library
// does: destructors of the frames left, a catch by a base class, by value
// (a copy constructor), catch (...), and a throw from inside a catch block.
namespace {
struct Counted {
    int* count;
    ~Counted() { ++*count; }
};
[[gnu::noinline]] void ThrowFrom(int depth, int* destroyed) {
    Counted here{destroyed};
    if (depth > 0) ThrowFrom(depth - 1, destroyed);
    else throw std::out_of_range("deep");
}
struct Problem {
    std::string what;
};
}  // namespace
GUEST_API int GuestCatch(int depth) {
    int destroyed = 0;
    try {
        Counted outer{&destroyed};
        if (depth >= 0) ThrowFrom(depth, &destroyed);
        return 100 + destroyed;
    } catch (const std::logic_error& e) {
        return 1000 + destroyed * 10 + static_cast<int>(std::strlen(e.what()));
    }
}
GUEST_API int GuestCatchSecondHandler() {
    try {
        throw std::out_of_range("range");
    } catch (const std::runtime_error&) {
        return 1;
    } catch (const std::logic_error&) {
        return 2;
    }
}
GUEST_API int GuestCatchByValue(int length) {
    try {
        throw Problem{std::string(static_cast<size_t>(length), 'x')};
    } catch (Problem p) {
        return static_cast<int>(p.what.size());
    }
}
GUEST_API int GuestCatchAnything() {
    try {
        throw 7;
    } catch (...) {
        return 1;
    }
}
GUEST_API int GuestCatchRethrown() {
    try {
        try {
            throw std::runtime_error("inner");
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(std::string("outer: ") + e.what());
        }
    } catch (const std::exception& e) {
        return static_cast<int>(std::strlen(e.what()));
    }
}
// What the runtime support adds to the C++ library's headers: std::map's
// tree steps (insert, erase, both ways along), and a frame larger than a page
// (_chkstk).
GUEST_API int GuestMapAndBigFrame(int n) {
    std::map<int, int> squares;
    for (int i = n; i > 0; --i) squares[i] = i * i;
    squares.erase(2);
    int sum = 0;
    for (const auto& [key, square] : squares) sum += square;
    const int last = squares.rbegin()->first;
    volatile char big[3 * 4096 + 100];
    big[0] = 1;
    big[sizeof big - 1] = 2;
    return sum * 1000 + last * 10 + big[0] + big[sizeof big - 1];
}
GUEST_API void GuestThrowUncaught() { throw std::runtime_error("nobody catches this"); }

// Failures: an import nobody serves, a store to unmapped memory, an invalid
// instruction, an x87 value left behind.
GUEST_API unsigned GuestTicks() { return GetTickCount() + 1; }
GUEST_API void GuestStoreTo(int* address) { *reinterpret_cast<volatile int*>(address) = 1; }
GUEST_API void GuestInvalidInstruction() { __builtin_trap(); }
GUEST_API void GuestLeaveX87() { __asm__ volatile("fld1"); }

// Calls the stdcall function `fn` with `count` arguments from `args`, pushed
// as a caller pushes them, and gives how far the stack pointer moved across
// the pushes and the call: 0 when the callee popped exactly its arguments.
// Built without a frame pointer (the DLL's flags), as code that addresses its
// locals from the stack pointer after such a call (and so depends on the pop)
// is built.
GUEST_API int GuestStdcallDrift(void* fn, const unsigned* args, int count) {
    int drift;
    __asm__ volatile(
        "mov %%esp, %%esi\n\t"
        "mov %[count], %%ecx\n"
        "1:\n\t"
        "test %%ecx, %%ecx\n\t"
        "jz 2f\n\t"
        "push -4(%[args],%%ecx,4)\n\t"
        "dec %%ecx\n\t"
        "jmp 1b\n"
        "2:\n\t"
        "call *%[fn]\n\t"
        "mov %%esp, %[drift]\n\t"
        "sub %%esi, %[drift]\n\t"
        "mov %%esi, %%esp"
        : [drift] "=r"(drift)
        : [fn] "r"(fn), [args] "r"(args), [count] "m"(count)
        : "eax", "ecx", "edx", "esi", "memory", "cc");
    return drift;
}
// The imports GuestStdcallDrift calls in the tests.
GUEST_API void* GuestProfileStringFunction() { return reinterpret_cast<void*>(&GetPrivateProfileStringA); }
GUEST_API void* GuestVirtualProtectFunction() { return reinterpret_cast<void*>(&VirtualProtect); }

// VirtualProtect's report of the old protection, or ~0 when it refuses.
GUEST_API unsigned GuestProtect(void* address, unsigned size, unsigned protection) {
    DWORD old = 0;
    return VirtualProtect(address, size, protection, &old) ? old : ~0u;
}
