#!/usr/bin/env bash
# Installs what is missing, builds the game (Release, in build-release/), generates its content and
# starts it. Arguments go to the game (for example --headless).
#   ORV_JOBS  parallel build jobs (default: all cores)
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

jobs=${ORV_JOBS:-$(nproc)}
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BENCH=OFF >/dev/null
cmake --build build-release -j "$jobs" --target orvathil orv_content
# The game reads the content generated next to it (build-release/content).
exec ./build-release/orvathil "$@"
