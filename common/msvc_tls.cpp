// Static thread-local storage for a DLL of the game build that has
// thread_local data: the TLS directory the Windows loader reads (Visual C++'s
// runtime has it in tlssup.obj). The compiler puts the initial values in
// .tls$ sections, which the linker sorts by name between these two; each
// thread's block is a copy, reached through _tls_index. Only DLLs that need
// it link this: a TLS directory costs every thread a block.
#include <windows.h>

// The compiler reaches the thread's block array through FS at _tls_array: an
// absolute symbol, the offset of that pointer in the thread's TEB.
__asm__(".globl __tls_array\n.set __tls_array, 0x2C");

extern "C" {

ULONG _tls_index = 0;

#pragma section(".tls", read, write)
#pragma section(".tls$ZZZ", read, write)
__declspec(allocate(".tls")) char _tls_start = 0;
__declspec(allocate(".tls$ZZZ")) char _tls_end = 0;

// No TLS callbacks: an empty, null-terminated list.
#pragma section(".CRT$XLA", read)
#pragma section(".CRT$XLZ", read)
__declspec(allocate(".CRT$XLA")) PIMAGE_TLS_CALLBACK px_xl_a = nullptr;
__declspec(allocate(".CRT$XLZ")) PIMAGE_TLS_CALLBACK px_xl_z = nullptr;

// The linker points the image's TLS directory at _tls_used.
extern const IMAGE_TLS_DIRECTORY32 _tls_used = {
    reinterpret_cast<DWORD>(&_tls_start), reinterpret_cast<DWORD>(&_tls_end), reinterpret_cast<DWORD>(&_tls_index),
    reinterpret_cast<DWORD>(&px_xl_a + 1), 0, 0};
}
