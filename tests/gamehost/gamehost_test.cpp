// The game preset's test DLL on the emulated CPU, in a fresh simulated host.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>

#include "hostsim/gamehost/gamehost.h"
#include "common/view_projection.h"
#include "golden.h"
#include "hostsim/hostsim.h"
#include "hostsim/render/renderer.h"
#include "os/port.h"
#include "os/win32.h"

using namespace gamehost;
namespace fs = std::filesystem;

namespace {

template <class T>
T* At(uint32_t address) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(address));
}
// A new folder of this test's own (other builds run the same tests on this
// machine at the same time), removed when it goes out of scope.
struct TempFolder {
    fs::path path;
    explicit TempFolder(const std::string& name) {
        std::string pattern = (fs::temp_directory_path() / ("pelorix-" + name + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

class GuestDll : public ::testing::Test {
protected:
    void SetUp() override {
        hostsim::NewHost();
        std::string error;
        process_ = GuestProcess::Create(error);
        ASSERT_TRUE(process_) << error;
        ASSERT_TRUE(process_->Load(PX_GUEST_DLL, error)) << error;
        image_ = &process_->Images().back();
        ASSERT_TRUE(process_->Attach(*image_, error)) << error;
    }

    uint32_t Export(const char* name) const {
        const uint32_t address = FindExport(*image_, name);
        EXPECT_NE(address, 0u) << name;
        return address;
    }
    // Calls an export; EAX.
    uint32_t Call(const char* name, std::vector<uint32_t> args = {}, Convention c = Convention::Cdecl) {
        uint32_t eax = 0;
        EXPECT_TRUE(process_->Cpu().Call(Export(name), args, c, &eax)) << process_->Cpu().Failure();
        return eax;
    }
    // Calls an export returning float or double.
    double CallX87(const char* name, std::vector<uint32_t> args) {
        double st0 = 0;
        EXPECT_TRUE(process_->Cpu().Call(Export(name), args, Convention::Cdecl, nullptr, &st0))
            << process_->Cpu().Failure();
        return st0;
    }
    // Calls an export that must fail; the failure.
    std::string Fails(const char* name, std::vector<uint32_t> args = {}) {
        EXPECT_FALSE(process_->Cpu().Call(Export(name), args, Convention::Cdecl)) << name;
        return process_->Cpu().Failure();
    }

    std::unique_ptr<GuestProcess> process_;
    const PeImage* image_ = nullptr;
};

}  // namespace

// Relocated, imports bound, the C runtime's constructors and DllMain run once
// with process attach; its frame hook runs in the host's frames.
TEST_F(GuestDll, LoadsRelocatesAndAttaches) {
    EXPECT_EQ(Call("GuestAttachReason"), 1u);
    EXPECT_EQ(Call("GuestConstructed"), 42u);
    EXPECT_EQ(Call("GuestReadThroughPointer"), 7u);
    EXPECT_EQ(Call("GuestHeapText"), 10u);
    EXPECT_EQ(Call("GuestThreadValue"), 6u);  // the thread-local block holds its initial value
    for (const PeExport& e : image_->exports) {
        EXPECT_GE(e.address, image_->base) << e.name;
        EXPECT_LT(e.address, image_->base + image_->size) << e.name;
    }
    EXPECT_EQ(process_->Unserved(), std::vector<std::string>{"KERNEL32.dll!GetTickCount"});

    hostsim::Frame(16);
    hostsim::Frame(16);
    EXPECT_EQ(Call("GuestFrames"), 2u);
    hostsim::SetKey('Q', true);
    EXPECT_EQ(Call("GuestKeyDown", {'Q'}), 1u);
    EXPECT_EQ(Call("GuestKeyDown", {'W'}), 0u);
}

// The floating-point modes as in the game: a thread starts as Windows starts
// one, and the hooks run in the game thread's modes, 24-bit x87 precision and
// SSE as the thread started, unless chosen otherwise; whatever a callback or
// an earlier call left, each hook starts from them.
TEST_F(GuestDll, ThreadStartsAsWindowsAndHooksRunInTheGameThreadsMode) {
    EXPECT_EQ(Call("GuestAttachControlWord"), 0x27Fu);
    EXPECT_EQ(Call("GuestAttachMxcsr"), 0x1F80u);
    hostsim::Frame(16);
    EXPECT_EQ(Call("GuestFrameControlWord"), 0x07Fu);
    EXPECT_EQ(Call("GuestFrameMxcsr"), 0x1F80u);
    process_->SetHookControlWord(0x27F);
    ASSERT_TRUE(process_->SetHookMxcsr(0x7F80));  // rounding toward zero
    hostsim::Frame(16);
    EXPECT_EQ(Call("GuestFrameControlWord"), 0x27Fu);
    EXPECT_EQ(Call("GuestFrameMxcsr"), 0x7F80u);
    ASSERT_TRUE(process_->Cpu().SetMxcsr(0x1F80));
    hostsim::Frame(16);
    EXPECT_EQ(Call("GuestFrameMxcsr"), 0x7F80u);
    // Bits ldmxcsr would fault on are refused, and the mode stays.
    EXPECT_FALSE(process_->SetHookMxcsr(0x10000));
    EXPECT_EQ(process_->HookMxcsr(), 0x7F80u);
}

// The emulated CPU rounds SSE arithmetic as MXCSR says, so that a caller's
// SSE mode reaches the guest's results as on a real processor. 1/3 in single
// precision is 1.01010...01|0101... x 2^-2: the part cut off is above half an
// ulp, so nearest and up round the magnitude up (0x3EAAAAAB) and down and
// zero cut it (0x3EAAAAAA); for -1/3, down and up swap.
TEST_F(GuestDll, SseArithmeticRoundsAsMxcsrSays) {
    const struct {
        const char* mode;
        uint32_t mxcsr;
        uint32_t third, minusThird;
    } cases[] = {
        {"nearest", 0x1F80, 0x3EAAAAAB, 0xBEAAAAAB},
        {"down", 0x3F80, 0x3EAAAAAA, 0xBEAAAAAB},
        {"up", 0x5F80, 0x3EAAAAAB, 0xBEAAAAAA},
        {"toward zero", 0x7F80, 0x3EAAAAAA, 0xBEAAAAAA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(process_->Cpu().SetMxcsr(c.mxcsr));
        EXPECT_EQ(Call("GuestSseQuotientBits", {Bits(1.0f), Bits(3.0f)}), c.third);
        EXPECT_EQ(Call("GuestSseQuotientBits", {Bits(-1.0f), Bits(3.0f)}), c.minusThird);
    }
}

// msvcrt's heap on 32-bit Windows: every block at 8 mod 16, never at a
// multiple of 16, so code must not count on more. (The emulated CPU does not
// check the alignment of SSE loads, so a misaligned one does not fault here.)
TEST_F(GuestDll, HeapBlocksLieAt8Mod16) {
    for (const uint32_t bytes : {1u, 8u, 9u, 16u, 24u, 100u, 4096u, 100000u}) {
        const uint32_t block = Call("GuestHeapPointer", {bytes});
        EXPECT_EQ(block % 16, 8u) << bytes << " bytes at " << std::hex << block;
        std::memset(At<void>(block), 0xAB, bytes);  // the whole block is the guest's
        Call("GuestFree", {block});
    }
}

// msvcrt's fopen: text mode (no "b") turns CR LF into LF and stops at
// Ctrl-Z on reading, turns LF into CR LF on writing; a directory does not open.
TEST_F(GuestDll, FopenTranslatesTextModeAndRefusesADirectory) {
    Machine& cpu = process_->Cpu();
    const TempFolder temp("guest-files");
    const fs::path& folder = temp.path;
    ASSERT_FALSE(folder.empty());
    const auto guestText = [&cpu](const std::string& text) {
        const uint32_t at = cpu.AllocStatic(static_cast<uint32_t>(text.size() + 1));
        std::memcpy(At<char>(at), text.c_str(), text.size() + 1);
        return at;
    };
    const std::string stored = std::string("a\r\nb\rc\r\r\nd\r\x1A") + "e\r\n";
    std::ofstream(folder / "in.txt", std::ios::binary) << stored;
    const uint32_t in = guestText((folder / "in.txt").string()), buffer = cpu.AllocStatic(64);
    const struct {
        const char* mode;
        std::string read;
    } reads[] = {
        {"r", "a\nb\rc\r\nd\r"},
        {"rt", "a\nb\rc\r\nd\r"},
        {"r+", "a\nb\rc\r\nd\r"},
        {"rb", stored},
    };
    for (const auto& r : reads) {
        const int32_t n = static_cast<int32_t>(Call("GuestReadFile", {in, guestText(r.mode), buffer, 64}));
        ASSERT_GE(n, 0) << r.mode;
        EXPECT_EQ(std::string(At<char>(buffer), static_cast<size_t>(n)), r.read) << r.mode;
    }

    const uint32_t out = guestText((folder / "out.txt").string()), text = guestText("x\ny\r\n");
    const struct {
        const char* mode;
        std::string written;
    } writes[] = {{"w", "x\r\ny\r\r\n"}, {"wb", "x\ny\r\n"}};
    for (const auto& w : writes) {
        ASSERT_EQ(Call("GuestWriteFile", {out, guestText(w.mode), text}), 1u) << w.mode;
        std::ifstream file(folder / "out.txt", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), w.written) << w.mode;
    }

    for (const char* mode : {"r", "rb"})
        EXPECT_EQ(static_cast<int32_t>(Call("GuestReadFile", {guestText(folder.string()), guestText(mode), buffer, 64})),
                  -EACCES)
            << mode;
}

// MoveFileExA replaces a file only when asked to, never in a read-only
// folder (access denied); DeleteFileA removes a file once.
TEST_F(GuestDll, RenamesAndDeletesFilesAsWindows) {
    Machine& cpu = process_->Cpu();
    const TempFolder temp("guest-rename");
    ASSERT_FALSE(temp.path.empty());
    const auto guestText = [&cpu](const std::string& text) {
        const uint32_t at = cpu.AllocStatic(static_cast<uint32_t>(text.size() + 1));
        std::memcpy(At<char>(at), text.c_str(), text.size() + 1);
        return at;
    };
    const auto read = [&temp](const char* name) {
        std::ifstream file(temp.path / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    std::ofstream(temp.path / "new.tmp", std::ios::binary) << "new";
    std::ofstream(temp.path / "old.pxr", std::ios::binary) << "old";
    const uint32_t from = guestText((temp.path / "new.tmp").string()), to = guestText((temp.path / "old.pxr").string());
    const uint32_t error = cpu.AllocStatic(4);
    constexpr uint32_t kReplace = 1, kWriteThrough = 8, kAccessDenied = 5;
    EXPECT_EQ(Call("GuestMoveFile", {from, to, 0, error}), 0u);
    EXPECT_EQ(read("old.pxr"), "old");
    chmod(temp.path.c_str(), 0555);
    EXPECT_EQ(Call("GuestMoveFile", {from, to, kReplace | kWriteThrough, error}), 0u);
    EXPECT_EQ(*At<uint32_t>(error), kAccessDenied);
    chmod(temp.path.c_str(), 0755);
    EXPECT_EQ(Call("GuestMoveFile", {from, to, kReplace | kWriteThrough, error}), 1u);
    EXPECT_EQ(read("old.pxr"), "new");
    EXPECT_FALSE(fs::exists(temp.path / "new.tmp"));
    EXPECT_EQ(Call("GuestDeleteFile", {to}), 1u);
    EXPECT_EQ(Call("GuestDeleteFile", {to}), 0u);
}

// FindFirstFileA as Windows serves it on a western system, and as the Linux
// build's os layer lists: names in Windows-1252 with best fit, 8.3 aliases,
// NTFS's order of the UTF-16 names. Through the guest's fopen each alias
// opens its own file, and a name that did not survive the code page opens
// what it opens on Windows: another file, or nothing.
TEST_F(GuestDll, ListsFileNamesAsWindowsAndOpensWhatItLists) {
    Machine& cpu = process_->Cpu();
    const TempFolder temp("guest-names");
    ASSERT_FALSE(temp.path.empty());
    const auto guestText = [&cpu](const std::string& text) {
        const uint32_t at = cpu.AllocStatic(static_cast<uint32_t>(text.size() + 1));
        std::memcpy(At<char>(at), text.c_str(), text.size() + 1);
        return at;
    };
    // Each file holds its own name, so that what opens says which file it is.
    for (const char* name : {"A.pxr", "Caf\xC3\xA9.pxr", "\xC5\x81\xC3\xB3" "d\xC5\xBA.pxr",
                             "\xE4\xB8\xAD\xE5\x9B\xBD.pxr", "\xE6\x97\xA5\xE6\x9C\xAC.pxr", "\xEF\xBC\xA1.pxr",
                             "take.pxrold", "notes.txt"})
        std::ofstream(temp.path / name, std::ios::binary) << name;
    const std::string pattern = temp.path.string() + "\\*.pxr";

    const uint32_t buffer = cpu.AllocStatic(1024);
    ASSERT_EQ(Call("GuestListFiles", {guestText(pattern), buffer, 1024}), 7u);
    // The names, and what tells the files apart besides: the size and the
    // creation time, as the Linux build's search gives them.
    std::string guestList, guestRest = At<char>(buffer);
    std::vector<std::string> guestIdentities;
    for (size_t at = 0; at < guestRest.size();) {
        const size_t end = guestRest.find('\n', at);
        const std::string line = guestRest.substr(at, end - at);
        const size_t second = line.find('|', line.find('|') + 1);
        guestList += line.substr(0, second) + "\n";
        guestIdentities.push_back(line.substr(second + 1));
        at = end + 1;
    }
    EXPECT_EQ(guestList,
              "A.pxr|\n"
              "Caf\xE9.pxr|CAF_~1.PXR\n"
              "take.pxrold|TAKE~1.PXR\n"  // matched through its alias
              "L\xF3" "dz.pxr|L_DZ~1.PXR\n"  // Ł (U+0141) after ASCII
              "??.pxr|__~1.PXR\n"         // 中国 (U+4E2D) before ...
              "??.pxr|__~2.PXR\n"         // ... 日本 (U+65E5)
              "A.pxr|A~1.PXR\n");         // Ａ (U+FF21) last
    std::string nativeList;
    std::vector<std::string> nativeIdentities;
    os::FindData found{};
    const os::FindHandle search = os::FindFirstFileA(pattern.c_str(), &found);
    ASSERT_NE(search, os::kInvalidFindHandle);
    do {
        nativeList += std::string(found.cFileName) + "|" + found.cAlternateFileName + "\n";
        char identity[48];
        std::snprintf(identity, sizeof identity, "%llx|%x.%x", static_cast<unsigned long long>(found.size),
                      static_cast<unsigned>(found.creationTime >> 32), static_cast<unsigned>(found.creationTime));
        nativeIdentities.push_back(identity);
    } while (os::FindNextFileA(search, &found));
    os::FindClose(search);
    EXPECT_EQ(guestList, nativeList) << "the emulator and the Linux build list alike";
    EXPECT_EQ(guestIdentities, nativeIdentities);
    EXPECT_EQ(guestIdentities[0].substr(0, 2), "5|") << "A.pxr holds its 5-byte name";

    const std::pair<std::string, std::string> opens[] = {
        {"A.pxr", "A.pxr"},
        {"Caf\xE9.pxr", "Caf\xC3\xA9.pxr"},
        {"CAF_~1.PXR", "Caf\xC3\xA9.pxr"},
        {"L_DZ~1.PXR", "\xC5\x81\xC3\xB3" "d\xC5\xBA.pxr"},
        {"__~1.PXR", "\xE4\xB8\xAD\xE5\x9B\xBD.pxr"},
        {"__~2.PXR", "\xE6\x97\xA5\xE6\x9C\xAC.pxr"},
        {"A~1.PXR", "\xEF\xBC\xA1.pxr"},
        {"L\xF3" "dz.pxr", "-" + std::to_string(ENOENT)},
        {"??.pxr", "-" + std::to_string(EINVAL)},
    };
    for (const auto& [name, content] : opens) {
        const int32_t n = static_cast<int32_t>(
            Call("GuestReadFile", {guestText(temp.path.string() + "\\" + name), guestText("rb"), buffer, 64}));
        EXPECT_EQ(n < 0 ? std::to_string(n) : std::string(At<char>(buffer), static_cast<size_t>(n)), content) << name;
    }
}

// The ANSI code page's conversions: Windows-1252, with best fit unless the
// caller asks for none (WC_NO_BEST_FIT_CHARS).
TEST_F(GuestDll, ConvertsTheAnsiCodePageAsWindows1252) {
    Machine& cpu = process_->Cpu();
    const std::u16string wide = u"\uFF21\u20AC\u00E9\u65E5";  // Ａ € é 日
    const uint32_t in = cpu.AllocStatic(static_cast<uint32_t>((wide.size() + 1) * 2)), out = cpu.AllocStatic(16);
    std::memcpy(At<char16_t>(in), wide.c_str(), (wide.size() + 1) * 2);
    EXPECT_EQ(Call("GuestToAnsi", {in, out, 16, 0}), 1u);
    EXPECT_STREQ(At<char>(out), "A\x80\xE9?");
    EXPECT_EQ(Call("GuestToAnsi", {in, out, 16, 0x400}), 1u);
    EXPECT_STREQ(At<char>(out), "?\x80\xE9?");
    const uint32_t wideOut = cpu.AllocStatic(16);
    std::strcpy(At<char>(out), "\x80\xE9\x9F");
    ASSERT_EQ(Call("GuestFromAnsi", {out, wideOut, 8}), 4u);
    EXPECT_EQ(std::u16string(At<char16_t>(wideOut)), u"\u20AC\u00E9\u0178");
}

// The emulator calling guest code in each convention: argument order, who
// pops, ECX, and results in EAX and on the x87 stack.
TEST_F(GuestDll, CallsGuestCodeInEachConvention) {
    EXPECT_EQ(static_cast<int32_t>(Call("GuestSubtractCdecl", {10, 3})), 7);
    EXPECT_EQ(static_cast<int32_t>(Call("_GuestSubtractStdcall@8", {10, 3}, Convention::Stdcall)), 7);
    const uint32_t counter = process_->Cpu().AllocStatic(4);
    *At<int32_t>(counter) = 100;
    EXPECT_EQ(Call("?Add@GuestCounter@@QAEHHH@Z", {counter, 5, 3}, Convention::Thiscall), 115u);
    EXPECT_EQ(*At<int32_t>(counter), 115);
    EXPECT_EQ(CallX87("GuestHalf", {Bits(3.0f)}), 1.5);
    // atof's double comes back from the native side on the x87 stack too.
    const char text[] = "2.25";
    const uint32_t copy = process_->Cpu().AllocStatic(sizeof text);
    std::memcpy(At<char>(copy), text, sizeof text);
    EXPECT_EQ(CallX87("GuestParse", {copy}), 2.25);
}

// The C runtime as msvcrt has it: rand's generator and range, a 32-bit long.
TEST_F(GuestDll, CrtFunctionsBehaveAsTheWindowsRuntime) {
    // msvcrt's rand() from its unseeded state.
    EXPECT_EQ(Call("GuestRand"), 41u);
    EXPECT_EQ(Call("GuestRand"), 18467u);
    EXPECT_EQ(Call("GuestRand"), 6334u);

    struct Case {
        const char* text;
        int32_t value;
        int used;
        int error;
    };
    const Case cases[] = {
        {"-1234x", -1234, 5, 0},
        {"2147483648", INT32_MAX, 10, ERANGE},
        {"-9999999999", INT32_MIN, 11, ERANGE},
        {"z", 0, 0, 0},
    };
    Machine& cpu = process_->Cpu();
    const uint32_t text = cpu.AllocStatic(32), used = cpu.AllocStatic(4), error = cpu.AllocStatic(4);
    for (const Case& c : cases) {
        std::strcpy(At<char>(text), c.text);
        EXPECT_EQ(static_cast<int32_t>(Call("GuestParseLong", {text, used, error})), c.value) << c.text;
        EXPECT_EQ(*At<int32_t>(used), c.used) << c.text;
        EXPECT_EQ(*At<int32_t>(error), c.error) << c.text;
    }
    // strtoul: a leading sign negates modulo 2^32; a magnitude past 32 bits saturates.
    struct UnsignedCase {
        const char* text;
        uint32_t value;
        int used;
        int error;
    };
    const UnsignedCase unsignedCases[] = {
        {"5-3", 5, 1, 0},
        {"  -5", 0xFFFFFFFBu, 4, 0},
        {"4294967296", 0xFFFFFFFFu, 10, ERANGE},
        {"-4294967295", 1, 11, 0},
        {"-4294967296", 0xFFFFFFFFu, 11, ERANGE},
    };
    for (const UnsignedCase& c : unsignedCases) {
        std::strcpy(At<char>(text), c.text);
        EXPECT_EQ(Call("GuestParseUnsigned", {text, used, error}), c.value) << c.text;
        EXPECT_EQ(*At<int32_t>(used), c.used) << c.text;
        EXPECT_EQ(*At<int32_t>(error), c.error) << c.text;
    }
}

// vfprintf's formatting from a guest argument list: 32-bit slots, doubles
// and 64-bit integers in two, strings by guest address.
TEST_F(GuestDll, FormatsFromTheGuestArgumentList) {
    Machine& cpu = process_->Cpu();
    const uint32_t name = cpu.AllocStatic(8);
    std::strcpy(At<char>(name), "cam");
    const uint32_t args = cpu.AllocStatic(64);
    uint32_t* slot = At<uint32_t>(args);
    slot[0] = static_cast<uint32_t>(-5);
    slot[1] = name;
    const double half = 2.5;
    std::memcpy(&slot[2], &half, 8);
    const uint64_t big = 1ull << 40;
    std::memcpy(&slot[4], &big, 8);
    slot[6] = 0xBEEF;
    slot[7] = 6;  // a * width
    slot[8] = 42;
    EXPECT_EQ(FormatGuest("%d [%s] %5.2f %I64u %X|%*d|%%", args), "-5 [cam]  2.50 1099511627776 BEEF|    42|%");
}

// Guest code calling native functions in each convention: a stdcall that pops
// its arguments and a thiscall with the object in ECX and a float result.
TEST_F(GuestDll, GuestCallsNativeFunctionsInEachConvention) {
    Machine& cpu = process_->Cpu();
    const uint32_t stdcallFn = cpu.AddStub("subtract", Convention::Stdcall, 2, [](GuestCall& c) {
        c.Return(c.Arg(0) - c.Arg(1));
    });
    EXPECT_EQ(static_cast<int32_t>(Call("GuestCallStdcall", {stdcallFn, 9, 4})), 50);

    const uint32_t object = cpu.AllocStatic(4);
    *At<float>(object) = 0.5f;
    const uint32_t thiscallFn = cpu.AddStub("scale", Convention::Thiscall, 2, [](GuestCall& c) {
        c.ReturnFloat(*At<float>(c.Ecx()) + c.FloatArg(0) * static_cast<float>(static_cast<int32_t>(c.Arg(1))));
    });
    EXPECT_EQ(CallX87("GuestCallThiscall", {thiscallFn, object, Bits(2.5f), 4}), 10.5);
    // A convention mismatch leaves the stack off, which the call notices.
    EXPECT_FALSE(cpu.Call(Export("GuestSubtractCdecl"), {1, 2}, Convention::Stdcall));
    EXPECT_NE(cpu.Failure().find("stack pointer off after return"), std::string::npos) << cpu.Failure();
}

// What the plug-in draws over the world lands on the same pixel in the game
// build as in the Linux build, to the last bit: the view (the tangent of half
// the field of view from the portable maths, not the C runtime's) and each
// point's place on the screen, for cameras turned every way, fields of view
// across the host's range and beyond it, points near and far.
TEST_F(GuestDll, ProjectionIsTheSameInBothBuilds) {
    Machine& cpu = process_->Cpu();
    const HostTable& host = *HostSimTable();
    std::vector<Vector3> points;
    for (int i = 0; i < 60; ++i) {
        const float k = static_cast<float>(i);
        points.push_back({std::fmod(k * 37.1f, 90.0f) - 45, std::fmod(k * 13.7f, 300.0f) - 20, std::fmod(k * 5.3f, 40.0f) - 8});
    }
    const uint32_t guestPoints = cpu.AllocStatic(static_cast<uint32_t>(points.size() * sizeof(Vector3)));
    std::memcpy(At<Vector3>(guestPoints), points.data(), points.size() * sizeof(Vector3));
    const uint32_t guestCamera = cpu.AllocStatic(sizeof(Matrix));
    const uint32_t out = cpu.AllocStatic(static_cast<uint32_t>((1 + 2 * points.size()) * sizeof(double)));
    const float angles[][3] = {{0, 0, 0}, {-0.4f, 0.1f, 2.5f}, {1.2f, -0.7f, -3.0f}, {-1.5f, 3.1f, 0.3f}};
    const float fovs[] = {0.5f, 1, 7.3f, 35, 70, 90, 120.5f, 150, 179, 200, NAN};
    int compared = 0;
    for (const auto& a : angles)
        for (const float fov : fovs) {
            Matrix camera{};
            host.HostMatrixSetRotation(&camera, a[0], a[1], a[2]);
            camera.SetRow(3, {3.5f, -12.25f, 10});
            std::memcpy(At<Matrix>(guestCamera), &camera, sizeof camera);
            Call("GuestProject", {guestCamera, Bits(fov), 1366, 768, guestPoints, static_cast<uint32_t>(points.size()), out});
            const projection::View view = projection::ViewFromHostCamera(camera, fov, 1366, 768);
            std::vector<double> expected = {view.focal};
            for (const Vector3& p : points) {
                const projection::ScreenPosition at = projection::ToScreen(view, projection::ToView(view, p));
                expected.push_back(at.x);
                expected.push_back(at.y);
            }
            EXPECT_EQ(std::memcmp(At<double>(out), expected.data(), expected.size() * sizeof(double)), 0)
                << "angles " << a[0] << " " << a[1] << " " << a[2] << ", field of view " << fov;
            ++compared;
        }
    EXPECT_EQ(compared, 44);
}

// The host's operations at their fixed addresses, as the game build calls them.
TEST_F(GuestDll, HostOperationsRunAtTheirFixedAddresses) {
    const HostTable& host = *HostSimTable();
    EXPECT_FLOAT_EQ(static_cast<float>(CallX87("GuestAngle", {Bits(-1.0f), Bits(1.0f)})), host.HostAngleFromXY(-1, 1));
    const uint32_t m = process_->Cpu().AllocStatic(sizeof(Matrix));
    Call("GuestRotate", {m, Bits(0.25f), Bits(-0.5f), Bits(1.0f)});
    const Matrix expected = hostsim::RotationMatrix(0.25f, -0.5f, 1.0f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(At<Matrix>(m)->At(r, c), expected.At(r, c)) << r << "," << c;
}

// Each failure stops the emulation with what a developer needs to find it.
TEST_F(GuestDll, UnimplementedImportNamesItself) {
    const std::string failure = Fails("GuestTicks");
    EXPECT_NE(failure.find("unimplemented import KERNEL32.dll!GetTickCount called"), std::string::npos) << failure;
    EXPECT_NE(failure.find("GuestTest.dll!GuestTicks"), std::string::npos) << failure;
    // Nothing runs after a failure.
    EXPECT_FALSE(process_->Cpu().Call(Export("GuestFrames"), {}, Convention::Cdecl));
}

TEST_F(GuestDll, FaultNamesEipSymbolAddressAndLastHostCall) {
    Call("GuestHeapText");  // leaves "free" as the last native call
    const std::string failure = Fails("GuestStoreTo", {16});
    EXPECT_NE(failure.find("write to unmapped memory at EIP 0x"), std::string::npos) << failure;
    EXPECT_NE(failure.find("(GuestTest.dll!GuestStoreTo+0x"), std::string::npos) << failure;
    EXPECT_NE(failure.find("address 0x00000010"), std::string::npos) << failure;
    EXPECT_NE(failure.find("last host call: msvcrt.dll!free"), std::string::npos) << failure;
}

// The image's code is not writable, as under the Windows loader.
TEST_F(GuestDll, WriteIntoItsOwnCodeIsAFault) {
    const uint32_t code = Export("GuestStoreTo");
    const std::string failure = Fails("GuestStoreTo", {code});
    EXPECT_NE(failure.find("write to protected memory at EIP 0x"), std::string::npos) << failure;
    char address[16];
    std::snprintf(address, sizeof address, "0x%08X", code);
    EXPECT_NE(failure.find(std::string("address ") + address), std::string::npos) << failure << " " << address;
}

TEST_F(GuestDll, InvalidInstructionIsAFault) {
    const std::string failure = Fails("GuestInvalidInstruction");
    EXPECT_NE(failure.find("invalid instruction at EIP 0x"), std::string::npos) << failure;
    EXPECT_NE(failure.find("GuestTest.dll!GuestInvalidInstruction"), std::string::npos) << failure;
}

TEST_F(GuestDll, X87ValueLeftBehindIsAFault) {
    const std::string failure = Fails("GuestLeaveX87");
    EXPECT_NE(failure.find("x87 stack not empty after return"), std::string::npos) << failure;
}

// --- the game build's own DLLs under the game's x87 mode ----------------------

namespace {

// The Linux build's HeightToWidth: the screen's ratio in extended precision,
// times the length, rounded to float once.
float LinuxHeightToWidth(int width, int height, float length) {
    return static_cast<float>(static_cast<long double>(height) / static_cast<long double>(width) * length);
}

}  // namespace

// A mod calls the toolkit from its own hook, in whatever modes the game's
// thread has, not through the plug-in's callbacks: the toolkit's layout sets
// its own modes and gives the Linux build's results in each, then the
// caller's modes back. Its arithmetic is SSE's, so the x87 precision changes
// nothing and the SSE rounding everything (without the toolkit's scope, most
// lengths come out otherwise rounded toward zero, up or down).
TEST(GameBuildDlls, ToolkitLayoutIsTheSameInEveryFpuMode) {
    const std::string toolkit = FindGameDll(PX_GAME_BUILD_DIR, "Brisel.fp");
    ASSERT_FALSE(toolkit.empty()) << PX_GAME_BUILD_DIR;
    const int sizes[][2] = {{1280, 720}, {1366, 768}, {1600, 900}, {1280, 1024}};
    struct Mode {
        uint16_t controlWord;
        uint32_t mxcsr;
    };
    const Mode modes[] = {{kGameThreadControlWord, 0x1F80}, {0x37F, 0x1F80}, {kGameThreadControlWord, 0x7F80},
                          {kGameThreadControlWord, 0x3F80}, {0x27F, 0x5F80}};
    for (const auto& [width, height] : sizes) {
        hostsim::HostConfig config;
        config.screenWidth = width;
        config.screenHeight = height;
        hostsim::NewHost(config);
        std::string error;
        std::unique_ptr<GuestProcess> process = GuestProcess::Create(error);
        ASSERT_TRUE(process) << error;
        ASSERT_TRUE(process->Load(toolkit, error)) << error;
        ASSERT_TRUE(process->Attach(process->Images().back(), error)) << error;
        const uint32_t heightToWidth = FindExport(process->Images().back(), "?HeightToWidth@@YAMM@Z");
        ASSERT_NE(heightToWidth, 0u);
        Machine& cpu = process->Cpu();
        for (const Mode& mode : modes) {
            int different = 0;
            for (int k = 1; k <= 300; ++k) {
                ASSERT_TRUE(cpu.SetFpuControlWord(mode.controlWord));
                ASSERT_TRUE(cpu.SetMxcsr(mode.mxcsr));
                const float length = static_cast<float>(k) * 1.37f;
                double st0 = 0;
                ASSERT_TRUE(cpu.Call(heightToWidth, {Bits(length)}, Convention::Cdecl, nullptr, &st0))
                    << cpu.Failure();
                if (Bits(static_cast<float>(st0)) != Bits(LinuxHeightToWidth(width, height, length))) ++different;
                ASSERT_EQ(cpu.FpuControlWord(), mode.controlWord);
                ASSERT_EQ(cpu.Mxcsr() & ~0x3Fu, mode.mxcsr);  // its flags aside
            }
            EXPECT_EQ(different, 0) << width << "x" << height << ", x87 " << std::hex << mode.controlWord
                                    << ", MXCSR " << mode.mxcsr;
        }
    }
}

// The toolkit's number texts are its own: "%g" as the C library writes it in
// the "C" locale, whatever x87 mode the caller has and whatever locale
// another module of the game set (here one with a decimal comma).
TEST(GameBuildDlls, FloatToStringIsTheSameInEveryX87Mode) {
    const std::string toolkit = FindGameDll(PX_GAME_BUILD_DIR, "Brisel.fp");
    ASSERT_FALSE(toolkit.empty()) << PX_GAME_BUILD_DIR;
    hostsim::NewHost();
    std::string error;
    std::unique_ptr<GuestProcess> process = GuestProcess::Create(error);
    ASSERT_TRUE(process) << error;
    ASSERT_TRUE(process->Load(toolkit, error)) << error;
    ASSERT_TRUE(process->Attach(process->Images().back(), error)) << error;
    const uint32_t floatToString = FindExport(process->Images().back(), "?FloatToString@@YAPADM@Z");
    ASSERT_NE(floatToString, 0u);
    process->SetDecimalPoint(',');
    Machine& cpu = process->Cpu();
    for (const float value : {2.871505f, 0.05f, 1234.5678f, 1e-5f, 12.5f, -0.3333333f, 3.4e38f, 7e-45f}) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%g", static_cast<double>(value));
        for (const uint16_t mode : {kGameThreadControlWord, kThreadStartControlWord, uint16_t{0x37F}}) {
            ASSERT_TRUE(cpu.SetFpuControlWord(mode));
            uint32_t text = 0;
            ASSERT_TRUE(cpu.Call(floatToString, {Bits(value)}, Convention::Cdecl, &text)) << cpu.Failure();
            EXPECT_STREQ(At<char>(text), expected) << "control word " << std::hex << mode;
        }
    }
}

// The plug-in's callbacks give the game's thread its modes back: after frames
// with the free camera on, the thread has the x87 and SSE modes it called
// them with. (MXCSR's sticky flags are left out: where the caller's SSE mode
// is the plug-in's own, the plug-in's arithmetic adds its flags to the caller's.)
TEST(GameBuildDlls, PluginCallbacksLeaveTheGameThreadsModeAsTheyFoundIt) {
    const TempFolder folder("fpu-mode-game");
    ASSERT_FALSE(folder.path.empty());
    const fs::path before = fs::current_path();
    fs::current_path(folder.path);  // the plug-in's game directory
    constexpr uint32_t kMxcsrFlags = 0x3F;
    const struct {
        uint16_t controlWord;
        uint32_t mxcsr;
    } modes[] = {
        {kGameThreadControlWord, kGameThreadMxcsr},
        {kThreadStartControlWord, 0x7F80},  // SSE rounding toward zero
        {kGameThreadControlWord, 0x9FC0},   // flush-to-zero and denormals-are-zero
    };
    for (const auto& [mode, mxcsr] : modes) {
        SCOPED_TRACE(::testing::Message() << std::hex << mode << " " << mxcsr);
        hostsim::NewHost();
        std::string error;
        ASSERT_TRUE(StartGameBuild(PX_GAME_BUILD_DIR, error, mode, mxcsr)) << error;
        hostsim::Reset();
        hostsim::SetKey(18, true);
        hostsim::SetKey('C', true);
        hostsim::Frame(16);
        hostsim::SetKey(18, false);
        hostsim::SetKey('C', false);
        hostsim::SetKey('I', true);  // fly forward: the camera's arithmetic runs
        for (int i = 0; i < 10; ++i) hostsim::Frame(16);
        hostsim::SetKey('I', false);
        EXPECT_EQ(GameBuildFailure(), "");
        EXPECT_EQ(GuestProcess::Current()->Cpu().FpuControlWord(), mode);
        EXPECT_EQ(GuestProcess::Current()->Cpu().Mxcsr() & ~kMxcsrFlags, mxcsr);
        StopGameBuild();
    }
    fs::current_path(before);
}

// A thread's MXCSR never holds bits above 0xFFFF (ldmxcsr faults on them), so
// the game's is refused before anything is loaded.
TEST(GameBuildDlls, RefusesAnMxcsrNoThreadCanHave) {
    hostsim::NewHost();
    std::string error;
    EXPECT_FALSE(StartGameBuild(PX_GAME_BUILD_DIR, error, kGameThreadControlWord, 0x11F80));
    EXPECT_EQ(error, "MXCSR 0x11F80 sets bits outside 0xFFFF, which ldmxcsr refuses");
    EXPECT_EQ(GuestProcess::Current(), nullptr);
}

// The game build reads a hand-edited settings file as the Linux build does:
// what is not a finite decimal reads as 0, and leaving the free camera writes
// the values it holds back, with a decimal point also where another module
// of the game set a locale with a decimal comma.
TEST(GameBuildDlls, SettingsThatAreNotFiniteDecimalsReadZero) {
    const TempFolder temp("settings-game");
    const fs::path& game = temp.path;
    ASSERT_FALSE(game.empty());
    fs::create_directories(game / "CLEO");
    std::ofstream(game / "CLEO" / "Pelorix.cfg", std::ios::binary)
        << "[Speed]\r\nMove=inf\r\nAcceleration=nan\r\nRotation=1e999\r\nUpDown=0x10\r\n"
           "UpDown_Acceleration=-1e39\r\nMouse_Sens= 0.05\r\nMouse_Acceleration=2.5e1\r\nMouse_Speed=0,5\r\n"
           "Zoom=70\r\n";
    const fs::path before = fs::current_path();
    fs::current_path(game);
    hostsim::NewHost();
    std::string error;
    ASSERT_TRUE(StartGameBuild(PX_GAME_BUILD_DIR, error)) << error;
    GuestProcess::Current()->SetDecimalPoint(',');
    // Alt + C on, then off: leaving saves the settings.
    for (int press = 0; press < 2; ++press) {
        hostsim::SetKey(18, true);
        hostsim::SetKey('C', true);
        hostsim::Frame(16);
        hostsim::SetKey(18, false);
        hostsim::SetKey('C', false);
        hostsim::Frame(16);
    }
    EXPECT_EQ(GameBuildFailure(), "");
    StopGameBuild();
    fs::current_path(before);
    std::ifstream in(game / "CLEO" / "Pelorix.cfg", std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(text.rfind("[Speed]\r\nMove=0\r\nAcceleration=0\r\nRotation=0\r\nUpDown=0\r\n"
                         "UpDown_Acceleration=0\r\nMouse_Sens=0.05\r\nMouse_Acceleration=25\r\nMouse_Speed=0\r\n"
                         "Zoom=70\r\n",
                         0),
              0u)
        << text;
}

// The game build's load window lists names beyond ASCII as the Linux build's
// does, to the same golden pictures (tests/panels), on a disk with 8.3
// aliases and on one without: the game build's os layer hands the
// emulator's aliases, times and sizes on, the plug-in lists by alias what
// does not open its own file (and leaves it out where there is no alias),
// and the toolkit draws Windows-1252 with px_font.
TEST(GameBuildDlls, LoadWindowListsNamesBeyondAsciiAsTheLinuxBuild) {
    const TempFolder temp("names-game");
    const fs::path& game = temp.path;
    ASSERT_FALSE(game.empty());
    const fs::path tree = PX_GAME_TREE;
    for (const char* file : {"MODELS/pelorix.txd", "DATA/FONTS/px_font.DAT", "DATA/FONTS/px_font.TXD"}) {
        fs::create_directories((game / file).parent_path());
        fs::copy_file(tree / file, game / file);
    }
    fs::create_directories(game / "CLEO" / "Pelorix");
    for (const char* name : {"demo.pxr", "flyby.pxr", "orbit.pxr", "A.pxr", "Caf\xC3\xA9.pxr", "\xE6\x97\xA5\xE6\x9C\xAC.pxr",
                             "\xEF\xBC\xA1.pxr", "sm\xC3\xB6rg\xC3\xA5sbord.pxr", "\xC3\x86r\xC3\xB8 \xE2\x80\x93 Se\xC3\xB1or.pxr"})
        fs::copy_file(tree / "CLEO" / "Pelorix" / "demo.pxr", game / "CLEO" / "Pelorix" / name);
    const fs::path before = fs::current_path();
    fs::current_path(game);
    hostsim::NewHost();
    hostsim::SetWorldMoves(false);
    std::string error;
    ASSERT_TRUE(StartGameBuild(PX_GAME_BUILD_DIR, error)) << error;
    const auto keys = [](std::initializer_list<int> held) {
        for (const int key : held) hostsim::SetKey(key, true);
        hostsim::Frame(16);
        for (const int key : held) hostsim::SetKey(key, false);
        hostsim::Frame(16);
    };
    // The Linux build's test draws over bands of colour; the window's corners show them.
    hostsim::Picture background;
    background.width = *hostsim::Table().HostScreenWidth;
    background.height = *hostsim::Table().HostScreenHeight;
    background.rgba.resize(static_cast<size_t>(background.width) * background.height * 4);
    for (int y = 0; y < background.height; ++y)
        for (int x = 0; x < background.width; ++x) {
            uint8_t* px = &background.rgba[(static_cast<size_t>(y) * background.width + x) * 4];
            px[0] = static_cast<uint8_t>(60 + (y * 120) / background.height);
            px[1] = static_cast<uint8_t>(((x / 160) % 2) ? 150 : 110);
            px[2] = static_cast<uint8_t>(200 - (y * 120) / background.height);
            px[3] = 255;
        }
    // As the Linux build's picture test goes: a reset and the free camera
    // (Alt + C) on; then for each disk a reset, which reads the list again,
    // the free camera on again, the animation windows shown (numeric *) and
    // hidden again after the picture.
    hostsim::Frame(16);
    hostsim::Reset();
    hostsim::Frame(16);
    keys({18, 'C'});
    for (const auto& [shortNames, golden] :
         {std::pair{true, "panel_load_window_names"}, std::pair{false, "panel_load_window_no_short_names"}}) {
        SCOPED_TRACE(golden);
        os::port::KeepShortNames(shortNames);
        hostsim::Reset();
        hostsim::Frame(16);
        os::port::KeepShortNames(true);
        keys({18, 'C'});
        keys({106});
        EXPECT_EQ(GameBuildFailure(), "");
        const hostsim::Picture picture = hostsim::RenderLastFrame(&background);
        hostsim::Picture window;
        window.width = 200;
        window.height = 260;
        for (int y = 380; y < 380 + window.height; ++y)
            window.rgba.insert(window.rgba.end(), picture.At(862, y), picture.At(862, y) + window.width * 4);
        EXPECT_TRUE(MatchesGolden(window, golden, GoldenTolerance{16, 0.0002}));
        keys({106});
    }
    StopGameBuild();
    fs::current_path(before);
}

namespace {

constexpr int kTlsDirectory = 9;

uint32_t ReadU32(const std::vector<char>& f, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, &f[at], 4);
    return v;
}
uint32_t DirectoryRva(const std::vector<char>& f, uint32_t pe, int index) {
    return ReadU32(f, pe + 24 + 96 + 8 * index);
}
// Where an address relative to the image lies in the file, through the section table.
size_t FileOffset(const std::vector<char>& f, uint32_t pe, uint32_t rva) {
    const uint32_t sections = static_cast<uint8_t>(f[pe + 6]) | static_cast<uint8_t>(f[pe + 7]) << 8;
    const uint32_t optionalSize = static_cast<uint8_t>(f[pe + 20]) | static_cast<uint8_t>(f[pe + 21]) << 8;
    for (uint32_t i = 0; i < sections; ++i) {
        const size_t header = pe + 24 + optionalSize + 40 * i;
        const uint32_t va = ReadU32(f, header + 12), rawSize = ReadU32(f, header + 16), raw = ReadU32(f, header + 20);
        if (rva >= va && rva < va + rawSize) return raw + (rva - va);
    }
    ADD_FAILURE() << "address " << rva << " in no section";
    return 0;
}

}  // namespace

// Damaged files are refused with a reason, never mapped half-way.
TEST(PeImageLoad, RefusesDamagedFiles) {
    std::ifstream in(PX_GUEST_DLL, std::ios::binary);
    const std::vector<char> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(good.size(), 1024u);
    uint32_t pe = 0;
    std::memcpy(&pe, &good[0x3C], 4);
    struct Case {
        const char* what;
        std::function<void(std::vector<char>&)> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"cut short", [](std::vector<char>& f) { f.resize(40); }, "not a Windows executable"},
        {"64-bit machine", [pe](std::vector<char>& f) { f[pe + 4] = 0x64, f[pe + 5] = static_cast<char>(0x86); },
         "not a 32-bit x86 image"},
        {"not a DLL", [pe](std::vector<char>& f) { f[pe + 4 + 19] &= ~0x20; }, "not a DLL"},
        {"section past the end", [pe](std::vector<char>& f) {
             const uint32_t optionalSize = static_cast<uint8_t>(f[pe + 20]) | static_cast<uint8_t>(f[pe + 21]) << 8;
             const uint32_t table = pe + 24 + optionalSize;
             const uint32_t huge = 0x7FFFFFF0;
             std::memcpy(&f[table + 20], &huge, 4);
         }, "lies outside the image"},
        {"thread-local block near 4 GiB", [pe](std::vector<char>& f) {
             // The zero fill makes template + fill wrap around to a small size.
             const uint32_t fill = 0xFFFFFF00;
             std::memcpy(&f[FileOffset(f, pe, DirectoryRva(f, pe, kTlsDirectory)) + 16], &fill, 4);
         }, "TLS block larger than"},
    };
    const std::string path = ::testing::TempDir() + "/damaged.dll";
    for (const Case& c : cases) {
        std::vector<char> bytes = good;
        c.damage(bytes);
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        PeImage image;
        std::string error;
        EXPECT_FALSE(LoadPeImage(path, image, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

// --- pins: the stack after a served stdcall, read-only sections, old protection,
// relocations ------------------------------------------------------------------

namespace {

std::vector<char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
uint32_t PeOffset(const std::vector<char>& f) { return ReadU32(f, 0x3C); }

// A section's address relative to the image, by name from the section table.
uint32_t SectionRva(const std::vector<char>& f, const std::string& name) {
    const uint32_t pe = PeOffset(f);
    const uint32_t sections = static_cast<uint8_t>(f[pe + 6]) | static_cast<uint8_t>(f[pe + 7]) << 8;
    const uint32_t optionalSize = static_cast<uint8_t>(f[pe + 20]) | static_cast<uint8_t>(f[pe + 21]) << 8;
    for (uint32_t i = 0; i < sections; ++i) {
        const size_t header = pe + 24 + optionalSize + 40 * i;
        std::string found(&f[header], strnlen(&f[header], 8));
        // Names longer than 8 characters (.eh_frame) are "/N": N bytes into
        // the string table that follows the symbol table.
        if (found[0] == '/') {
            const size_t strings = ReadU32(f, pe + 12) + size_t{ReadU32(f, pe + 16)} * 18;
            found = &f[strings + std::strtoul(found.c_str() + 1, nullptr, 10)];
        }
        if (found == name) return ReadU32(f, header + 12);
    }
    ADD_FAILURE() << "no section " << name;
    return 0;
}

// The argument bytes (the N of _Name@N) of each stdcall function an import library lists.
std::map<std::string, int> StdcallArgumentBytes(const std::string& library) {
    std::map<std::string, int> bytes;
    const std::string command = std::string(PX_MINGW_NM) + " " + library + " 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return bytes;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char kind = 0, symbol[400] = {};
        if (std::sscanf(line, "%*s %c %399s", &kind, symbol) != 2 || kind != 'T' || symbol[0] != '_') continue;
        const char* at = std::strrchr(symbol, '@');
        if (at == nullptr) continue;
        bytes[std::string(static_cast<const char*>(symbol) + 1, at)] = std::atoi(at + 1);
    }
    pclose(pipe);
    return bytes;
}

}  // namespace

// Each served stdcall function pops what the Windows one pops: the argument
// bytes the MinGW import libraries name it with (_GetPrivateProfileStringA@24).
TEST(WindowsApiTable, StdcallFunctionsPopTheirImportLibrarysArgumentBytes) {
    const std::map<std::string, int> kernel32 = StdcallArgumentBytes(PX_MINGW_LIB "/libkernel32.a");
    const std::map<std::string, int> user32 = StdcallArgumentBytes(PX_MINGW_LIB "/libuser32.a");
    // The C runtime's callers pop, but for the throw of a C++ exception.
    const std::map<std::string, int> msvcrt = StdcallArgumentBytes(PX_MINGW_LIB "/libmsvcrt.a");
    ASSERT_EQ(msvcrt.at("_CxxThrowException"), 8);
    ASSERT_EQ(kernel32.at("GetPrivateProfileStringA"), 24) << "the import library reads differently";
    ASSERT_EQ(user32.at("GetKeyState"), 4);
    hostsim::NewHost();
    std::string error;
    std::unique_ptr<Machine> machine = Machine::Create(error);
    ASSERT_TRUE(machine) << error;
    WindowsApi api(*machine);
    int checked = 0;
    for (const std::string& entry : api.Names()) {
        const std::string dll = entry.substr(0, entry.find('!')), name = entry.substr(entry.find('!') + 1);
        const ImportDef* def = api.Find(dll, name);
        ASSERT_NE(def, nullptr) << entry;
        if (dll == "msvcrt.dll" && msvcrt.count(name) == 0) {
            EXPECT_NE(def->convention, Convention::Stdcall) << entry << ": the C runtime's callers pop";
            continue;
        }
        const std::map<std::string, int>& library =
            dll == "kernel32.dll" ? kernel32 : dll == "user32.dll" ? user32 : msvcrt;
        const auto it = library.find(name);
        ASSERT_NE(it, library.end()) << entry << " is not in the import library";
        EXPECT_EQ(def->convention, Convention::Stdcall) << entry;
        EXPECT_EQ(def->stackArgs * 4, it->second) << entry;
        ++checked;
    }
    EXPECT_GE(checked, 30);
}

// A served stdcall function called from guest code built without a frame
// pointer leaves the stack pointer where the caller had it before pushing.
TEST_F(GuestDll, ServedStdcallFunctionLeavesTheStackWhereTheCallerHadIt) {
    const uint32_t strings = process_->Cpu().AllocStatic(64 + 16);
    std::strcpy(At<char>(strings), "Speed");
    std::strcpy(At<char>(strings + 8), "Move");
    std::strcpy(At<char>(strings + 16), "7");
    std::strcpy(At<char>(strings + 24), ".\\no-such-profile.ini");
    const uint32_t buffer = strings + 64;
    const uint32_t args = process_->Cpu().AllocStatic(6 * 4);
    const uint32_t values[6] = {strings, strings + 8, strings + 16, buffer, 16, strings + 24};
    std::memcpy(At<void>(args), values, sizeof values);
    EXPECT_EQ(Call("GuestStdcallDrift", {Call("GuestProfileStringFunction"), args, 6}), 0u);
    EXPECT_STREQ(At<char>(buffer), "7");  // the call itself ran
}

// The image's constant data is read-only as under the Windows loader: a store
// into .rdata (with the export table) faults; .data takes it.
TEST(GuestDllSections, WriteIntoConstantDataIsAFault) {
    const std::vector<char> file = ReadBytes(PX_GUEST_DLL);
    ASSERT_GT(file.size(), 1024u);
    for (const char* section : {".rdata", ".data"}) {
        const bool writable = std::string(section) == ".data";
        hostsim::NewHost();
        std::string error;
        std::unique_ptr<GuestProcess> process = GuestProcess::Create(error);
        ASSERT_TRUE(process && process->Load(PX_GUEST_DLL, error)) << error;
        const PeImage& image = process->Images().back();
        ASSERT_TRUE(process->Attach(image, error)) << error;
        const uint32_t address = image.base + SectionRva(file, section);
        const bool stored = process->Cpu().Call(FindExport(image, "GuestStoreTo"), {address}, Convention::Cdecl);
        EXPECT_EQ(stored, writable) << section << ": " << process->Cpu().Failure();
        if (!writable) {
            EXPECT_NE(process->Cpu().Failure().find("write to protected memory"), std::string::npos)
                << section << ": " << process->Cpu().Failure();
        }
    }
}

// VirtualProtect reports what the pages had before, so that a caller's
// restore puts that back: code is execute-read (0x20), constant data
// read-only (0x02); after a change, the change is what it reports.
TEST_F(GuestDll, VirtualProtectReportsTheOldProtection) {
    const std::vector<char> file = ReadBytes(PX_GUEST_DLL);
    const uint32_t code = Export("GuestSubtractCdecl"), rdata = image_->base + SectionRva(file, ".rdata");
    EXPECT_EQ(Call("GuestProtect", {code, 4, 0x40}), 0x20u);
    EXPECT_EQ(Call("GuestProtect", {code, 4, 0x20}), 0x40u);
    EXPECT_EQ(Call("GuestProtect", {rdata, 4, 0x04}), 0x02u);
    Call("GuestStoreTo", {rdata});  // writable now
    EXPECT_EQ(Call("GuestProtect", {rdata, 4, 0x02}), 0x04u);
    const std::string failure = Fails("GuestStoreTo", {rdata});
    EXPECT_NE(failure.find("write to protected memory"), std::string::npos) << failure;
}

// Every word a relocation names moves by the distance between where the
// image lies and where it was linked, including each block's last entry
// (half the blocks end in a padding entry, the others in a real one).
TEST(PeImageLoad, RelocatesEveryEntryOfEveryBlock) {
    const std::vector<char> f = ReadBytes(PX_GUEST_DLL);
    ASSERT_GT(f.size(), 1024u);
    const uint32_t pe = PeOffset(f);
    const uint32_t preferred = ReadU32(f, pe + 24 + 28);
    const uint32_t relocRva = DirectoryRva(f, pe, 5), relocSize = ReadU32(f, pe + 24 + 96 + 8 * 5 + 4);
    PeImage image;
    std::string error;
    ASSERT_TRUE(LoadPeImage(PX_GUEST_DLL, image, error)) << error;
    const uint32_t delta = image.base - preferred;
    ASSERT_NE(delta, 0u);
    int entries = 0, blocksEndingInOne = 0;
    const size_t begin = FileOffset(f, pe, relocRva);
    for (size_t at = begin; at + 8 <= begin + relocSize;) {
        const uint32_t page = ReadU32(f, at), size = ReadU32(f, at + 4);
        ASSERT_GE(size, 8u);
        for (size_t e = at + 8; e < at + size; e += 2) {
            const uint16_t entry = static_cast<uint16_t>(static_cast<uint8_t>(f[e]) | static_cast<uint8_t>(f[e + 1]) << 8);
            if (entry >> 12 == 0) continue;
            ASSERT_EQ(entry >> 12, 3) << "a 32-bit address";
            const uint32_t target = page + (entry & 0xFFF);
            const uint32_t linked = ReadU32(f, FileOffset(f, pe, target));
            uint32_t placed = 0;
            std::memcpy(&placed, At<void>(image.base + target), 4);
            EXPECT_EQ(placed, linked + delta) << "entry at 0x" << std::hex << target;
            ++entries;
            if (e + 2 == at + size) ++blocksEndingInOne;
        }
        at += size;
    }
    EXPECT_GT(entries, 100);
    EXPECT_GT(blocksEndingInOne, 0) << "no block whose last entry matters";
    UnloadPeImage(image);
}

// --- px-gamehost: its check, and damaged or misnamed copies of the real DLLs ----

namespace {

struct RunResult {
    int exitCode = -1;
    std::string out, err;
};

RunResult RunGameHost(const std::string& arguments, const fs::path& scratch) {
    const fs::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
    const std::string command =
        std::string(PX_GAMEHOST) + " " + arguments + " >" + out.string() + " 2>" + err.string();
    const int status = std::system(command.c_str());
    RunResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream o(out), e(err);
    r.out.assign(std::istreambuf_iterator<char>(o), {});
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    return r;
}

void WriteBytes(const fs::path& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Replaces the one zero-terminated `from` in the file by `to` (of its length).
void ReplaceName(std::vector<char>& f, const std::string& from, const std::string& to) {
    ASSERT_EQ(from.size(), to.size());
    const std::string needle = from + '\0';
    const auto at = std::search(f.begin(), f.end(), needle.begin(), needle.end());
    ASSERT_NE(at, f.end()) << from;
    std::copy(to.begin(), to.end(), at);
}

// `code` over the start of the function `symbol` of the DLL at `path`.
void PatchFunction(std::vector<char>& f, const std::string& path, const std::string& symbol,
                   const std::vector<char>& code) {
    const std::string command = std::string(PX_MINGW_NM) + " " + path;
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512];
    uint32_t address = 0;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char name[400] = {};
        unsigned value = 0;
        if (std::sscanf(line, "%x %*c %399s", &value, name) == 2 && symbol == name) address = value;
    }
    pclose(pipe);
    ASSERT_NE(address, 0u) << symbol;
    const uint32_t pe = PeOffset(f);
    const size_t at = FileOffset(f, pe, address - ReadU32(f, pe + 24 + 28));
    std::copy(code.begin(), code.end(), f.begin() + static_cast<std::ptrdiff_t>(at));
}

// How many functions a DLL's file imports from `dll`, by the MinGW objdump's listing.
int ImportsFrom(const std::string& path, const std::string& dll) {
    std::string objdump = PX_MINGW_NM;
    objdump.replace(objdump.rfind("nm"), 2, "objdump");
    std::FILE* pipe = popen((objdump + " -p " + path).c_str(), "r");
    if (pipe == nullptr) return -1;
    char line[512];
    int count = 0;
    bool inside = false;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        const std::string text(line);
        if (text.find("DLL Name: ") != std::string::npos) {
            inside = text.find("DLL Name: " + dll + "\n") != std::string::npos;
        } else if (inside) {
            unsigned hint = 0, ordinal = 0;
            char name[400];
            if (text == "\n") inside = false;
            else if (std::sscanf(line, " %x %u %399s", &hint, &ordinal, name) == 3) ++count;
        }
    }
    pclose(pipe);
    return count;
}

}  // namespace

// The check turns the free camera on, opens the animation windows and the
// settings screen, and passes when the last frame draws; usage errors exit 2,
// a folder that is not there is one line and exit 1.
TEST(GameHostProgram, ChecksTheBuildAndAnswersUsageErrors) {
    TempFolder scratch("gamehost-run");
    ASSERT_FALSE(scratch.path.empty());
    RunResult r = RunGameHost(PX_GAME_BUILD_DIR " --frames 5", scratch.path);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("ran 35 frames"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(" 0 draw commands"), std::string::npos) << r.out;

    for (const char* arguments : {"", "--frames -1 " PX_GAME_BUILD_DIR, "--frames x " PX_GAME_BUILD_DIR,
                                  "--no-such-option " PX_GAME_BUILD_DIR}) {
        r = RunGameHost(arguments, scratch.path);
        EXPECT_EQ(r.exitCode, 2) << "[" << arguments << "] " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "[" << arguments << "] " << r.err;
    }
    r = RunGameHost((scratch.path / "no-such-folder").string(), scratch.path);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("no-such-folder does not exist"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// Copies of the real DLLs, misnamed, swapped or broken: one short line that
// says what is wrong, exit 1.
TEST(GameHostProgram, AnswersMisnamedSwappedAndFaultingDllsInOneLine) {
    const std::string toolkitPath = FindGameDll(PX_GAME_BUILD_DIR, "Brisel.fp");
    const std::string pluginPath = FindGameDll(PX_GAME_BUILD_DIR, "Pelorix.asi");
    ASSERT_FALSE(toolkitPath.empty() || pluginPath.empty()) << PX_GAME_BUILD_DIR;
    const std::vector<char> toolkit = ReadBytes(toolkitPath), plugin = ReadBytes(pluginPath);
    // Every plug-in import from the toolkit, and every toolkit import from
    // KERNEL32, is unserved once the DLL's name is misspelt.
    const int fromToolkit = ImportsFrom(pluginPath, "Brisel.fp"), fromKernel = ImportsFrom(toolkitPath, "KERNEL32.dll");
    ASSERT_GT(fromToolkit, 20);
    ASSERT_GT(fromKernel, 5);
    const int pluginImports = ImportsFrom(pluginPath, "KERNEL32.dll") + ImportsFrom(pluginPath, "msvcrt.dll") +
                              ImportsFrom(pluginPath, "USER32.dll") + ImportsFrom(pluginPath, "Hooks.asi") +
                              fromToolkit;
    struct Case {
        const char* what;
        std::function<void(std::vector<char>& t, std::vector<char>& p)> damage;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"plug-in imports from Brisem.fp", [](auto&, auto& p) { ReplaceName(p, "Brisel.fp", "Brisem.fp"); },
         {"Pelorix.asi imports from Brisem.fp, a DLL that is neither loaded nor served (first Brisem.fp!?",
          std::to_string(fromToolkit) + " of its " + std::to_string(pluginImports) + " imports cannot be served"}},
        {"toolkit imports from IERNEL32.dll", [](auto& t, auto&) { ReplaceName(t, "KERNEL32.dll", "IERNEL32.dll"); },
         {"Brisel.fp imports from IERNEL32.dll, a DLL that is neither loaded nor served (first IERNEL32.dll!",
          std::to_string(fromKernel) + " of its "}},
        {"swapped", [](auto& t, auto& p) { std::swap(t, p); }, {"Brisel.fp and Pelorix.asi look swapped"}},
        {"the plug-in twice", [](auto& t, auto& p) { t = p; }, {"Brisel.fp looks like the plug-in, not the toolkit"}},
        {"the toolkit twice", [](auto& t, auto& p) { p = t; }, {"Pelorix.asi looks like the toolkit, not the plug-in"}},
        {"the cursor's processing faults",
         [&toolkitPath](auto& t, auto&) { PatchFunction(t, toolkitPath, "?Process@GUIMouse@@QAEXXZ", {0x0F, 0x0B}); },
         {"px-gamehost: frame ", "invalid instruction", "Brisel.fp!?Process@GUIMouse@@QAEXXZ+0x0"}},
        {"the panels return at once (ret)",
         [&pluginPath](auto&, auto& p) { PatchFunction(p, pluginPath, "?ProcessPanels@@YAXXZ", {static_cast<char>(0xC3)}); },
         {"ran 90 frames, but the last drew nothing"}},
    };
    for (const Case& c : cases) {
        TempFolder folder("gamehost-dlls");
        ASSERT_FALSE(folder.path.empty());
        std::vector<char> t = toolkit, p = plugin;
        c.damage(t, p);
        WriteBytes(folder.path / "Brisel.fp", t);
        WriteBytes(folder.path / "Pelorix.asi", p);
        const RunResult r = RunGameHost(folder.path.string(), folder.path);
        EXPECT_EQ(r.exitCode, 1) << c.what << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
        EXPECT_LT(r.err.size(), 400u) << c.what << ": " << r.err;
        for (const std::string& text : c.said) EXPECT_NE(r.err.find(text), std::string::npos) << c.what << ": " << r.err;
    }
}

// C++ exceptions inside a DLL of the Microsoft ABI, dispatched as msvcrt
// does: the frames left destroy their objects, the first catch whose type the
// object has (by a base class, by value through the copy constructor, or
// catch (...)) runs, and execution goes on after it; a throw from inside a
// catch block is caught further out; one nobody catches stops the emulation.
TEST_F(GuestDll, ThrowsAndCatchesCppExceptionsInside) {
    EXPECT_EQ(Call("GuestCatch", {static_cast<uint32_t>(-1)}), 100u);  // no throw
    // Thrown three frames down: their three objects and the try's one
    // destroyed, caught as logic_error, "deep" is 4 characters.
    EXPECT_EQ(Call("GuestCatch", {2}), 1044u);
    EXPECT_EQ(Call("GuestCatch", {0}), 1024u);
    EXPECT_EQ(Call("GuestCatchSecondHandler"), 2u);  // an out_of_range is no runtime_error
    EXPECT_EQ(Call("GuestCatchByValue", {37}), 37u);
    EXPECT_EQ(Call("GuestCatchAnything"), 1u);
    EXPECT_EQ(Call("GuestCatchRethrown"), 12u);  // "outer: inner"
    EXPECT_EQ(Call("GuestCatch", {1}), 1034u);   // and again, after all that
    const std::string failure = Fails("GuestThrowUncaught");
    EXPECT_NE(failure.find("nothing catches"), std::string::npos) << failure;
    EXPECT_NE(failure.find(".?AVruntime_error@std@@"), std::string::npos) << failure;
}

// The C++ library's compiled parts that the runtime support provides, and
// _chkstk for a frame larger than a page.
TEST_F(GuestDll, RuntimeSupportServesMapsAndLargeFrames) {
    // 1 + 9 + 16 + 25 (4 erased), the last key 5, both ends of a 12 KB frame.
    EXPECT_EQ(Call("GuestMapAndBigFrame", {5}), 51053u);
}

// --- mods built in the Microsoft ABI beside the plug-in -----------------------

namespace {

// TestMod.asi's report (tests/gamehost/mod/test_mod.cpp).
struct ModReport {
    int32_t frames, buttons, sliders, swatches, wrongCasts, deleted, processed, rendered, renderedAfterProcess;
};

// Runs the game build with `mod` beside it from the generated game directory,
// `frames` frames at the game thread's modes, and gives the last picture.
hostsim::Picture RunWithMod(const std::string& mod, int frames, std::string& failure) {
    const fs::path before = fs::current_path();
    fs::current_path(PX_GAME_TREE);
    hostsim::NewHost();
    hostsim::SetWorldMoves(false);
    std::string error;
    hostsim::Picture picture;
    if (!StartGameBuild(PX_GAME_BUILD_DIR, error, kGameThreadControlWord, kGameThreadMxcsr, {mod})) {
        failure = error;
    } else {
        for (int i = 0; i < frames && GameBuildFailure().empty(); ++i) hostsim::Frame(16);
        failure = GameBuildFailure();
        picture = hostsim::RenderLastFrame();
    }
    fs::current_path(before);
    return picture;
}

}  // namespace

// Another author's mod, compiled against brisel.h in the Microsoft ABI, runs
// from its own hook after the plug-in's: its element subclass is processed
// and drawn by Brisel's window through the vtable, dynamic_cast tells Brisel's
// widgets and its own class apart across the DLLs, a widget it creates and
// deletes frees its text in Brisel, and its window draws as the golden.
TEST(GameBuildMods, TestModSubclassesElementsAndDrawsItsWindow) {
    std::string failure;
    const hostsim::Picture picture = RunWithMod(PX_TEST_MOD, 3, failure);
    ASSERT_EQ(failure, "");
    const GuestProcess* process = GuestProcess::Current();
    ASSERT_NE(process, nullptr);
    const uint32_t reportAddress = FindExport(process->Images().back(), "TestModReport");
    ASSERT_NE(reportAddress, 0u);
    ModReport report;
    std::memcpy(&report, reinterpret_cast<const void*>(static_cast<uintptr_t>(reportAddress)), sizeof report);
    EXPECT_EQ(report.frames, 3);
    EXPECT_EQ(report.buttons, 1);
    EXPECT_EQ(report.sliders, 1);
    EXPECT_EQ(report.swatches, 1);
    EXPECT_EQ(report.wrongCasts, 0);
    EXPECT_EQ(report.deleted, 1);
    // The window called the mod's Process, then its Render, in each frame.
    EXPECT_EQ(report.processed, 3);
    EXPECT_EQ(report.rendered, 3);
    EXPECT_EQ(report.renderedAfterProcess, 3);
    // new and delete of any element reach Brisel's heap, whatever the mod's runtime.
    const std::vector<PeImport>& imports = process->Images().back().imports;
    for (const char* name : {"??2GUIElement@@SAPAXI@Z", "??3GUIElement@@SAXPAX@Z"})
        EXPECT_TRUE(std::any_of(imports.begin(), imports.end(),
                                [name](const PeImport& i) { return i.dll == "Brisel.fp" && i.name == name; }))
            << name;
    EXPECT_TRUE(MatchesGolden(picture, "mod_test_window"));
    StopGameBuild();
}

// The SDK's example mod, built with this toolchain, shows its window.
TEST(GameBuildMods, SdkExampleShowsItsWindow) {
    std::string failure;
    const hostsim::Picture picture = RunWithMod(PX_HELLO_WINDOW, 2, failure);
    ASSERT_EQ(failure, "");
    EXPECT_TRUE(MatchesGolden(picture, "mod_hello_window"));
    StopGameBuild();
}
