#!/usr/bin/env bash
# install_layout_test - the install step as a user takes it: cmake --install
# into a folder of its own, the layout there, a DLL without debug sections
# whose debug information lies beside it, a program built against that
# layout alone with MinGW and run in the test bed, and the names that the
# import library for the Microsoft linker carries.
#
#   install_layout_test.sh BUILD_DIR LLVM_NM OBJDUMP OBJCOPY
set -euo pipefail

usage="usage: install_layout_test.sh BUILD_DIR LLVM_NM OBJDUMP OBJCOPY"
build="${1:?$usage}"
nm="${2:?$usage}"
objdump="${3:?$usage}"
objcopy="${4:?$usage}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
prefix="$build/install-test"

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

bad=0
for file in bin/Tarnivella.dll bin/Tarnivella.dll.debug lib/libTarnivella.dll.a lib/Tarnivella.lib \
            include/Tarnivella.h; do
    [ -f "$prefix/$file" ] || { echo "not installed: $file"; bad=1; }
done
[ "$bad" -eq 0 ] || exit 1

# The DLL without debug sections; they are in the file that its debug link
# names, beside it.
sections() { "$objdump" -h "$1" | awk '$1 ~ /^[0-9]+$/ {print $2}'; }
dll="$prefix/bin/Tarnivella.dll"
if debug="$(sections "$dll" | grep '^\.debug_')"; then
    echo "the installed DLL carries debug sections:" $debug
    exit 1
fi
if sections "$build/bin/Tarnivella.dll" | grep -qx '\.debug_info'; then
    sections "$prefix/bin/Tarnivella.dll.debug" | grep -qx '\.debug_info' ||
        { echo "Tarnivella.dll.debug holds no .debug_info"; exit 1; }
fi
# The link holds the file's name, zero-terminated, then padding and a CRC.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
"$objcopy" --dump-section .gnu_debuglink="$scratch/link" "$dll" "$scratch/copy.dll"
cmp -s -n 21 <(printf 'Tarnivella.dll.debug\0') "$scratch/link" ||
    { echo "the installed DLL's debug link does not name Tarnivella.dll.debug"; exit 1; }
# A debugger finds the line of an export through that link (where gdb is).
if command -v gdb >/dev/null 2>&1; then
    gdb -nx -batch -ex 'info line CAN_Read' "$dll" 2>&1 | grep -q '^Line [0-9]* of' ||
        { echo "gdb finds no line of CAN_Read through the debug link"; exit 1; }
fi

# Beside the DLL, so that the loader finds it there.
x86_64-w64-mingw32-gcc -std=c89 -pedantic-errors -Wall -Wextra -I"$prefix/include" \
    -o "$prefix/bin/install_program.exe" "$here/install_program.c" -L"$prefix/lib" -lTarnivella
"$build/wine-run" "$prefix/bin/install_program.exe"

# Each export once as its name and once as its import pointer, for the
# DLL of the .def.
expected="CAN_FilterMessages CAN_GetErrorText CAN_GetStatus CAN_GetValue CAN_Initialize
CAN_InitializeFD CAN_LookUpChannel CAN_Read CAN_ReadFD CAN_Reset CAN_SetValue CAN_Uninitialize
CAN_Write CAN_WriteFD"
symbols="$("$nm" "$prefix/lib/Tarnivella.lib")"
names="$(awk '$2 == "T" && $3 !~ /^__imp_/ {print $3}' <<<"$symbols" | sort | tr '\n' ' ')"
pointers="$(awk '$2 == "T" && $3 ~ /^__imp_/ {sub(/^__imp_/, "", $3); print $3}' <<<"$symbols" |
            sort | tr '\n' ' ')"
want="$(tr ' ' '\n' <<<"$expected" | sed '/^$/d' | sort | tr '\n' ' ')"
[ "$names" = "$want" ] || { echo "Tarnivella.lib names: $names"; echo "expected: $want"; exit 1; }
[ "$pointers" = "$want" ] || { echo "Tarnivella.lib import pointers: $pointers"; exit 1; }
grep -qx 'Tarnivella.dll:' <<<"$symbols" || { echo "Tarnivella.lib does not name Tarnivella.dll"; exit 1; }
echo "install_layout_test: $(wc -w <<<"$want") exports in Tarnivella.lib, program ran against the layout"
