// The built-in demonstration: what `scripts/run` plays when there is no display.
#pragma once

namespace sandbox {

extern const char* const kDemoScript;

}  // namespace sandbox
