#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ (its own folder: the normal
# build/ is not touched) and runs the whole suite there, on SQLite and on
# PostgreSQL. Any report of either sanitizer fails the run. Not part of CI:
# the instrumented build is slow and needs a build of its own.
#
#   scripts/testes-sanitizadores.sh              build with -j4, run everything
#   JOBS=8 scripts/testes-sanitizadores.sh -R sale   more build jobs, one program
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
pasta="$raiz/build-asan"
source "$raiz/scripts/cache-compilacao.sh"

flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$raiz" -B "$pasta" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$pasta" -j "${JOBS:-4}"

if [ -z "${KELV_TEST_PG:-}" ]; then
  export KELV_TEST_PG="$("$raiz/scripts/postgres-teste.sh")"
fi
export KELV_EXIGIR_PG=1
export QT_QPA_PLATFORM=offscreen
# Leaks of the libraries we do not build (fontconfig, the GUI plugins, the
# database clients) are not ours: they are listed in the suppressions file.
export LSAN_OPTIONS="suppressions=$raiz/scripts/lsan-suprimidos.txt:print_suppressions=0"
export ASAN_OPTIONS="abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$pasta"
ctest --output-on-failure -j "${JOBS:-4}" "$@"
