#!/usr/bin/env bash
# scripts/release against two stand-in builds: a game build (version file and
# DLLs) and a Linux build (game files, a CMake cache and a CTest file whose
# `two_builds` is a shell command), so that neither build nor emulator runs.
#
#   release_test.sh refusals          every way the script must refuse to package
#   release_test.sh package GAME_DIR [GAMEHOST]
#                                     the package of GAME_DIR's real DLLs (77: none built);
#                                     GAMEHOST (px-gamehost) then runs the stripped DLLs it holds
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap '[ -n "${PX_KEEP:-}" ] || rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Fresh stand-ins under $work/$1: game/ with fake DLLs, dev/ whose
# two_builds runs the shell command $2 (none registered when empty).
make_builds() {
  local dir=$work/$1 command=$2
  mkdir -p "$dir/game/plugin" "$dir/game/toolkit" "$dir/dev/assets"
  echo "1.2.3" >"$dir/game/version.txt"
  echo "MZ not a real plug-in" >"$dir/game/plugin/Pelorix.asi"
  echo "MZ not a real toolkit" >"$dir/game/toolkit/Brisel.fp"
  echo "PX_GAME_BUILD_DIR:PATH=$dir/game" >"$dir/dev/CMakeCache.txt"
  if [ -n "$command" ]; then
    echo "add_test(two_builds \"/bin/sh\" \"-c\" \"$command\")" >"$dir/dev/CTestTestfile.cmake"
  else
    : >"$dir/dev/CTestTestfile.cmake"
  fi
  for f in MODELS/pelorix.txd DATA/FONTS/px_font.DAT DATA/FONTS/px_font.TXD CLEO/Pelorix/demo.pxr; do
    mkdir -p "$dir/dev/assets/$(dirname "$f")"
    echo "$f" >"$dir/dev/assets/$f"
  done
  mkdir -p "$dir/dev/tools/pxr/windows"
  echo "MZ not a real pxr.exe" >"$dir/dev/tools/pxr/windows/pxr.exe"
}

# Runs the release on the stand-ins of $1; its output goes to $work/$1/log.
release() {
  local dir=$work/$1
  "$root/scripts/release" --no-build --game-build "$dir/game" --dev-build "$dir/dev" --out "$dir/dist" \
    >"$dir/log" 2>&1
}

refusals() {
  # name | command of two_builds | change to the stand-ins | what the refusal says
  local cases=(
    "no-test||:|has no two-builds test"
    "test-fails|exit 1|:|the two-builds test failed"
    "test-skipped|exit 0|sed -i 's/add_test(two_builds .*/&\nset_tests_properties(two_builds PROPERTIES SKIP_RETURN_CODE 0)/' dev/CTestTestfile.cmake|did not pass"
    "dll-changes-under-test|echo changed >> \$PWD/../game/plugin/Pelorix.asi|:|changed while the two-builds test ran"
    "other-dlls-tested|exit 0|echo PX_GAME_BUILD_DIR:PATH=/elsewhere > dev/CMakeCache.txt|not those in"
    "fake-dlls|exit 0|:|failed the game-build checks"
    "game-file-missing|exit 0|rm dev/assets/DATA/FONTS/px_font.TXD|no DATA/FONTS/px_font.TXD"
    "pxr-exe-missing|exit 0|rm dev/tools/pxr/windows/pxr.exe|no tools/pxr/windows/pxr.exe"
    "no-version|exit 0|rm game/version.txt|no version in"
    "odd-version|exit 0|echo '1.0; rm -rf /' > game/version.txt|no version in"
  )
  local entry name command change message
  for entry in "${cases[@]}"; do
    IFS='|' read -r name command change message <<<"$entry"
    make_builds "$name" "$command"
    # The test's working directory is the Linux build, as CTest runs it.
    (cd "$work/$name" && eval "$change")
    if release "$name"; then
      fail "$name: the release went through"
    fi
    grep -qF -- "$message" "$work/$name/log" || fail "$name: no '$message' in: $(cat "$work/$name/log")"
    if compgen -G "$work/$name/dist/*" >/dev/null; then fail "$name: something was left in dist"; fi
  done
}

package() {
  local game=$1 gamehost=${2:-}
  local plugin=$game/plugin/Pelorix.asi toolkit=$game/toolkit/Brisel.fp
  if [ ! -f "$plugin" ] || [ ! -f "$toolkit" ]; then
    echo "no game build in $game: the package is not checked"
    exit 77
  fi
  make_builds ok "exit 0"
  cp "$plugin" "$work/ok/game/plugin/Pelorix.asi"
  cp "$toolkit" "$work/ok/game/toolkit/Brisel.fp"
  release ok || { cat "$work/ok/log" >&2; fail "the release failed"; return; }

  local zip=$work/ok/dist/Pelorix-1.2.3.zip
  [ -f "$zip" ] || { fail "no $zip: $(ls "$work/ok/dist")"; return; }
  [ "$(ls -A "$work/ok/dist" | tr '\n' ' ')" = "Pelorix-1.2.3-debug.zip Pelorix-1.2.3.zip " ] ||
    fail "not the package and its debug information in dist: $(ls -A "$work/ok/dist")"
  local listing
  listing=$(python3 -c 'import sys, zipfile; print("\n".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' "$zip")
  local expected="Brisel.fp
CLEO/Pelorix/demo.pxr
DATA/FONTS/px_font.DAT
DATA/FONTS/px_font.TXD
MODELS/pelorix.txd
Pelorix-readme.txt
Pelorix.asi
tools/blender/pelorix_pxr.py
tools/pxr.exe"
  [ "$listing" = "$expected" ] || fail "the package holds:
$listing"

  mkdir "$work/unpacked"
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$work/unpacked"
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
    "$work/ok/dist/Pelorix-1.2.3-debug.zip" "$work/debug"
  [ "$(ls "$work/debug" | tr '\n' ' ')" = "Brisel.fp.debug Pelorix.asi.debug " ] ||
    fail "the debug package holds: $(ls "$work/debug")"
  # Stripped of debug information and symbols, with the code as built; the
  # debug information in its own file, which the DLL links to.
  local dll built objdump=i686-w64-mingw32-objdump objcopy=i686-w64-mingw32-objcopy
  for dll in Pelorix.asi Brisel.fp; do
    built=$plugin
    [ "$dll" = Brisel.fp ] && built=$toolkit
    if $objdump -h "$work/unpacked/$dll" | grep -q '\.debug_info'; then fail "$dll keeps its debug information"; fi
    if ! $objdump -t "$work/unpacked/$dll" | grep -q 'no symbols'; then fail "$dll keeps its symbols"; fi
    $objdump -h "$work/debug/$dll.debug" | grep -q '\.debug_info' || fail "$dll.debug has no debug information"
    $objdump -h "$work/unpacked/$dll" | grep -q '\.gnu_debuglink' && grep -qaF "$dll.debug" "$work/unpacked/$dll" ||
      fail "$dll does not link to $dll.debug"
    for section in .text .rdata .data; do
      $objcopy -O binary --only-section=$section "$built" "$work/built$section"
      $objcopy -O binary --only-section=$section "$work/unpacked/$dll" "$work/shipped$section"
      cmp -s "$work/built$section" "$work/shipped$section" || fail "$dll: $section is not the game build's"
    done
  done
  [ "$(stat -c %s "$work/unpacked/Pelorix.asi")" -lt "$(stat -c %s "$plugin")" ] || fail "Pelorix.asi is no smaller"
  if [ -n "$gamehost" ]; then
    # The stripped DLLs load and run on the emulated CPU, from the package.
    "$gamehost" "$work/unpacked" >"$work/gamehost.log" 2>&1 &&
      grep -q "attached Brisel.fp and Pelorix.asi" "$work/gamehost.log" ||
      fail "the packaged DLLs do not run: $(cat "$work/gamehost.log")"
  fi
  cmp -s "$work/ok/dev/tools/pxr/windows/pxr.exe" "$work/unpacked/tools/pxr.exe" || fail "tools/pxr.exe is not the Linux build's"
  cmp -s "$root/tools/blender/pelorix_pxr.py" "$work/unpacked/tools/blender/pelorix_pxr.py" ||
    fail "tools/blender/pelorix_pxr.py is not the add-on's source"
  cmp -s "$work/ok/dev/assets/DATA/FONTS/px_font.TXD" "$work/unpacked/DATA/FONTS/px_font.TXD" ||
    fail "px_font.TXD is not the Linux build's"
  head -n 1 "$work/unpacked/Pelorix-readme.txt" | grep -q $'^Pelorix 1.2.3\r$' ||
    fail "the readme does not start with its version and a Windows line end"
  if grep -q '@VERSION@' "$work/unpacked/Pelorix-readme.txt"; then fail "the readme kept its placeholder"; fi
}

case ${1:-} in
  refusals) refusals ;;
  package) package "${2:?game build directory}" "${3:-}" ;;
  *) echo "usage: $0 refusals | package GAME_DIR" >&2; exit 2 ;;
esac
[ "$failures" = 0 ] || exit 1
echo "ok"
