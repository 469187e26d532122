#!/usr/bin/env bash
# Builds the web targets and tests them: the node build (headless report, golden run) and
# the page in Debian's headless Chromium (phone size, touch, preferences, offline).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-web.sh
if ! command -v chromium >/dev/null; then
  SUDO=
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends chromium
fi
cd tests/web
npm ci --no-audit --no-fund --loglevel=error
node --test --test-concurrency=1
