#!/usr/bin/env bash
# public_header_test - Tarnivella.h compiles clean, with -pedantic -Werror
# -Wall -Wextra, in every standard that the README promises (C89, C99, C11,
# C++98, C++11, C++17, C++20), with MinGW's gcc and g++ and with clang for
# the MinGW target. Each failing pair is named with its first lines.
#
#   public_header_test.sh SOURCE_DIR CC CXX CLANG MINGW_SYSROOT
set -uo pipefail

usage="usage: public_header_test.sh SOURCE_DIR CC CXX CLANG MINGW_SYSROOT"
source_dir="${1:?$usage}"
cc="${2:?$usage}"
cxx="${3:?$usage}"
clang="${4:?$usage}"
sysroot="${5:?$usage}"
probe="$source_dir/tests/base/public_header_probe.c"
flags=(-pedantic -Werror -Wall -Wextra -I"$source_dir/base" -fsyntax-only)
clang_target=(--target=x86_64-w64-mingw32 --sysroot="$sysroot")

failed=0
passed=0
check() {  # NAME COMMAND...
    local name="$1" output
    shift
    if output="$("$@" 2>&1)"; then
        passed=$((passed + 1))
    else
        echo "FAILED: $name"
        head -n 6 <<<"$output" | sed 's/^/  /'
        failed=$((failed + 1))
    fi
}

for std in c89 c99 c11; do
    check "gcc -std=$std" "$cc" -std="$std" "${flags[@]}" -x c "$probe"
    check "clang -std=$std" "$clang" "${clang_target[@]}" -std="$std" "${flags[@]}" -x c "$probe"
done
for std in c++98 c++11 c++17 c++20; do
    check "g++ -std=$std" "$cxx" -std="$std" "${flags[@]}" -x c++ "$probe"
    check "clang -std=$std" "$clang" "${clang_target[@]}" -std="$std" "${flags[@]}" -x c++ "$probe"
done

echo "public_header_test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
