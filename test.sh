#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through ctest.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/setup
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
# A configured build folder reconfigures itself when a CMakeLists.txt changes;
# only a new folder or changed presets need the configure step.
configure() {
  if [ ! -f "build/$1/build.ninja" ] || [ CMakePresets.json -nt "build/$1/CMakeCache.txt" ]; then
    cmake --preset "$1"
  fi
}
configure default
cmake --build --preset default
# every core busy; the slowest tests (by the times of the last run, kept in
# build/default/Testing) start first
jobs=$(nproc)
ctest --preset default -j "$jobs" "$@"
# The readers' seeds and saved crash inputs once more under the address and
# undefined-behaviour sanitizers, which see faults a plain run may not.
configure fuzz
cmake --build --preset fuzz
ctest --preset fuzz -j "$jobs"
