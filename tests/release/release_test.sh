#!/usr/bin/env bash
# scripts/release against two stand-in builds: a game build (version file and
# DLLs) and a Linux build (game files, a CMake cache and a CTest file whose
# `two_builds` is a shell command), so that neither build nor emulator runs.
#
#   release_test.sh refusals          every way the script must refuse to package
#   release_test.sh help              its --help, and its answer to a wrong argument
#   release_test.sh package GAME_DIR PXR_EXE [GAMEHOST]
#                                     the package of GAME_DIR's real DLLs and the real
#                                     pxr.exe (77: either not built); GAMEHOST (px-gamehost)
#                                     then runs the stripped DLLs it holds, and Wine, where
#                                     installed, the stripped pxr.exe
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
  mkdir -p "$dir/game/sdk/stage/include/brisel" "$dir/game/sdk/stage/lib"
  for f in include/brisel/brisel.h lib/Brisel.lib lib/Hooks.lib; do echo "$f" >"$dir/game/sdk/stage/$f"; done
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
    "sdk-library-missing|exit 0|rm game/sdk/stage/lib/Brisel.lib|no sdk/stage/lib/Brisel.lib"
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

# The exact help: the usage line and every option, nothing of the rest of the
# header; on a wrong argument the same on stderr after the reason, and 2.
help() {
  local expected="  scripts/release [--no-build] [--game-build DIR] [--dev-build DIR] [--out DIR]

  --no-build         package what the two builds already hold (default: build both first)
  --game-build DIR   the game preset's build, with Pelorix.asi and Brisel.fp (default build/game)
  --dev-build DIR    the Linux build with the game files, pxr.exe and the two-builds test (default build/dev)
  --out DIR          where the package goes (default dist)
  -h, --help         print this help"
  local out err status
  for asked in --help -h; do
    status=0
    "$root/scripts/release" "$asked" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 0 ] || fail "release $asked: exit $status"
    [ "$(cat "$work/out")" = "$expected" ] || fail "release $asked printed:
$(cat "$work/out")"
    [ ! -s "$work/err" ] || fail "release $asked wrote to stderr: $(cat "$work/err")"
  done
  # Every option the script takes is in the help.
  local option
  for option in $(sed -n 's/^ *\(-[-a-z|]*\)) .*/\1/p' "$root/scripts/release" | tr '|' ' '); do
    grep -qe "$option\b" <<<"$expected" || fail "$option is taken but not in the help"
  done
  # name | arguments | the reason on stderr
  local cases=("unknown|--frobnicate|release: unknown argument '--frobnicate'"
               "no directory|--no-build --out|release: --out needs a directory")
  local entry name arguments reason
  for entry in "${cases[@]}"; do
    IFS='|' read -r name arguments reason <<<"$entry"
    status=0
    # shellcheck disable=SC2086
    "$root/scripts/release" $arguments >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 2 ] || fail "$name: exit $status"
    [ ! -s "$work/out" ] || fail "$name: wrote to stdout: $(cat "$work/out")"
    [ "$(cat "$work/err")" = "$reason
$expected" ] || fail "$name: stderr:
$(cat "$work/err")"
  done
}

# What Wine makes of pxr.exe in FOLDER: its version, and a UTF-16 JSON built
# and read back.
run_pxr_exe() {
  local folder=$1
  printf '\xff\xfe' >"$folder/shot.json"
  printf '{"tracks": [{"name": "t", "rotation": [{"time": 0, "quat": [0, 0, 0, 1]}, {"time": 30, "quat": [0, 0, 0, 1]}]}]}' |
    iconv -f UTF-8 -t UTF-16LE >>"$folder/shot.json"
  (
    cd "$folder"
    export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= WAYLAND_DISPLAY=
    trap 'wineserver -k 2>/dev/null || true' EXIT
    wine pxr.exe --version && wine pxr.exe build shot.json -o shot.pxr && wine pxr.exe info shot.pxr
  ) </dev/null >"$work/wine.log" 2>&1
}

# Zeroes, in FILE's .rdata as dumped to DUMP, the file offset that the debug
# directory's entries give their data (a DLL's directory lies in .rdata):
# stripping moves the sections in the file, so that offset changes, while
# nothing the program reads does.
without_debug_offset() {
  python3 - "$1" "$2" <<'EOF'
import struct, sys

image, dump = open(sys.argv[1], "rb").read(), bytearray(open(sys.argv[2], "rb").read())
pe = struct.unpack_from("<I", image, 0x3C)[0]
optional = pe + 24
magic = struct.unpack_from("<H", image, optional)[0]
directories = optional + (96 if magic == 0x10B else 112)
rva, size = struct.unpack_from("<II", image, directories + 8 * 6)
sections = struct.unpack_from("<H", image, pe + 6)[0]
table = optional + struct.unpack_from("<H", image, pe + 20)[0]
for i in range(sections):
    header = table + 40 * i
    if image[header:header + 8].rstrip(b"\0") == b".rdata":
        start = struct.unpack_from("<I", image, header + 12)[0]
        for entry in range(rva - start, rva - start + size, 28):
            if 0 <= entry and entry + 28 <= len(dump):
                dump[entry + 24:entry + 28] = bytes(4)
open(sys.argv[2], "wb").write(dump)
EOF
}

package() {
  local game=$1 pxr_exe=$2 gamehost=${3:-}
  local plugin=$game/plugin/Pelorix.asi toolkit=$game/toolkit/Brisel.fp
  if [ ! -f "$plugin" ] || [ ! -f "$toolkit" ]; then
    echo "no game build in $game: the package is not checked"
    exit 77
  fi
  if [ ! -f "$pxr_exe" ]; then
    echo "no pxr.exe built ('$pxr_exe'): the package is not checked"
    exit 77
  fi
  make_builds ok "exit 0"
  cp "$plugin" "$work/ok/game/plugin/Pelorix.asi"
  cp "$toolkit" "$work/ok/game/toolkit/Brisel.fp"
  cp -r "$game/sdk/stage/." "$work/ok/game/sdk/stage/"
  cp "$pxr_exe" "$work/ok/dev/tools/pxr/windows/pxr.exe"
  release ok || { cat "$work/ok/log" >&2; fail "the release failed"; return; }

  # A pxr.exe that cannot be stripped stops the release: past every check of
  # the DLLs, so it needs the real ones.
  make_builds bad-exe "exit 0"
  cp "$plugin" "$work/bad-exe/game/plugin/Pelorix.asi"
  cp "$toolkit" "$work/bad-exe/game/toolkit/Brisel.fp"
  if release bad-exe; then fail "bad-exe: the release went through"; fi
  grep -qF "cannot strip tools/pxr.exe: nothing packaged" "$work/bad-exe/log" ||
    fail "bad-exe: no refusal to strip pxr.exe in: $(cat "$work/bad-exe/log")"
  if compgen -G "$work/bad-exe/dist/*" >/dev/null; then fail "bad-exe: something was left in dist"; fi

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
Pelorix-readme-pictures/path-saved.png
Pelorix-readme-pictures/path-window.png
Pelorix-readme.txt
Pelorix.asi
sdk/README.txt
sdk/examples/hello_window/CMakeLists.txt
sdk/examples/hello_window/hello_window.cpp
sdk/include/brisel/brisel.h
sdk/lib/Brisel.lib
sdk/lib/Hooks.lib
tools/blender/pelorix_pxr.py
tools/pxr.exe"
  [ "$listing" = "$expected" ] || fail "the package holds:
$listing"

  mkdir "$work/unpacked"
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$work/unpacked"
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
    "$work/ok/dist/Pelorix-1.2.3-debug.zip" "$work/debug"
  [ "$(cd "$work/debug" && find . -type f | sort | tr '\n' ' ')" = \
    "./Brisel.fp.debug ./Pelorix.asi.debug ./tools/pxr.exe.debug " ] ||
    fail "the debug package holds: $(cd "$work/debug" && find . -type f)"
  # Stripped of debug information and symbols, with the code as built; the
  # debug information in its own file, which the program links to.
  local file built name tools objdump objcopy
  for file in Pelorix.asi Brisel.fp tools/pxr.exe; do
    case $file in
      Pelorix.asi) built=$plugin tools=i686-w64-mingw32 ;;
      Brisel.fp) built=$toolkit tools=i686-w64-mingw32 ;;
      tools/pxr.exe) built=$pxr_exe tools=x86_64-w64-mingw32 ;;
    esac
    objdump=$tools-objdump objcopy=$tools-objcopy name=$(basename "$file")
    if $objdump -h "$work/unpacked/$file" | grep -q '\.debug_info'; then fail "$file keeps its debug information"; fi
    if ! $objdump -t "$work/unpacked/$file" | grep -q 'no symbols'; then fail "$file keeps its symbols"; fi
    $objdump -h "$work/debug/$file.debug" | grep -q '\.debug_info' || fail "$file.debug has no debug information"
    $objdump -h "$work/unpacked/$file" | grep -q '\.gnu_debuglink' && grep -qaF "$name.debug" "$work/unpacked/$file" ||
      fail "$file does not link to $name.debug"
    for section in .text .rdata .data; do
      $objcopy -O binary --only-section=$section "$built" "$work/built$section"
      $objcopy -O binary --only-section=$section "$work/unpacked/$file" "$work/shipped$section"
      if [ $section = .rdata ]; then
        without_debug_offset "$built" "$work/built$section"
        without_debug_offset "$work/unpacked/$file" "$work/shipped$section"
      fi
      cmp -s "$work/built$section" "$work/shipped$section" || fail "$file: $section is not the one built"
    done
  done
  [ "$(stat -c %s "$work/unpacked/Pelorix.asi")" -lt "$(stat -c %s "$plugin")" ] || fail "Pelorix.asi is no smaller"
  # Most of what the build leaves in pxr.exe is debug information and symbols.
  [ "$(stat -c %s "$work/unpacked/tools/pxr.exe")" -lt "$(($(stat -c %s "$pxr_exe") * 2 / 3))" ] ||
    fail "tools/pxr.exe is not a third smaller than built"
  if command -v wine >/dev/null; then
    # The stripped pxr.exe runs, from the package.
    run_pxr_exe "$work/unpacked/tools" && grep -q '^pxr 1\.' "$work/wine.log" &&
      grep -q '^shot.pxr: 1 track' "$work/wine.log" || fail "the packaged pxr.exe does not run: $(cat "$work/wine.log")"
  else
    echo "wine is not installed: the packaged pxr.exe is not run"
  fi
  if [ -n "$gamehost" ]; then
    # The stripped DLLs load and run on the emulated CPU, from the package.
    "$gamehost" "$work/unpacked" >"$work/gamehost.log" 2>&1 &&
      grep -q "attached Brisel.fp and Pelorix.asi" "$work/gamehost.log" ||
      fail "the packaged DLLs do not run: $(cat "$work/gamehost.log")"
  fi
  cmp -s "$root/tools/blender/pelorix_pxr.py" "$work/unpacked/tools/blender/pelorix_pxr.py" ||
    fail "tools/blender/pelorix_pxr.py is not the add-on's source"
  cmp -s "$work/ok/dev/assets/DATA/FONTS/px_font.TXD" "$work/unpacked/DATA/FONTS/px_font.TXD" ||
    fail "px_font.TXD is not the Linux build's"
  # The SDK: the header and import library the DLLs were built with, the
  # example's sources, a readme that says how to build the example.
  cmp -s "$root/toolkit/include/brisel/brisel.h" "$work/unpacked/sdk/include/brisel/brisel.h" ||
    fail "sdk/include/brisel/brisel.h is not the toolkit's header"
  cmp -s "$game/sdk/stage/lib/Brisel.lib" "$work/unpacked/sdk/lib/Brisel.lib" ||
    fail "sdk/lib/Brisel.lib is not the game build's import library"
  local imports
  imports=$(llvm-nm "$work/unpacked/sdk/lib/Brisel.lib" 2>/dev/null || true)
  grep -qF '__imp_??0GUIButton@@QAE@' <<<"$imports" ||
    fail "sdk/lib/Brisel.lib does not import GUIButton's constructor"
  cmp -s "$root/sdk/examples/hello_window/hello_window.cpp" "$work/unpacked/sdk/examples/hello_window/hello_window.cpp" ||
    fail "the example's source is not the repository's"
  grep -q 'Visual Studio' "$work/unpacked/sdk/README.txt" && grep -q $'\r$' "$work/unpacked/sdk/README.txt" ||
    fail "the SDK readme does not say how to build with Visual Studio, with Windows line ends"
  head -n 1 "$work/unpacked/Pelorix-readme.txt" | grep -q $'^Pelorix 1.2.3\r$' ||
    fail "the readme does not start with its version and a Windows line end"
  if grep -q '@VERSION@' "$work/unpacked/Pelorix-readme.txt"; then fail "the readme kept its placeholder"; fi
}

case ${1:-} in
  refusals) refusals ;;
  help) help ;;
  package) package "${2:?game build directory}" "${3:-}" "${4:-}" ;;
  *) echo "usage: $0 refusals | help | package GAME_DIR PXR_EXE [GAMEHOST]" >&2; exit 2 ;;
esac
[ "$failures" = 0 ] || exit 1
echo "ok"
