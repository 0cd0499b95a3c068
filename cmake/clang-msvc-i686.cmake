# Toolchain for the game build: 32-bit Windows DLLs in the Microsoft C++ ABI,
# the one mods are compiled in (names, vtables, RTTI, exceptions), made with
# clang and lld-link. The C runtime and Windows come from the MinGW-w64
# headers and import libraries (msvcrt.dll, kernel32.dll), the C++ library's
# templates from MinGW's libstdc++ headers; what they leave to a compiled
# library is in common/msvc_runtime.cpp.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET i686-pc-windows-msvc)
set(CMAKE_CXX_COMPILER_TARGET i686-pc-windows-msvc)
set(CMAKE_LINKER lld-link)
set(CMAKE_AR llvm-ar)
set(CMAKE_RANLIB llvm-ranlib)
set(CMAKE_RC_COMPILER llvm-rc)
set(CMAKE_DLLTOOL llvm-dlltool)
set(CMAKE_MT llvm-mt)
set(PX_MSVC_ABI ON)
# The compiler checks build a static library: an executable would need a C
# runtime start-up of its own, and we only make DLLs.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(px_mingw_root /usr/i686-w64-mingw32)
# The newest MinGW GCC's libstdc++ headers (its win32-thread variant: no
# winpthreads behind std::mutex, which we do not use either).
file(GLOB px_mingw_gcc_dirs LIST_DIRECTORIES true /usr/lib/gcc/i686-w64-mingw32/*-win32)
list(SORT px_mingw_gcc_dirs COMPARE NATURAL ORDER DESCENDING)
list(GET px_mingw_gcc_dirs 0 px_mingw_gcc)
set(PX_MINGW_GCC_DIR ${px_mingw_gcc} CACHE INTERNAL "")
set(PX_MINGW_ROOT ${px_mingw_root} CACHE INTERNAL "")
execute_process(COMMAND clang -print-resource-dir OUTPUT_VARIABLE px_clang_resource OUTPUT_STRIP_TRAILING_WHITESPACE)

# No Visual C++ headers: clang's own, then libstdc++'s, then MinGW's C and
# Windows headers. They test __GNUC__ (which clang answers as GCC 12 does)
# and _X86_ (which only MinGW's GCC defines); their inline maths (expf as
# exp...) stays out, or every object would ask for it.
set(px_includes "-nostdinc -isystem ${px_clang_resource}/include -isystem ${px_mingw_gcc}/include/c++ -isystem ${px_mingw_gcc}/include/c++/i686-w64-mingw32 -isystem ${px_mingw_root}/include")
set(CMAKE_C_FLAGS_INIT "-fgnuc-version=12.2 -D_X86_=1 -D__CRT__NO_INLINE ${px_includes}")
set(CMAKE_CXX_FLAGS_INIT "-fgnuc-version=12.2 -D_X86_=1 -D__CRT__NO_INLINE ${px_includes}")
# lld-link with the MinGW import libraries of the two DLLs every game process
# has; nothing of a Visual C++ install (no default libraries, no manifest).
# No SafeSEH table: the GNU objects of libstdc++.a and libgcc.a and the
# MinGW import libraries do not declare their handlers (they have none).
# The include flags above reach the link line too, where they mean nothing.
set(px_link_flags
    "-fuse-ld=lld -nostdlib -Wl,/nodefaultlib -Wl,/manifest:no -Wl,/safeseh:no -Wno-unused-command-line-argument")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${px_link_flags}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${px_link_flags}")
set(CMAKE_C_STANDARD_LIBRARIES
    "${px_mingw_root}/lib/libmsvcrt.a ${px_mingw_root}/lib/libkernel32.a ${px_mingw_root}/lib/libuser32.a")
set(CMAKE_CXX_STANDARD_LIBRARIES "${CMAKE_C_STANDARD_LIBRARIES}")

set(CMAKE_FIND_ROOT_PATH ${px_mingw_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
