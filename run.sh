#!/usr/bin/env bash
# Installs what is missing, builds, and starts Brelko (with the file given, if any).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/setup
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
# A configured build folder reconfigures itself when a CMakeLists.txt changes.
if [ ! -f build/default/build.ninja ] || [ CMakePresets.json -nt build/default/CMakeCache.txt ]; then
  cmake --preset default >/dev/null
fi
# only the two programs and what they link: no test, benchmark or tool
cmake --build --preset default --target Brelko Vostel
file=()
if [ $# -gt 0 ]; then file=("$(realpath -m "$1")"); fi
exec build/default/bin/Brelko "${file[@]}"
