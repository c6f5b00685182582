#!/usr/bin/env bash
# with_small_disk - runs a test with a small file system of its own: as
# root, a tmpfs of SIZE mounted on a new directory of its own (so that runs
# at once never share one), whose path as Wine's drive Z: shows it is in
# TARNI_SMALL_DISK. It is unmounted and removed however the test ends; the
# test runs under a time limit below ctest's, so that this script is still
# there to clean up. Without root, or when the mount fails, the test runs
# without the variable and skips what needs it.
#
#   with_small_disk.sh SIZE command [args...]
set -u
size="${1:?usage: with_small_disk.sh SIZE command [args...]}"
shift

if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi

dir="$(mktemp -d "${TMPDIR:-/tmp}/tarni-small-disk.XXXXXX")"
mounted=0
cleanup() {
    if [ "$mounted" -eq 1 ]; then
        umount "$dir" 2>/dev/null || umount -l "$dir"
    fi
    rmdir "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

if mount -t tmpfs -o "size=$size,mode=0777" tmpfs "$dir"; then
    mounted=1
    export TARNI_SMALL_DISK="Z:${dir//\//\\}"
else
    echo "with_small_disk: no tmpfs on $dir; the test runs without a small disk" >&2
fi
timeout --kill-after=10 540 "$@"
