#!/usr/bin/env bash
# Runs export_test.py in Blender without a window. Exit 77 (skipped) when
# Blender is not installed: `scripts/setup blender` installs it.
set -euo pipefail
pxr=$1
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v blender >/dev/null; then
  echo "blender is not installed (scripts/setup blender installs it): skipped"
  exit 77
fi
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
blender -b --factory-startup --python "$here/export_test.py" -- \
  "$pxr" "$here/../../tools/blender/pelorix_pxr_export.py" "$folder"
