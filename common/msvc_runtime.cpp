// What a DLL of the game build needs at run time that neither msvcrt.dll nor
// a header gives it: compiled in the Microsoft C++ ABI, the code expects the
// pieces of Visual C++'s static runtime below, and the C++ library's headers
// (libstdc++'s) expect the few functions that live in its compiled library.
// Each DLL links its own copy; nothing here is exported.
#include <windows.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>

// --- DLL entry ------------------------------------------------------------------

// The compiler lists the static constructors of each object file in .CRT$XCU;
// the linker sorts the .CRT$XC* sections by name, so these two bracket them.
using InitFunction = void(__cdecl*)();
#pragma section(".CRT$XCA", read)
#pragma section(".CRT$XCZ", read)
extern "C" {
__declspec(allocate(".CRT$XCA")) InitFunction px_xc_a[] = {nullptr};
__declspec(allocate(".CRT$XCZ")) InitFunction px_xc_z[] = {nullptr};
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID);

// The linker's entry for a DLL: the static constructors run once, at load,
// before the DLL's own DllMain sees DLL_PROCESS_ATTACH.
extern "C" BOOL WINAPI _DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        for (InitFunction* f = px_xc_a; f < px_xc_z; ++f) {
            if (*f) (*f)();
        }
    }
    return DllMain(instance, reason, reserved);
}

// Static destructors register with atexit. Nothing is undone when the DLLs
// are unloaded, and msvcrt's own atexit would call into a DLL that may be
// gone by then: the registration is dropped.
extern "C" int __cdecl atexit(void(__cdecl*)()) { return 0; }

// --- floating point -----------------------------------------------------------

// The compiler references _fltused from every object that uses floating
// point; Visual C++'s runtime defines it (its value is never read).
extern "C" int _fltused = 0x9875;

// --- heap -----------------------------------------------------------------------

// The global operators new and delete: msvcrt's heap. Failing is fatal, as
// the game itself treats it.
namespace {
void* Allocate(size_t bytes) {
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) std::abort();
    return p;
}
}  // namespace

namespace std {
const nothrow_t nothrow{};
}

void* operator new(size_t bytes) { return Allocate(bytes); }
void* operator new[](size_t bytes) { return Allocate(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return std::malloc(bytes ? bytes : 1); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return std::malloc(bytes ? bytes : 1); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

// --- RTTI ---------------------------------------------------------------------

// Every type descriptor (the `typeid` of a class, read by dynamic_cast and
// catch) points at type_info's vftable, whose one slot is its scalar deleting
// destructor. Descriptors are static data: the destructor frees nothing.
namespace {
__attribute__((thiscall)) void* TypeInfoDestructor(void* self, unsigned) { return self; }
}  // namespace
extern "C" const void* const px_type_info_vftable[] __asm__("??_7type_info@@6B@") = {
    reinterpret_cast<const void*>(&TypeInfoDestructor)};

// --- 64-bit integer division ---------------------------------------------------

// 32-bit code divides 64-bit integers through these helpers: both operands on
// the stack, the result in edx:eax, the callee pops them. libgcc's
// __divdi3 and friends compute the same with the caller popping.
#define PX_DIVISION_HELPER(name, libgcc)                                                   \
    extern "C" __attribute__((naked)) void name() {                                        \
        __asm__("pushl 16(%esp)\n pushl 16(%esp)\n pushl 16(%esp)\n pushl 16(%esp)\n"      \
                "calll ___" libgcc "\n addl $16, %esp\n retl $16");                         \
    }
PX_DIVISION_HELPER(_alldiv, "divdi3")
PX_DIVISION_HELPER(_aulldiv, "udivdi3")
PX_DIVISION_HELPER(_allrem, "moddi3")
PX_DIVISION_HELPER(_aullrem, "umoddi3")
#undef PX_DIVISION_HELPER

// An exception leaving a noexcept function ends the process, as the C++
// standard wants.
extern "C" void __std_terminate() { std::abort(); }

// A function whose locals pass a page asks for its stack through _chkstk
// (EAX: the bytes), which touches each new page in order, as Windows grows a
// thread's stack only into the page below the lowest one touched, and moves
// ESP down itself.
extern "C" __attribute__((naked)) void _chkstk() {
    __asm__(
        "pushl %ecx\n"
        "leal 8(%esp), %ecx\n"  // the caller's ESP before the call
        "1: cmpl $0x1000, %eax\n"
        "jb 2f\n"
        "subl $0x1000, %ecx\n"
        "testl %eax, (%ecx)\n"
        "subl $0x1000, %eax\n"
        "jmp 1b\n"
        "2: subl %eax, %ecx\n"
        "testl %eax, (%ecx)\n"
        "movl %esp, %eax\n"
        "movl %ecx, %esp\n"     // the caller's ESP less the bytes
        "movl (%eax), %ecx\n"
        "jmpl *4(%eax)\n");     // back to the caller
}

// --- the C++ library's compiled part ------------------------------------------

// libstdc++'s headers leave these to its library, which is compiled in the
// GNU ABI. The exception classes are small enough to define here; their
// message is a private copy of the text.
namespace std {

__cow_string::__cow_string() : _M_p(nullptr) {}
__cow_string::__cow_string(const std::string& text) : __cow_string(text.c_str(), text.size()) {}
__cow_string::__cow_string(const char* text, size_t length) {
    char* copy = static_cast<char*>(Allocate(length + 1));
    std::memcpy(copy, text, length);
    copy[length] = 0;
    _M_p = copy;
}
__cow_string::__cow_string(const __cow_string& other) noexcept : __cow_string(other._M_p, std::strlen(other._M_p)) {}
__cow_string& __cow_string::operator=(const __cow_string& other) noexcept {
    if (this != &other) {
        __cow_string copy(other);
        std::swap(_M_p, copy._M_p);
    }
    return *this;
}
__cow_string::__cow_string(__cow_string&& other) noexcept : _M_p(other._M_p) { other._M_p = nullptr; }
__cow_string& __cow_string::operator=(__cow_string&& other) noexcept {
    std::swap(_M_p, other._M_p);
    return *this;
}
__cow_string::~__cow_string() { std::free(const_cast<char*>(_M_p)); }

exception::~exception() noexcept {}
const char* exception::what() const noexcept { return "std::exception"; }
bad_alloc::~bad_alloc() noexcept {}
const char* bad_alloc::what() const noexcept { return "std::bad_alloc"; }

logic_error::logic_error(const string& message) : _M_msg(message) {}
logic_error::logic_error(const char* message) : _M_msg(message, std::strlen(message)) {}
logic_error::logic_error(const logic_error&) noexcept = default;
logic_error& logic_error::operator=(const logic_error&) noexcept = default;
logic_error::logic_error(logic_error&&) noexcept = default;
logic_error& logic_error::operator=(logic_error&&) noexcept = default;
logic_error::~logic_error() noexcept {}
const char* logic_error::what() const noexcept { return _M_msg._M_p; }

runtime_error::runtime_error(const string& message) : _M_msg(message) {}
runtime_error::runtime_error(const char* message) : _M_msg(message, std::strlen(message)) {}
runtime_error::runtime_error(const runtime_error&) noexcept = default;
runtime_error& runtime_error::operator=(const runtime_error&) noexcept = default;
runtime_error::runtime_error(runtime_error&&) noexcept = default;
runtime_error& runtime_error::operator=(runtime_error&&) noexcept = default;
runtime_error::~runtime_error() noexcept {}
const char* runtime_error::what() const noexcept { return _M_msg._M_p; }

#define PX_LOGIC_ERROR(name, base)                                           \
    name::name(const string& message) : base(message) {}                     \
    name::name(const char* message) : base(message) {}                       \
    name::~name() noexcept {}
PX_LOGIC_ERROR(length_error, logic_error)
PX_LOGIC_ERROR(out_of_range, logic_error)
PX_LOGIC_ERROR(invalid_argument, logic_error)
#undef PX_LOGIC_ERROR

bad_array_new_length::~bad_array_new_length() noexcept {}
const char* bad_array_new_length::what() const noexcept { return "std::bad_array_new_length"; }
bad_function_call::~bad_function_call() noexcept {}
const char* bad_function_call::what() const noexcept { return "std::bad_function_call"; }

// What the containers call when asked the impossible.
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_length_error(const char* message) { throw length_error(message); }
void __throw_logic_error(const char* message) { throw logic_error(message); }
void __throw_out_of_range(const char* message) { throw out_of_range(message); }
// The format's arguments are left out: the message says what was asked.
void __throw_out_of_range_fmt(const char* format, ...) { throw out_of_range(format); }
void __throw_invalid_argument(const char* message) { throw invalid_argument(message); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_function_call() { throw bad_function_call(); }

// std::map and std::set: libstdc++'s red-black tree steps (its tree.o, which
// needs nothing else), under their GNU names. Pointers and a bool, on the
// stack in both ABIs.
_Rb_tree_node_base* GnuTreeIncrement(_Rb_tree_node_base*) noexcept __asm__(
    "__ZSt18_Rb_tree_incrementPSt18_Rb_tree_node_base");
_Rb_tree_node_base* GnuTreeDecrement(_Rb_tree_node_base*) noexcept __asm__(
    "__ZSt18_Rb_tree_decrementPSt18_Rb_tree_node_base");
void GnuTreeInsert(bool, _Rb_tree_node_base*, _Rb_tree_node_base*, _Rb_tree_node_base&) noexcept __asm__(
    "__ZSt29_Rb_tree_insert_and_rebalancebPSt18_Rb_tree_node_baseS0_RS_");
_Rb_tree_node_base* GnuTreeErase(_Rb_tree_node_base*, _Rb_tree_node_base&) noexcept __asm__(
    "__ZSt28_Rb_tree_rebalance_for_erasePSt18_Rb_tree_node_baseRS_");

_Rb_tree_node_base* _Rb_tree_increment(_Rb_tree_node_base* x) throw() { return GnuTreeIncrement(x); }
const _Rb_tree_node_base* _Rb_tree_increment(const _Rb_tree_node_base* x) throw() {
    return GnuTreeIncrement(const_cast<_Rb_tree_node_base*>(x));
}
_Rb_tree_node_base* _Rb_tree_decrement(_Rb_tree_node_base* x) throw() { return GnuTreeDecrement(x); }
const _Rb_tree_node_base* _Rb_tree_decrement(const _Rb_tree_node_base* x) throw() {
    return GnuTreeDecrement(const_cast<_Rb_tree_node_base*>(x));
}
void _Rb_tree_insert_and_rebalance(const bool left, _Rb_tree_node_base* x, _Rb_tree_node_base* p,
                                   _Rb_tree_node_base& header) throw() {
    GnuTreeInsert(left, x, p, header);
}
_Rb_tree_node_base* _Rb_tree_rebalance_for_erase(_Rb_tree_node_base* const z, _Rb_tree_node_base& header) throw() {
    return GnuTreeErase(z, header);
}

// Floating-point text: libstdc++'s own conversions, reached under their GNU
// names (the archive's objects are linked in). Both ABIs pass the arguments on
// the stack and return the 8-byte result in edx:eax.
to_chars_result GnuToChars(char*, char*, double, chars_format, int) noexcept __asm__("__ZSt8to_charsPcS_dSt12chars_formati");
to_chars_result GnuToChars(char*, char*, float) noexcept __asm__("__ZSt8to_charsPcS_f");
from_chars_result GnuFromChars(const char*, const char*, float&, chars_format) noexcept __asm__(
    "__ZSt10from_charsPKcS0_RfSt12chars_format");
from_chars_result GnuFromChars(const char*, const char*, double&, chars_format) noexcept __asm__(
    "__ZSt10from_charsPKcS0_RdSt12chars_format");

to_chars_result to_chars(char* first, char* last, float value) noexcept { return GnuToChars(first, last, value); }
to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) noexcept {
    return GnuToChars(first, last, value, format, precision);
}
from_chars_result from_chars(const char* first, const char* last, float& value, chars_format format) noexcept {
    return GnuFromChars(first, last, value, format);
}
from_chars_result from_chars(const char* first, const char* last, double& value, chars_format format) noexcept {
    return GnuFromChars(first, last, value, format);
}

}  // namespace std

// The GNU objects name two things they never reach here: the personality of
// their unwind tables (no GNU unwinder is registered, and no exception passes
// through them) and the printf behind the long double conversion (which
// nothing calls).
extern "C" int __gxx_personality_v0() { std::abort(); }
extern "C" int __mingw_vsprintf(char*, const char*, va_list) { std::abort(); }
