// msvcrt, the game's C runtime, as the 32-bit Windows one behaves: its
// start-up and locale, heap, strings and numbers, files, and vfprintf.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "hostsim/gamehost/windows_api_internal.h"

namespace gamehost {

using namespace windows;

// Gives the guest the C runtime's static objects first, then the calls that hand them out. The
// addresses are kept in the State because handlers defined elsewhere read them at call time:
// strerror fills strerrorBuffer, and fclose tells the standard streams by their place in iob.
void WindowsApi::State::AddCrtStartup() {
    errnoAddress = machine.AllocStatic(4);
    mbCurMax = machine.AllocStatic(4);
    // One byte per character is the longest the "C" locale has.
    Put32(mbCurMax, 1);
    Data("msvcrt.dll", "__mb_cur_max", mbCurMax);
    iob = machine.AllocStatic(kFileBytes * kIobEntries);
    // A guest FILE is only an address used as a key: files maps it to the host stream. The guest
    // reaches stdout as the second element of _iob, so the keys must lie kFileBytes apart.
    for (uint32_t i = 0; i < kStdStreams; ++i) files[iob + i * kFileBytes] = i == 0 ? stdin : i == 1 ? stdout : stderr;
    Data("msvcrt.dll", "_iob", iob);

    // The "C" locale's lconv: decimal point, then empty strings and CHAR_MAX counts.
    lconv = machine.AllocStatic(64);
    // Room for the point and its terminator. Only the point is written below, so the string's end
    // rests on static memory starting out as zero.
    decimalPoint = machine.AllocStatic(2);
    const uint32_t empty = machine.AllocStatic(1);
    *P<char>(decimalPoint) = '.';
    // A 32-bit lconv starts with ten string pointers, at offsets 0 to 36; the eight one-byte
    // counts follow at 40 to 47. Of the pointers only the first, the decimal point, leads to text.
    for (uint32_t i = 0; i < 10; ++i) Put32(lconv + 4 * i, i == 0 ? decimalPoint : empty);
    std::memset(P<char>(lconv + 40), CHAR_MAX, 8);
    localeName = machine.AllocStatic(2);
    *P<char>(localeName) = 'C';
    strerrorBuffer = machine.AllocStatic(128);

    // The guest's errno is a word in guest memory, apart from the host's own errno; host failures
    // have to be carried over with SetErrno.
    Crt("_errno", 0, [this](GuestCall& c) { c.Return(errnoAddress); });
    Crt("_lock", 1, [](GuestCall&) {});
    Crt("_unlock", 1, [](GuestCall&) {});
    Crt("__setusermatherr", 1, [](GuestCall&) {});
    Crt("localeconv", 0, [this](GuestCall& c) { c.Return(lconv); });
    // Only the "C" locale exists.
    Crt("setlocale", 2, [this](GuestCall& c) {
        const char* asked = Str(c.Arg(1));
        // A null name asks for the current locale and an empty one for the default, and both are
        // "C" here. Any other name, such as "German", gets 0, which tells the guest that the
        // locale was refused. The category in argument 0 makes no difference.
        const bool known = asked == nullptr || *asked == 0 || std::strcmp(asked, "C") == 0;
        c.Return(known ? localeName : 0);
    });
    Crt("_amsg_exit", 1, [](GuestCall& c) {
        c.Fail("the C runtime gave up (_amsg_exit " + std::to_string(c.Arg(0)) + ")");
    });
    Crt("abort", 0, [](GuestCall& c) { c.Fail("the guest called abort()"); });
    Crt("_assert", 3, [](GuestCall& c) {
        // Either text may be null, and a std::string must not be built from a null pointer, hence
        // the "?" in its place.
        const char* what = Str(c.Arg(0));
        const char* file = Str(c.Arg(1));
        c.Fail(std::string("the guest's assertion failed: ") + (what ? what : "?") + " (" + (file ? file : "?") +
               ":" + std::to_string(c.Arg(2)) + ")");
    });
    Crt("rand", 0, [this](GuestCall& c) {
        randState = randState * kRandMultiplier + kRandIncrement;
        // The shift comes before the mask, so the result is bits 16 to 30 of the state, 0 to
        // 32767. The low bits of such a generator repeat quickly and are dropped.
        c.Return(randState >> 16 & 0x7FFF);
    });

    // _initterm(begin, end) calls each non-null function pointer in turn: guest
    // code, so that the constructors run on the emulated CPU.
    const uint32_t initterm = machine.AddCode({
        0x56,                    // push esi
        0x57,                    // push edi
        0x8B, 0x74, 0x24, 0x0C,  // mov esi, [esp+12]
        0x8B, 0x7C, 0x24, 0x10,  // mov edi, [esp+16]
        0x39, 0xFE,              // loop: cmp esi, edi
        0x73, 0x0D,              // jae done
        0x8B, 0x06,              // mov eax, [esi]
        0x85, 0xC0,              // test eax, eax
        0x74, 0x02,              // jz next
        0xFF, 0xD0,              // call eax
        0x83, 0xC6, 0x04,        // next: add esi, 4
        0xEB, 0xEF,              // jmp loop
        0x5F,                    // done: pop edi
        0x5E,                    // pop esi
        0xC3,                    // ret
    });
    // Exported by address rather than through Crt, so the import leads straight to the guest code.
    // In that code the two pushes move the arguments to esp+12 and esp+16, and the jumps count
    // bytes: an instruction added or removed there means new offsets and distances.
    Data("msvcrt.dll", "_initterm", initterm);
}

void WindowsApi::State::AddCrtMemory() {
    Crt("malloc", 1, [this](GuestCall& c) { c.Return(machine.HeapAlloc(c.Arg(0))); });
    Crt("calloc", 2, [this](GuestCall& c) {
        // The product is taken in 64 bits so that it cannot wrap: 0x10000 items of 0x10000 bytes
        // make 2^32, which would be 0 in 32 bits, and the guest gets null instead of a tiny block.
        const uint64_t bytes = uint64_t{c.Arg(0)} * c.Arg(1);
        const uint32_t p = bytes > UINT32_MAX ? 0 : machine.HeapAlloc(static_cast<uint32_t>(bytes));
        if (p != 0) std::memset(P<void>(p), 0, static_cast<size_t>(bytes));
        c.Return(p);
    });
    Crt("free", 1, [this](GuestCall& c) { machine.HeapFree(c.Arg(0)); });
    // Follows C's special cases in order: a null block is a plain malloc, a size of 0 frees and
    // returns null. Only then is the block's size looked up.
    Crt("realloc", 2, [this](GuestCall& c) {
        const uint32_t old = c.Arg(0), bytes = c.Arg(1);
        if (old == 0) return c.Return(machine.HeapAlloc(bytes));
        if (bytes == 0) {
            machine.HeapFree(old);
            return c.Return(0);
        }
        const uint32_t have = machine.HeapBlockSize(old);
        if (have == 0) return c.Fail("realloc of a block the heap never gave out");
        // Shrinking, or growing within the block's own size, keeps the block where it is, so the
        // guest's pointer stays valid.
        if (bytes <= have) return c.Return(old);
        const uint32_t p = machine.HeapAlloc(bytes);
        // The old block is neither freed nor changed when there is no room for the new one; the
        // guest still owns it.
        if (p == 0) return c.Return(0);
        // Here the new size is larger than `have`, so copying the whole old block always fits. The
        // old block may be freed only after the copy.
        std::memcpy(P<void>(p), P<void>(old), have);
        machine.HeapFree(old);
        c.Return(p);
    });
    Crt("memcpy", 3, [](GuestCall& c) {
        // With a length of 0 the guest's pointers are not touched at all, as they may lead
        // nowhere. The calls below keep to the same rule.
        if (c.Arg(2) != 0) std::memcpy(P<void>(c.Arg(0)), P<void>(c.Arg(1)), c.Arg(2));
        c.Return(c.Arg(0));
    });
    Crt("memmove", 3, [](GuestCall& c) {
        if (c.Arg(2) != 0) std::memmove(P<void>(c.Arg(0)), P<void>(c.Arg(1)), c.Arg(2));
        c.Return(c.Arg(0));
    });
    Crt("memset", 3, [](GuestCall& c) {
        if (c.Arg(2) != 0) std::memset(P<void>(c.Arg(0)), static_cast<int>(c.Arg(1)), c.Arg(2));
        c.Return(c.Arg(0));
    });
    Crt("memcmp", 3, [](GuestCall& c) {
        const int order = c.Arg(2) == 0 ? 0 : std::memcmp(P<void>(c.Arg(0)), P<void>(c.Arg(1)), c.Arg(2));
        // A negative order becomes a large unsigned number with the same bits, which the guest
        // reads back as a negative int.
        c.Return(static_cast<uint32_t>(order));
    });
    Crt("memchr", 3, [](GuestCall& c) {
        c.Return(c.Arg(2) == 0 ? 0 : Addr(std::memchr(P<void>(c.Arg(0)), static_cast<int>(c.Arg(1)), c.Arg(2))));
    });
}

void WindowsApi::State::AddCrtStrings() {
    Crt("strlen", 1, [](GuestCall& c) { c.Return(static_cast<uint32_t>(std::strlen(Str(c.Arg(0))))); });
    Crt("wcslen", 1, [](GuestCall& c) {
        uint32_t n = 0;
        // Windows wide characters are 16 bits, while the host's wchar_t is 32 bits on Linux, so
        // the native wcslen would step over every second one.
        for (const uint16_t* w = P<const uint16_t>(c.Arg(0)); w[n] != 0;) ++n;
        c.Return(n);
    });
    Crt("strcmp", 2, [](GuestCall& c) { c.Return(static_cast<uint32_t>(std::strcmp(Str(c.Arg(0)), Str(c.Arg(1))))); });
    Crt("strncmp", 3, [](GuestCall& c) {
        c.Return(static_cast<uint32_t>(std::strncmp(Str(c.Arg(0)), Str(c.Arg(1)), c.Arg(2))));
    });
    Crt("strcpy", 2, [](GuestCall& c) {
        std::strcpy(P<char>(c.Arg(0)), Str(c.Arg(1)));
        c.Return(c.Arg(0));
    });
    Crt("strncat", 3, [](GuestCall& c) {
        std::strncat(P<char>(c.Arg(0)), Str(c.Arg(1)), c.Arg(2));
        c.Return(c.Arg(0));
    });
    Crt("strchr", 2, [](GuestCall& c) { c.Return(Addr(std::strchr(Str(c.Arg(0)), static_cast<int>(c.Arg(1))))); });
    Crt("strerror", 1, [this](GuestCall& c) {
        // The size is the one AddCrtStartup allocated; a longer message is cut. All calls share
        // the buffer, so each overwrites the text of the one before.
        std::snprintf(P<char>(strerrorBuffer), 128, "%s", std::strerror(static_cast<int>(c.Arg(0))));
        c.Return(strerrorBuffer);
    });
    Crt("atoi", 1, [](GuestCall& c) { c.Return(static_cast<uint32_t>(std::atoi(Str(c.Arg(0))))); });
    Crt("atof", 1, [](GuestCall& c) { c.ReturnDouble(std::atof(Str(c.Arg(0)))); });
    // long is 32 bits on Windows: out-of-range values saturate there, with ERANGE.
    Crt("strtol", 3, [this](GuestCall& c) {
        char* end = nullptr;
        // strtol reports a range error only through errno, so it has to be cleared first for the
        // test below to mean anything.
        errno = 0;
        long value = std::strtol(Str(c.Arg(0)), &end, static_cast<int>(c.Arg(2)));
        // The host's long is 64 bits, so "3000000000" is read without an error there. It is
        // brought down to 2147483647 here, and ERANGE is set by hand.
        if (value > INT32_MAX || value < INT32_MIN) {
            value = value > 0 ? INT32_MAX : INT32_MIN;
            errno = ERANGE;
        }
        // A successful call leaves the guest's errno as it was, as the C standard asks.
        if (errno != 0) SetErrno(errno);
        Put32(c.Arg(1), Addr(end));
        c.Return(static_cast<uint32_t>(static_cast<int32_t>(value)));
    });
    Crt("strtoul", 3, [this](GuestCall& c) {
        char* end = nullptr;
        errno = 0;
        const char* text = Str(c.Arg(0));
        unsigned long value = std::strtoul(text, &end, static_cast<int>(c.Arg(2)));
        // Only a sign before the number negates it ("5-3" reads 5). A negated
        // number is 2^64 - magnitude here; a magnitude past 32 bits saturates.
        while (std::isspace(static_cast<unsigned char>(*text))) ++text;
        // The test for 0 keeps "-0", and a minus sign with no number after it, out of the negated
        // case, where 0 would count as too large.
        const bool negated = *text == '-' && value != 0;
        // "-1" is 2^64 - 1 here, passes, and is cut to 0xFFFFFFFF below, as a 32-bit strtoul
        // gives. "-4294967296" is exactly 0xFFFFFFFF00000000, the first magnitude that no longer
        // fits, and saturates.
        if (negated ? value <= 0xFFFFFFFF00000000ul : value > UINT32_MAX) {
            value = UINT32_MAX;
            errno = ERANGE;
        }
        if (errno != 0) SetErrno(errno);
        Put32(c.Arg(1), Addr(end));
        c.Return(static_cast<uint32_t>(value));
    });
    // Character classes of the "C" locale; anything outside EOF..255 is in none.
    auto classify = [this](const char* name, int (*test)(int)) {
        Crt(name, 1, [test](GuestCall& c) {
            const int32_t ch = static_cast<int32_t>(c.Arg(0));
            // The range is tested before the call because the native functions are undefined
            // outside EOF and 0 to 255. A guest that passes a signed char of -28 gets 0.
            c.Return(ch >= -1 && ch <= 255 ? (test(ch) ? 1 : 0) : 0);
        });
    };
    classify("islower", [](int ch) { return std::islower(ch); });
    classify("isupper", [](int ch) { return std::isupper(ch); });
    classify("isspace", [](int ch) { return std::isspace(ch); });
    classify("isxdigit", [](int ch) { return std::isxdigit(ch); });
    Crt("tolower", 1, [](GuestCall& c) {
        const int32_t ch = static_cast<int32_t>(c.Arg(0));
        // Only the ASCII capitals change, whatever locale the host runs in: 'Q' (81) becomes 'q'
        // (113), and all else comes back as it was, negative values too.
        c.Return(static_cast<uint32_t>(ch >= 'A' && ch <= 'Z' ? ch + ('a' - 'A') : ch));
    });
}

namespace {

// --- text-mode streams --------------------------------------------------------

// msvcrt opens a file in text mode unless its mode says "b": reading turns
// CR LF into LF and ends at the first Ctrl-Z (0x1A); writing turns LF into
// CR LF. A lone CR stays. Positions are the file's own, as msvcrt's are.
struct TextStream {
    // Owned by the TextStream: CloseText closes it and then deletes the TextStream itself.
    std::FILE* raw;
    // Stays set across reads, so that the stream remains at its end until a seek clears it.
    bool ctrlZSeen = false;
};

constexpr int kCtrlZ = 0x1A;

// Fills `buffer` with translated bytes and returns how many there are; 0 means the end. "a", CR,
// LF, "b" in the file takes four bytes and gives three.
ssize_t ReadText(void* cookie, char* buffer, size_t size) {
    auto& stream = *static_cast<TextStream*>(cookie);
    size_t out = 0;
    while (out < size && !stream.ctrlZSeen) {
        const int c = std::fgetc(stream.raw);
        if (c == EOF) break;
        if (c == kCtrlZ) {
            stream.ctrlZSeen = true;
            break;
        }
        if (c == '\r') {
            // Whether a CR is dropped depends on the byte after it, so one byte is read ahead.
            // Reading it from `raw` rather than from the buffer also finds a pair that falls
            // across two calls.
            const int next = std::fgetc(stream.raw);
            if (next == '\n') {
                buffer[out++] = '\n';
                continue;
            }
            // The byte after a lone CR goes back, to be judged on its own in the next round: it
            // may be another CR or a Ctrl-Z.
            if (next != EOF) std::ungetc(next, stream.raw);
        }
        buffer[out++] = static_cast<char>(c);
    }
    return std::ferror(stream.raw) ? -1 : static_cast<ssize_t>(out);
}

ssize_t WriteText(void* cookie, const char* buffer, size_t size) {
    auto& stream = *static_cast<TextStream*>(cookie);
    for (size_t i = 0; i < size; ++i) {
        if (buffer[i] == '\n' && std::fputc('\r', stream.raw) == EOF) return -1;
        if (std::fputc(buffer[i], stream.raw) == EOF) return -1;
    }
    return static_cast<ssize_t>(size);
}

int SeekText(void* cookie, off64_t* offset, int whence) {
    auto& stream = *static_cast<TextStream*>(cookie);
    if (std::fseek(stream.raw, static_cast<long>(*offset), whence) != 0) return -1;
    // After a seek the reader may stand before the Ctrl-Z again, or past it, so reading has to be
    // possible once more.
    stream.ctrlZSeen = false;
    *offset = std::ftell(stream.raw);
    return 0;
}

int CloseText(void* cookie) {
    auto* stream = static_cast<TextStream*>(cookie);
    const int result = std::fclose(stream->raw);
    delete stream;
    return result;
}

bool IsTextMode(const char* mode) { return std::strchr(mode, 'b') == nullptr; }

// A native stream that reads and writes as msvcrt's does in `mode`; null with
// errno set when it cannot be opened. msvcrt cannot open a directory.
std::FILE* OpenAsMsvcrt(const char* path, const char* mode) {
    // The empty mode needs its own test: strchr also finds the terminating zero of "rwa", so '\0'
    // would pass as a valid first letter.
    if (path == nullptr || mode == nullptr || mode[0] == '\0' || std::strchr("rwa", mode[0]) == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    std::FILE* raw = os::OpenFile(path, mode);
    if (raw == nullptr) return nullptr;
    struct stat info {};
    // On Linux a directory can be opened for reading, and only the reads fail, so it has to be
    // turned away here. errno is set after the fclose, which might change it.
    if (fstat(fileno(raw), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(raw);
        errno = EACCES;
        return nullptr;
    }
    // A binary stream needs no translation, so the host stream itself is handed out, without a
    // TextStream.
    if (!IsTextMode(mode)) return raw;
    std::setvbuf(raw, nullptr, _IOFBF, BUFSIZ);
    const cookie_io_functions_t functions = {ReadText, WriteText, SeekText, CloseText};
    // Only the first letter and a "+" are kept: "r+t" becomes "r+", and "wt" becomes "w".
    const char nativeMode[] = {mode[0], std::strchr(mode, '+') != nullptr ? '+' : '\0', '\0'};
    auto* stream = new TextStream{raw};
    std::FILE* text = fopencookie(stream, nativeMode, functions);
    // Without a text stream nothing would ever call CloseText, so the raw file and the TextStream
    // are released by hand.
    if (text == nullptr) CloseText(stream);
    return text;
}

}  // namespace

void WindowsApi::State::AddCrtFiles() {
    Crt("_access", 2, [](GuestCall& c) {
        c.Return(static_cast<uint32_t>(os::_access(Str(c.Arg(0)), static_cast<int>(c.Arg(1)))));
    });
    Crt("fopen", 2, [this](GuestCall& c) {
        errno = 0;
        std::FILE* f = OpenAsMsvcrt(Str(c.Arg(0)), Str(c.Arg(1)));
        if (f == nullptr) {
            SetErrno(errno);
            return c.Return(0);
        }
        // The guest never sees the host pointer, only the address NewFile enters for it. When it
        // gives none, the host stream is closed at once, since nothing could reach it later.
        const uint32_t guest = NewFile(f);
        if (guest == 0) std::fclose(f);
        c.Return(guest);
    });
    Crt("fclose", 1, [this](GuestCall& c) {
        const uint32_t guest = c.Arg(0);
        std::FILE* f = File(guest);
        if (f == nullptr) return c.Return(static_cast<uint32_t>(EOF));
        // The guest's standard streams are the host process's own. Closing one reports success but
        // leaves it open and in `files`, so that the host can go on printing.
        const bool standard = guest >= iob && guest < iob + kIobEntries * kFileBytes;
        const int result = standard ? 0 : std::fclose(f);
        if (!standard) {
            // The entry goes even when the host's fclose failed, as the stream is gone either way.
            // The guest address is kept for reuse.
            files.erase(guest);
            freeFiles.push_back(guest);
        }
        c.Return(static_cast<uint32_t>(result));
    });
    // The calls below on a FILE the guest never got from us fail as on a closed stream.
    auto withFile = [this](const char* name, int args, int fileArg, uint32_t failed,
                           std::function<uint32_t(GuestCall&, std::FILE*)> body) {
        // `fileArg` is the place of the FILE among the guest's arguments, 3 for fread and 0 for
        // ftell, and `failed` is what that call returns on an error. Both are captured by value,
        // since the handler runs long after withFile is gone.
        Crt(name, args, [this, fileArg, failed, body](GuestCall& c) {
            std::FILE* f = File(c.Arg(fileArg));
            c.Return(f == nullptr ? failed : body(c, f));
        });
    };
    const uint32_t eof = static_cast<uint32_t>(EOF);
    withFile("fread", 4, 3, 0, [](GuestCall& c, std::FILE* f) {
        return static_cast<uint32_t>(std::fread(P<void>(c.Arg(0)), c.Arg(1), c.Arg(2), f));
    });
    withFile("fwrite", 4, 3, 0, [](GuestCall& c, std::FILE* f) {
        return static_cast<uint32_t>(std::fwrite(P<void>(c.Arg(0)), c.Arg(1), c.Arg(2), f));
    });
    withFile("fgets", 3, 2, 0, [](GuestCall& c, std::FILE* f) {
        // The guest must get its own buffer address back, not the host pointer that the native
        // fgets returns.
        return std::fgets(P<char>(c.Arg(0)), static_cast<int>(c.Arg(1)), f) == nullptr ? 0u : c.Arg(0);
    });
    withFile("getc", 1, 0, eof, [](GuestCall&, std::FILE* f) { return static_cast<uint32_t>(std::getc(f)); });
    withFile("ungetc", 2, 1, eof, [](GuestCall& c, std::FILE* f) {
        return static_cast<uint32_t>(std::ungetc(static_cast<int>(c.Arg(0)), f));
    });
    withFile("fputc", 2, 1, eof, [](GuestCall& c, std::FILE* f) {
        return static_cast<uint32_t>(std::fputc(static_cast<int>(c.Arg(0)), f));
    });
    withFile("fputs", 2, 1, eof, [](GuestCall& c, std::FILE* f) {
        return static_cast<uint32_t>(std::fputs(Str(c.Arg(0)), f));
    });
    withFile("fseek", 3, 0, static_cast<uint32_t>(-1), [](GuestCall& c, std::FILE* f) {
        // The offset is widened as a signed number, so that 0xFFFFFFFC moves 4 bytes back and not
        // almost 4 GB forward.
        return static_cast<uint32_t>(std::fseek(f, static_cast<int32_t>(c.Arg(1)), static_cast<int>(c.Arg(2))));
    });
    withFile("ftell", 1, 0, static_cast<uint32_t>(-1), [](GuestCall&, std::FILE* f) {
        const long at = std::ftell(f);
        // The guest's long ends at 2^31 - 1; a position past that is reported as a failure rather
        // than as a wrapped number.
        return static_cast<uint32_t>(at > INT32_MAX ? -1 : at);
    });
    withFile("vfprintf", 3, 0, static_cast<uint32_t>(-1), [](GuestCall& c, std::FILE* f) {
        // The guest's va_list is an address in guest memory with 32-bit slots, which the native
        // vfprintf could not read. The text is therefore built first and written in one piece; the
        // count returned is that of the text before any LF becomes CR LF.
        const std::string text = FormatGuest(Str(c.Arg(1)), c.Arg(2));
        return std::fwrite(text.data(), 1, text.size(), f) == text.size() ? static_cast<uint32_t>(text.size())
                                                                           : static_cast<uint32_t>(-1);
    });
    // Descriptors: the guest opens none, so only the standard ones mean anything.
    Crt("_read", 3, [](GuestCall& c) {
        c.Return(static_cast<uint32_t>(c.Arg(0) == 0 ? read(0, P<void>(c.Arg(1)), c.Arg(2)) : -1));
    });
    Crt("_close", 1, [](GuestCall& c) { c.Return(static_cast<uint32_t>(-1)); });
}

// --- vfprintf -------------------------------------------------------------------

std::string FormatGuest(const char* format, uint32_t args) {
    // Walks the format once and takes the arguments from `args` strictly from left to right. A
    // wrong size for one argument would shift all those after it.
    std::string out;
    if (format == nullptr) return out;
    auto next32 = [&args] {
        uint32_t v;
        std::memcpy(&v, P<void>(args), 4);
        args += 4;
        return v;
    };
    // A 64-bit value fills two neighbouring slots with no padding before it, as 32-bit x86 aligns
    // arguments to 4 bytes only.
    auto next64 = [&args] {
        uint64_t v;
        std::memcpy(&v, P<void>(args), 8);
        args += 8;
        return v;
    };
    for (const char* p = format; *p != 0; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        // The conversion directive, rebuilt without its length for the native snprintf.
        std::string directive = "%";
        ++p;
        while (*p != 0 && std::strchr("-+ #0", *p) != nullptr) directive += *p++;
        auto number = [&] {
            if (*p == '*') {
                // The number stands in for the star, so the native call needs no extra argument.
                // It comes before the value in the list and is taken first; a width of -6 gives
                // "%-6", which pads on the right, as C asks.
                directive += std::to_string(static_cast<int32_t>(next32()));
                ++p;
            }
            while (std::isdigit(static_cast<unsigned char>(*p))) directive += *p++;
        };
        number();
        if (*p == '.') {
            directive += *p++;
            number();
        }
        bool wide = false;  // a 64-bit integer argument
        // Consumes the length letters and keeps only whether the integer has 64 bits. They can't
        // be passed on: a guest's "%ld" means 32 bits but the host's means 64. "%-5ld" thus
        // becomes "%-5d", and "%I64d" becomes "%lld".
        for (;;) {
            if (*p == 'h' || *p == 'l' || *p == 'L' || *p == 'j' || *p == 'z' || *p == 't') {
                if (*p == 'l' && p[1] == 'l') {
                    wide = true;
                    ++p;
                } else if (*p == 'j') {
                    wide = true;
                }
                ++p;
            } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
                wide = true;
                p += 3;
            } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
                p += 3;
            } else {
                break;
            }
        }
        const char conversion = *p;
        // The format ended in the middle of a directive. Going on would let the loop's ++p step
        // over the terminator.
        if (conversion == 0) break;
        char piece[512];
        piece[0] = 0;
        switch (conversion) {
            // The `continue` here and in the cases below goes on with the format loop, past the
            // line that appends `piece`.
            case '%': out += '%'; continue;
            case 'd':
            case 'i':
                if (wide) std::snprintf(piece, sizeof piece, (directive + "lld").c_str(), static_cast<long long>(next64()));
                else std::snprintf(piece, sizeof piece, (directive + "d").c_str(), static_cast<int32_t>(next32()));
                break;
            case 'u':
            case 'o':
            case 'x':
            case 'X':
                if (wide) std::snprintf(piece, sizeof piece, (directive + "ll" + conversion).c_str(),
                                        static_cast<unsigned long long>(next64()));
                else std::snprintf(piece, sizeof piece, (directive + conversion).c_str(), next32());
                break;
            case 'c': std::snprintf(piece, sizeof piece, (directive + "c").c_str(), static_cast<int>(next32())); break;
            // Eight capital hex digits without "0x", as msvcrt prints a pointer: 0x401000 gives
            // 00401000. Flags and width play no part.
            case 'p': std::snprintf(piece, sizeof piece, "%08X", next32()); break;
            case 's': {
                const char* s = Str(next32());
                const std::string text = std::string(directive + "s");
                // A string may be longer than `piece`, so a first call only measures it and a
                // second one fills a buffer of that size. The extra byte is for the terminator,
                // which is taken off again before appending.
                const int n = std::snprintf(nullptr, 0, text.c_str(), s ? s : "(null)");
                std::string long_(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
                std::snprintf(long_.data(), long_.size(), text.c_str(), s ? s : "(null)");
                long_.pop_back();
                out += long_;
                continue;
            }
            // Stores how many characters have been produced so far and prints nothing.
            case 'n': Put32(next32(), static_cast<uint32_t>(out.size())); continue;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A': {
                // Variable arguments pass a float as a double, and Microsoft's long double is a
                // double too, so each of these conversions takes 8 bytes, with or without an "L".
                const uint64_t bits = next64();
                double value;
                std::memcpy(&value, &bits, 8);
                std::snprintf(piece, sizeof piece, (directive + conversion).c_str(), value);
                break;
            }
            default: out += directive + conversion; continue;  // as msvcrt: printed as it stands
        }
        out += piece;
    }
    return out;
}

}  // namespace gamehost
