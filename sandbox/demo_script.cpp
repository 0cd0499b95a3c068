#include "demo_script.h"

namespace sandbox {

// At 60 frames a second: frame 60 is the end of the first second.
const char* const kDemoScript = R"(# The demonstration: the host camera follows the strolling player, Alt + C
# takes it over, the free camera backs off and climbs, looks down, flies,
# saves its place, zooms, flies on and comes back. Then the settings screen:
# "Defaults", the "Rotation Speed" slider dragged to 240, "Mouse X+" bound to H
# through the prompt; then the animation windows open demo.pxr and play its
# first track; "Attach to Ped" makes the camera follow the player; and Alt + C
# gives the camera back. The settings file keeps 240
# and H. Then a camera path: the free camera again, "Attach to Ped" off, four
# nodes dropped with Num 3 along a flight, the path window (Num 1) with the
# path drawn in the world, ease in and out of 1 s typed into their sliders,
# "Play", "Save" as path1.pxr, and path1.pxr opened and played from the
# animation windows. The cursor moves 1.25 layout units per unit of mouse movement, from
# the middle of the screen (512, 512); screen positions below are layout units.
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
905       key hold Num/
905       print Num /: the settings screen
910       mouse -369.6 -390.4        # to "Defaults" at (50, 1000)
912       button hold left
913       print Defaults
920       mouse 494.125 380          # to the "Rotation Speed" knob at 90 (667.66, 525)
925-960   button hold left
930-954   mouse 1.725 0              # dragged 53.9 to the right: 240
945       screenshot 06-settings-dragging.png
960       print Rotation Speed dragged to 240
965       mouse -177.25 0            # to "Mouse X+" at (500, 525)
968       button hold left
975       screenshot 07-key-binding-prompt.png
975       print the key-binding prompt for Mouse X+
980       key hold H
985       print Mouse X+ bound to H
985       screenshot 08-settings-bound.png
990       key hold Num/
990       print Num /: settings hidden and saved
995       key hold Num*
995       print Num *: the animation windows
1000      mouse 216.25 -76           # to the list's first row at (770.31, 620)
1003      button hold left
1010      screenshot 09-load-window.png
1012      mouse 0 -176               # to "Open" at (770.31, 840)
1015      button hold left
1016      print Open demo.pxr
1020      mouse 0 176                # to the first track
1023      button hold left
1028      screenshot 10-tracks.png
1030      mouse -20.25 -176          # to "Load" at (745, 840)
1033      button hold left
1034      print Load its first track
1040      mouse 0 160                # to "Play" at (745, 640)
1043      button hold left
1044      print Play
1046      mouse 100 0                # off the window
1160      screenshot 11-playing.png
1280      print playing for 4 s
1280      screenshot 12-playing-later.png
1285      key hold Num*
1285      print Num *: the windows hidden, the track plays on
1286      key hold Num/
1288      mouse -216 -88             # to "Attach to Ped" at (600, 750)
1290      button hold left
1292      print Attach to Ped: the camera follows the player
1294      key hold Num/
1294      print Num /: settings hidden and saved
1340      screenshot 13-following.png
1345      key hold Alt C
1375      print Alt + C: the host camera again
1375      screenshot 14-host-camera-again.png
1380      key hold Alt C
1380      print Alt + C: free camera again
1382      key hold Num/
1383      mouse -2000 2000           # the cursor to (0, 0), where it stops
1384      mouse 480 -600             # to "Attach to Ped" at (600, 750)
1386      button hold left
1388      key hold Num/
1390      print Attach to Ped off
1395      key hold Num3
1395      print Num 3: node 1
1396-1455 key hold I Num+            # forward and up
1456      mouse 160 0                # turn right
1470      key hold Num3
1470      print node 2
1471-1530 key hold I L
1531      mouse 160 -40              # right and a little down
1545      key hold Num3
1545      print node 3
1546-1605 key hold I Num-
1606      mouse -120 0
1620      key hold Num3
1620      print node 4
1625      key hold Num1
1625      print Num 1: the path window
1627      mouse -2000 2000           # the cursor to (0, 0)
1629      mouse 77.12 -96            # to node 1 in the list at (96.4, 120)
1631      button hold left
1633      mouse 16.16 -246.4         # to "Go to" at (116.6, 428)
1635      button hold left
1636      print Go to node 1
1637      key hold Num1
1640-1729 key hold K Num+            # back off and climb to see the path ahead
1735      key hold Num1
1735      print the path drawn in the world
1740      screenshot 15-path-window.png
1742      mouse 118.82 -39.2         # to "Ease in"'s value at (265.13, 477)
1744      button hold left
1747      key hold 1
1750      key hold Enter
1752      mouse 0 -67.2              # to "Ease out"'s value at (265.13, 561)
1754      button hold left
1757      key hold 1
1760      key hold Enter
1760      print ease in and out: 1 s each
1762      mouse -185.37 55.2         # to "Play" at (33.42, 492)
1765      button hold left
1766      print Play: the path from node 1
1885      screenshot 16-path-playing.png
2135      print the path played to its end
2137      mouse 162.86 -265.6        # to "Save" at (237, 824)
2140      button hold left
2141      print Save: path1.pxr
2145      screenshot 17-path-saved.png
2147      key hold Num1
2150      key hold Num*
2150      print Num *: the animation windows
2153      mouse 435.65 51.2          # to "Back" at (781.56, 760)
2155      button hold left
2158      mouse 11.25 -64            # to "Back" at (795.63, 840)
2160      button hold left
2163      mouse -20.25 160           # to the second file at (770.31, 640)
2165      button hold left
2168      mouse 0 -160               # to "Open" at (770.31, 840)
2170      button hold left
2171      print Open path1.pxr
2173      mouse 0 176                # to its track at (770.31, 620)
2175      button hold left
2178      mouse -20.25 -176          # to "Load" at (745, 840)
2180      button hold left
2183      mouse 0 160                # to "Play" at (745, 640)
2185      button hold left
2186      print Play path1.pxr from where the camera is
2188      mouse 100 0                # off the window
2300      screenshot 18-saved-path-playing.png
2400      key hold Num*
2410      key hold Alt C
2440      print Alt + C: the host camera again
)";

}  // namespace sandbox
