#!/usr/bin/env bash
# Sets everything up, builds, and plays. Where no display exists the game plays a
# headless demo instead and prints its report. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
exec build/release/layerfall "$@"
