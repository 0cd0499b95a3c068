// The profile (INI) calls on any file, through the paths the plug-in uses:
// reads answer within their buffer and agree with each other, every value
// reads as a finite number, and one write sets its own key while every other
// value reads as before.
#include <strings.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

#include "common/number_text.h"
#include "fuzz_support.h"
#include "os/port.h"
#include "os/win32.h"

namespace {

struct Query {
    const char* section;
    const char* key;
};

// Keys of the settings file and of the saved position, and a few that are
// none of them.
constexpr Query kQueries[] = {
    {"Speed", "Move"},         {"Speed", "Mouse_Sens"}, {"Options", "UseMouse"}, {"Keys", "Forward"},
    {"Keys", "Zoom+"},         {"SavedPosition", "X"},  {"speed", "MOVE"},       {"", ""},
    {"Speed", "Move Speed"},   {"[Speed]", "Move"},
};

constexpr uint32_t kBufferSizes[] = {1, 2, 20, 512};
constexpr char kDefault[] = "default  ";
constexpr int kIntDefault = -7;
constexpr char kWrittenValue[] = "3.25";

std::string ReadString(const Query& q, const char* path) {
    char buffer[512];
    os::GetPrivateProfileStringA(q.section, q.key, "", buffer, sizeof buffer, path);
    return buffer;
}

void CheckReads(const Query& q, const char* path) {
    const std::string whole = ReadString(q, path);
    for (const uint32_t size : kBufferSizes) {
        char buffer[512 + 1];
        std::memset(buffer, 'x', sizeof buffer);
        const uint32_t length = os::GetPrivateProfileStringA(q.section, q.key, kDefault, buffer, size, path);
        FUZZ_CHECK(length < size);
        FUZZ_CHECK(buffer[length] == '\0' && std::strlen(buffer) == length);
        FUZZ_CHECK(buffer[size] == 'x');  // nothing written past the buffer
        // A longer buffer gives more of the same text.
        if (!whole.empty()) FUZZ_CHECK(whole.compare(0, length, buffer) == 0);
    }
    (void)os::GetPrivateProfileIntA(q.section, q.key, kIntDefault, path);
    // What the plug-in reads into its speeds and the camera's place: never an
    // infinity or a NaN, whatever the file holds.
    char value[20];
    os::GetPrivateProfileStringA(q.section, q.key, nullptr, value, sizeof value, path);
    FUZZ_CHECK(std::isfinite(ReadDecimalFloat(value)));
    FUZZ_CHECK(std::isfinite(ReadDecimalFloat(whole.c_str())));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // In memory: the calls are what is fuzzed, not the disk.
    os::port::KeepProfileFilesInMemory(true);
    os::port::ProfileFileInMemory("CLEO/Pelorix.cfg").assign(reinterpret_cast<const char*>(data), size);
    const std::string path = "CLEO\\Pelorix.cfg";
    for (const Query& q : kQueries) CheckReads(q, path.c_str());

    std::string before[std::size(kQueries)];
    for (size_t i = 0; i < std::size(kQueries); ++i) before[i] = ReadString(kQueries[i], path.c_str());

    const Query written = kQueries[0];
    FUZZ_CHECK(os::WritePrivateProfileStringA(written.section, written.key, kWrittenValue, path.c_str()));
    FUZZ_CHECK(ReadString(written, path.c_str()) == kWrittenValue);
    for (size_t i = 0; i < std::size(kQueries); ++i) {
        const Query& q = kQueries[i];
        const bool sameKey = strcasecmp(q.section, written.section) == 0 && strcasecmp(q.key, written.key) == 0;
        if (!sameKey) FUZZ_CHECK(ReadString(q, path.c_str()) == before[i]);
    }
    return 0;
}
