// `pxr build` on any JSON text: it refuses with a BuildError (never another
// exception, never a crash), or writes a file that the tool's own validation
// accepts and that dump then build gives back byte for byte.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "pxr_format.h"
#include "pxr_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    pxr::File file;
    std::vector<std::string> warnings;
    try {
        file = pxr::FromJsonText(text, &warnings);
    } catch (const pxr::BuildError& refusal) {
        FUZZ_CHECK(std::string_view(refusal.what()).size() > 0);
        return 0;
    }

    const std::string bytes = pxr::Write(file);
    // What follows depends on the file alone, and many texts build the same one.
    if (fuzz::SeenBefore(bytes)) return 0;
    const pxr::ParsedFile parsed = pxr::Parse(bytes);
    FUZZ_CHECK(parsed.layoutErrors.empty());
    for (const pxr::Finding& finding : pxr::CheckContent(parsed)) {
        if (!finding.IsWarning()) std::fprintf(stderr, "validate: %s\n", finding.message.c_str());
        FUZZ_CHECK(finding.IsWarning());
    }
    FUZZ_CHECK(pxr::Write(pxr::FromJsonText(pxr::ToJsonText(parsed.file))) == bytes);
    return 0;
}
