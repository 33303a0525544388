#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through ctest.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/setup
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
cmake --preset default
cmake --build --preset default
ctest --preset default "$@"
# The readers' seeds and saved crash inputs once more under the address and
# undefined-behaviour sanitizers, which see faults a plain run may not.
cmake --preset fuzz
cmake --build --preset fuzz
ctest --preset fuzz
