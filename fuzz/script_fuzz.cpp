// The sandbox's script parser on any text: a script whose actions all lie in
// the frames it may name, in frame order, or an error that names its line.
#include <algorithm>
#include <string_view>

#include "fuzz_support.h"
#include "script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    sandbox::Script script;
    sandbox::ScriptError error;
    if (!sandbox::ParseScript(text, script, error)) {
        const auto lines = std::count(text.begin(), text.end(), '\n') + 1;
        FUZZ_CHECK(error.line >= 1 && error.line <= lines);
        FUZZ_CHECK(!error.message.empty());
        return 0;
    }
    FUZZ_CHECK(script.lastFrame >= 0 && script.lastFrame <= sandbox::kMaxScriptFrame);
    int previous = 1;
    for (const sandbox::Action& a : script.actions) {
        FUZZ_CHECK(a.frame >= previous);
        // A hold's release comes the frame after the last one named.
        FUZZ_CHECK(a.frame <= (a.endsHold ? script.lastFrame + 1 : script.lastFrame));
        if (a.kind == sandbox::ActionKind::Screen) {
            FUZZ_CHECK(a.code >= 16 && a.code <= sandbox::kMaxScreenSide);
            FUZZ_CHECK(a.height >= 16 && a.height <= sandbox::kMaxScreenSide);
        }
        previous = a.frame;
    }
    return 0;
}
