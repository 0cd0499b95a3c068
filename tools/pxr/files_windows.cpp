// pxr's files on Windows: UTF-8 inside, the wide (UTF-16) calls outside, so
// that any path a user can type works, whatever the system's code page.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <iostream>

#include "files.h"

namespace pxr {

namespace {

std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr, nullptr);
    return text;
}

// The words pxr on Linux uses for the same trouble, so that both tools say
// the same; the system's own text for the rest.
std::string Reason(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
            return "No such file or directory";
        case ERROR_ACCESS_DENIED:
            return "Permission denied";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return "No space left on device";
        case ERROR_WRITE_PROTECT:
            return "Read-only file system";
        case ERROR_FILENAME_EXCED_RANGE:
            return "File name too long";
        default:
            break;
    }
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
        reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length > 0 ? std::wstring(text, length) : std::wstring();
    ::LocalFree(text);
    // One line: no trailing line end or full stop.
    while (!message.empty() && (std::iswspace(message.back()) || message.back() == L'.')) message.pop_back();
    if (message.empty()) return "Windows error " + std::to_string(error);
    return Utf8(message) + " (Windows error " + std::to_string(error) + ")";
}

[[noreturn]] void Fail(const std::string& path, const char* what, DWORD error) {
    throw Failure{path + ": " + what + ": " + Reason(error)};
}

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    bool Close() {
        const bool closed = handle_ == INVALID_HANDLE_VALUE || ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

bool WriteAll(HANDLE handle, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        constexpr size_t kMostAtOnce = 1 << 30;
        const DWORD chunk = static_cast<DWORD>(std::min(bytes.size() - done, kMostAtOnce));
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

// Names that Windows opens as a device wherever they stand (NUL, CON, COM1
// ...), and paths in the device namespace (\\.\pipe\name).
bool IsDevicePath(const std::wstring& path) {
    if (path.rfind(L"\\\\.\\", 0) == 0) return true;
    const size_t slash = path.find_last_of(L"\\/:");
    std::wstring name = path.substr(slash == std::wstring::npos ? 0 : slash + 1);
    name = name.substr(0, name.find(L'.'));
    while (!name.empty() && name.back() == L' ') name.pop_back();
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
    if (name == L"CON" || name == L"PRN" || name == L"AUX" || name == L"NUL" || name == L"CONIN$" ||
        name == L"CONOUT$") {
        return true;
    }
    return name.size() == 4 && (name.rfind(L"COM", 0) == 0 || name.rfind(L"LPT", 0) == 0) && name[3] >= L'1' &&
           name[3] <= L'9';
}

// A device or a pipe is written as it is; it cannot be replaced by a file.
void WriteInPlace(const std::string& path, const std::wstring& target, const std::string& bytes) {
    Handle handle(::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    if (!handle.valid()) Fail(path, "cannot write", ::GetLastError());
    if (!WriteAll(handle.get(), bytes)) Fail(path, "cannot write", ::GetLastError());
    if (!handle.Close()) Fail(path, "cannot write", ::GetLastError());
}

// A name beside the target that no file has yet.
std::wstring TemporaryName(const std::wstring& target, unsigned attempt) {
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    const unsigned long long mixed =
        static_cast<unsigned long long>(now.QuadPart) * 6364136223846793005ULL + ::GetCurrentProcessId() + attempt;
    wchar_t suffix[16];
    std::swprintf(suffix, 16, L".%06llx", (mixed >> 20) & 0xFFFFFF);
    return target + suffix;
}

// Written to a new file of its own beside the target (created only if no
// file or link has that name), written through to the disk, and moved over
// the target, so that a failed build leaves neither half a file nor a stray
// temporary one. A file that was there keeps its attributes (hidden, system,
// archive); its security settings become those of any new file in the folder.
void ReplaceFile(const std::string& path, const std::wstring& target, const std::string& bytes, DWORD attributes) {
    std::wstring temporary;
    HANDLE created = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = TemporaryName(target, attempt);
        created = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
        if (created == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) {
            Fail(path, "cannot write", ::GetLastError());
        }
    }
    if (created == INVALID_HANDLE_VALUE) Fail(path, "cannot write", ERROR_FILE_EXISTS);
    Handle handle(created);
    const bool written = WriteAll(handle.get(), bytes) && ::FlushFileBuffers(handle.get());
    const DWORD writeError = ::GetLastError();
    if (!handle.Close() || !written) {
        const DWORD error = written ? ::GetLastError() : writeError;
        ::DeleteFileW(temporary.c_str());
        Fail(path, "cannot write", error);
    }
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if ((attributes & kKept) != 0) ::SetFileAttributesW(temporary.c_str(), attributes & kKept);
    if (!::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = ::GetLastError();
        ::DeleteFileW(temporary.c_str());
        Fail(path, "cannot write", error);
    }
}

// The path a handle's file has once every link on the way is followed.
std::wstring FinalPath(const std::string& path, HANDLE handle) {
    std::wstring final(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) Fail(path, "cannot follow the link", ::GetLastError());
        if (length < final.size()) {
            final.resize(length);
            return final;
        }
        final.resize(length + 1);
    }
}

// The console's code page before pxr set UTF-8, given back at exit: the
// console outlives pxr.
UINT gConsoleCodePage = 0;
void RestoreConsoleCodePage() { ::SetConsoleOutputCP(gConsoleCodePage); }

bool IsConsole(DWORD which) {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(which), &mode) != 0;
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
    Handle handle(::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid()) Fail(path, "cannot open", ::GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(handle.get(), &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        throw Failure{path + ": cannot read: Is a directory"};
    }
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(handle.get(), buffer, sizeof buffer, &got, nullptr)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_BROKEN_PIPE) break;  // the writer of a pipe is done
            Fail(path, "cannot read", error);
        }
        if (got == 0) break;
        bytes.append(buffer, got);
    }
    return bytes;
}

void WriteOutput(const std::string& path, const std::string& bytes) {
    if (path == "-") {
        std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return;
    }
    const std::wstring wide = Wide(path);
    if (IsDevicePath(wide)) return WriteInPlace(path, wide, bytes);

    // Opened for nothing but questions, following links to their target.
    Handle handle(::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid()) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) Fail(path, "cannot write", error);
        const DWORD attributes = ::GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            throw Failure{path + ": is a link to nothing, not written"};
        }
        return ReplaceFile(path, wide, bytes, 0);
    }
    const DWORD type = ::GetFileType(handle.get());
    if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
        handle.Close();
        return WriteInPlace(path, wide, bytes);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle.get(), &info)) Fail(path, "cannot write", ::GetLastError());
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) throw Failure{path + ": is a directory, not written"};
    if (type != FILE_TYPE_DISK) {
        throw Failure{path + ": is neither a regular file, a character device nor a pipe, not written"};
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) throw Failure{path + ": is read-only, not replaced"};
    const std::wstring target = FinalPath(path, handle.get());
    handle.Close();
    ReplaceFile(path, target, bytes, info.dwFileAttributes);
}

void PrepareStandardStreams() {
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    if (IsConsole(STD_OUTPUT_HANDLE) || IsConsole(STD_ERROR_HANDLE)) {
        gConsoleCodePage = ::GetConsoleOutputCP();
        if (gConsoleCodePage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) std::atexit(RestoreConsoleCodePage);
    }
}

std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(Utf8(argv[i]));
    return arguments;
}

std::filesystem::path PathFromUtf8(const std::string& text) { return std::filesystem::path(Wide(text)); }

std::string Utf8FromPath(const std::filesystem::path& path) { return Utf8(path.wstring()); }

}  // namespace pxr
