#include "demo_script.h"

namespace sandbox {

// At 60 frames a second: frame 60 is the end of the first second.
const char* const kDemoScript = R"(# The demonstration: the host camera follows the strolling player, Alt + C
# takes it over, the free camera backs off and climbs, looks down, flies,
# saves its place, zooms, flies on and comes back, and Alt + C gives it back. (Following a character and
# playing the demo animation are started from the plug-in's windows.)
60        print the host camera follows the player
60        screenshot 01-host-camera.png
61        key hold Alt C
61        print Alt + C: free camera
62        key hold Num5
62        print Num 5: field of view back to 70
63-182    key hold K Num+            # back off and climb
182       print back off and climb for 2 s
182       screenshot 02-backed-off.png
183       mouse 0 -300
212       print mouse look: down
213-332   key hold I L               # Forward + Right
332       print Forward + Right for 2 s
482       print let go: coast to a stop
482       screenshot 03-stopped.png
483       key hold Num0
483       print save the place (Num 0)
484-603   key hold Num7              # zoom in
603       print zoom in for 2 s
603       screenshot 04-zoomed.png
604-723   key hold I
723       print fly on for 2 s
873       print let go: coast to a stop
874       key hold Num.
874       print restore the place (Num .)
904       print back where it was saved
904       screenshot 05-restored.png
905       key hold Alt C
935       print Alt + C: the host camera again
935       screenshot 06-host-camera-again.png
)";

}  // namespace sandbox
