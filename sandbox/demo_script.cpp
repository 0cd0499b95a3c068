#include "demo_script.h"

namespace sandbox {

// At 60 frames a second: frame 60 is the end of the first second.
const char* const kDemoScript = R"(# The demonstration: the host camera follows the strolling player, Alt + C
# takes it over, the free camera flies, turns, climbs, zooms, saves and
# restores its place, and Alt + C gives it back. (Following a character and
# playing the demo animation are started from the plug-in's windows.)
60        print the host camera follows the player
60        screenshot 01-host-camera.png
61        key hold Alt C
61        print Alt + C: free camera
62        key hold Num5
62        print Num 5: field of view back to 70
63-362    key hold I                 # Forward, for five seconds
182       print hold Forward for 2 s
182       screenshot 02-forward.png
183       mouse 600 0
212       print mouse look: turn right
213-302   key hold L                 # and Right
302       print Forward + Right for 1.5 s
303-362   key hold Num+              # Up
362       print climb for 1 s
362       screenshot 03-climbed.png
512       print let go: coast to a stop
512       screenshot 04-stopped.png
513       key hold Num0
513       print save the place (Num 0)
514-633   key hold Num7 I            # zoom in and fly on
633       print zoom in for 2 s and fly on
633       screenshot 05-zoomed.png
783       print let go: coast to a stop
784       key hold Num.
784       print restore the place (Num .)
814       print back where it was saved
814       screenshot 06-restored.png
815       key hold Alt C
845       print Alt + C: the host camera again
845       screenshot 07-host-camera-again.png
)";

}  // namespace sandbox
