#!/usr/bin/env bash
# Draws the pictures of the README's "Making shots" section into this folder
# with a built pxr and ffmpeg:  tools/pxr/doc/shots/make_pictures.sh [build/dev]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../../../build/dev}" && pwd)"
pxr="$build/tools/pxr/pxr"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
# A panel of a plot: the speed graph, the view from above.
speed() { ff -i "$1" -vf "crop=1200:250:0:860,scale=600:-1" "$2"; }

# Ease: the default orbit, eased in and out over 1 s.
"$pxr" shot orbit --pxr -o orbit.pxr
"$pxr" plot orbit.pxr -o orbit.png
speed orbit.png "$here/ease.png"

# Even timing: keys bunched at one end, as given and re-timed.
cat > uneven.json <<'JSON'
{"tracks": [{"name": "uneven", "smooth": {"rate": 30},
  "rotation": [{"seconds": 0, "angles": [0, 0, 0]}, {"seconds": 8, "angles": [0, 0, 0]}],
  "position": [{"seconds": 0, "pos": [0, 0, 0]}, {"seconds": 0.3, "pos": [10, 2, 0]},
               {"seconds": 0.5, "pos": [15, 10, 3]}, {"seconds": 7, "pos": [12, 20, 3]},
               {"seconds": 8, "pos": [0, 25, 0]}]}]}
JSON
sed 's/"smooth"/"timing": "even", "smooth"/' uneven.json > even.json
for n in uneven even; do "$pxr" build $n.json -o $n.pxr && "$pxr" plot $n.pxr -o $n.png && speed $n.png $n-speed.png; done
ff -i uneven-speed.png -i even-speed.png -filter_complex vstack "$here/even.png"

# Look-at point: a crane's path with the view held on a point.
cat > look.json <<'JSON'
{"tracks": [{"name": "look", "lookAt": [0, 14, 0], "smooth": {"rate": 30}, "ease": {"in": 1, "out": 1},
  "position": [{"seconds": 0, "pos": [0, 0, 2]}, {"seconds": 2, "pos": [10, 4, 5]},
               {"seconds": 4, "pos": [14, 14, 9]}, {"seconds": 6, "pos": [9, 24, 12]},
               {"seconds": 8, "pos": [-2, 27, 14]}]}]}
JSON
"$pxr" build look.json -o look.pxr && "$pxr" plot look.pxr -o look.png
ff -i look.png -vf "crop=600:520:0:95,scale=400:-1" "$here/lookat.png"

# Ready-made shots: the middle of each, previewed. The preview's free camera
# stands level, so the orbit is the one framed level (its point at the
# camera's height); the default one is framed looking down at its point.
tiles=()
for kind in orbit dolly crane pan dollyzoom; do
  options=(); [ $kind = orbit ] && options=(--height 0)
  "$pxr" shot $kind "${options[@]}" --pxr -o $kind.pxr
  "$pxr" preview $kind.pxr --size 320x180 --fps 10 -q -o $kind.mp4
  ff -ss 4 -i $kind.mp4 -frames:v 1 \
     -vf "drawtext=fontfile=$font:text=$kind:x=8:y=8:fontsize=18:fontcolor=white:box=1:boxcolor=black@0.5" $kind-mid.png
  tiles+=(-i $kind-mid.png)
done
ff "${tiles[@]}" -filter_complex "[0][1][2]hstack=3[top];[3][4]hstack=2,pad=960:180:160:0:color=white[bottom];[top][bottom]vstack" "$here/shots.png"

# Preview: the dolly zoom's first and last frames: the subject keeps its size,
# the world behind it closes in.
"$pxr" preview dollyzoom.pxr --size 400x226 --fps 10 -q -o dz.mp4
ff -i dz.mp4 -vf "select=eq(n\,0)" -frames:v 1 first.png
ff -sseof -0.1 -i dz.mp4 -frames:v 1 last.png
ff -i first.png -i last.png -filter_complex "[0]pad=410:226:0:0:color=white[a];[a][1]hstack" "$here/preview.png"
