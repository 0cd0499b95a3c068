#!/usr/bin/env bash
# Checks that the Linux toolkit library exports exactly the names listed for
# it (brisel_linux_exports.txt), plus the typeinfo names that ELF exports
# beside each exported class's typeinfo (a PE export table has no need of them).
# AddressSanitizer's ODR markers of exported data are the sanitizer's, not ours.
#   check_exports.sh LIBRARY EXPECTED_LIST
set -euo pipefail
library=$1
list=$2

actual=$(nm -D --defined-only "$library" | awk '{ $1 = ""; $2 = ""; sub(/^  /, ""); print }' | grep -v '^__odr_asan\.' | c++filt | LC_ALL=C sort -u)
expected=$( (sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e 's/^[[:space:]]*//' "$list" | grep -v '^$'
             sed -n 's/^typeinfo for /typeinfo name for /p' "$list") | LC_ALL=C sort -u)
if [ "$actual" != "$expected" ]; then
  echo "$library exports other names than $list lists (- listed, + exported):" >&2
  diff -u <(echo "$expected") <(echo "$actual") | tail -n +3 >&2 || true
  exit 1
fi
echo "$library: $(wc -l <<<"$actual") exports, as listed"
