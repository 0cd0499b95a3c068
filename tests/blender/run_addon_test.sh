#!/usr/bin/env bash
# Runs addon_test.py in Blender without a window, with the user's add-ons and
# settings in a fresh folder (Blender's installer copies the add-on there).
# Exit 77 (skipped) when Blender is not installed: `scripts/setup blender`
# installs it.
#
#   run_addon_test.sh PXR DEMO.pxr PXR_CORPUS [JSON ...]
set -euo pipefail
pxr=$1
demo=$2
corpus=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v blender >/dev/null; then
  echo "blender is not installed (scripts/setup blender installs it): skipped"
  exit 77
fi
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir -p "$folder/user/scripts" "$folder/user/config" "$folder/files"
BLENDER_USER_SCRIPTS=$folder/user/scripts BLENDER_USER_CONFIG=$folder/user/config \
  blender -b --factory-startup --python "$here/addon_test.py" -- \
  "$pxr" "$here/../../tools/blender/pelorix_pxr.py" "$here/pxr_build_export.py" "$demo" "$folder/files" \
  "$corpus" "$@"
