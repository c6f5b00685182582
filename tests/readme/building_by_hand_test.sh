#!/usr/bin/env bash
# building_by_hand_test - the lines of the README's "Building by hand" block,
# run as a newcomer runs them: as written, in order, from the repository's
# root. The demo must attach its channels and initialise them, and the work
# tree must show nothing new afterwards (build/ is ignored).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# The first code block after the heading.
lines="$(awk '/^## Building by hand/ {section = 1; next}
              section && /^```/ {if (block) exit; block = 1; next}
              block {print}' "$root/README.md")"
[ -n "$lines" ] || { echo "building_by_hand_test: no code block under 'Building by hand'"; exit 1; }

tracked=0
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    tracked=1
    before="$(git -C "$root" status --porcelain --untracked-files=all)"
else
    echo "building_by_hand_test: not a git work tree, the tree's status is not compared"
fi

# Windows programs end their lines in CR LF.
output="$(cd "$root" && bash -euo pipefail -c "$lines" 2>&1 | tr -d '\r')" ||
    { echo "$output"; echo "building_by_hand_test: the lines failed"; exit 1; }

failed=0
fail() { echo "building_by_hand_test: $*"; failed=1; }
grep -q '^Tarnivelle demo$' <<<"$output" || fail "the lines do not run the demo"
grep -q '^Attached channels: [1-9]' <<<"$output" || fail "the demo attached no channel"
initialisations="$(grep -E '^  CAN_Initialize(FD)?\(' <<<"$output" || true)"
[ "$(grep -c . <<<"$initialisations")" -eq 4 ] || fail "not four initialisations"
if grep -v ' 0x00000000 ' <<<"$initialisations"; then
    fail "an initialisation failed"
fi
if [ "$tracked" -eq 1 ]; then
    after="$(git -C "$root" status --porcelain --untracked-files=all)"
    if [ "$after" != "$before" ]; then
        diff <(echo "$before") <(echo "$after") || true
        fail "the lines changed the work tree"
    fi
fi
if [ "$failed" -ne 0 ]; then
    echo "$output"
    exit 1
fi
echo "building_by_hand_test: the demo attached its channels and left the work tree as it was"
