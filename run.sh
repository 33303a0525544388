#!/usr/bin/env bash
# Installs what is missing, builds, and starts Brelko (with the file given, if any).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/setup
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
cmake --preset default >/dev/null
cmake --build --preset default --target Brelko Vostel
file=()
if [ $# -gt 0 ]; then file=("$(realpath -m "$1")"); fi
exec build/default/bin/Brelko "${file[@]}"
