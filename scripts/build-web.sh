#!/usr/bin/env bash
# Builds the game for the web from this checkout:
#   build/web/       the page: index.html, the game's js, wasm and data, the manifest, the
#                    service worker and the icons; serve the folder and open index.html
#   build/web-node/  the same game for node (headless runs, tests): node layerfall.js --headless ...
# The toolchain and the web libraries are set up by scripts/setup-web.sh (once per machine).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# The toolchain's JavaScript tools use node modules from Debian's packages.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

bash scripts/setup.sh >&2
prefix=$(bash scripts/setup-web.sh | tail -1)

# The desktop game draws the icons.
cmake --preset release >/dev/null
cmake --build --preset release --target layerfall -j"$jobs"

for target in browser node; do
  dir=build/emscripten/$target
  emcmake cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLAYERFALL_WEB_PREFIX="$prefix" \
    -DLAYERFALL_WEB_TARGET=$target >/dev/null
  cmake --build "$dir" -j"$jobs"
done

rm -rf build/web-node build/web
mkdir -p build/web-node build/web/icons
cp build/emscripten/node/layerfall.js build/emscripten/node/layerfall.wasm build/web-node/

cp build/emscripten/browser/index.{html,js,wasm,data} web/manifest.webmanifest build/web/
build/release/layerfall --write-icons build/web/icons
files=$(cd build/web && find . -type f | sed 's#^\./##' | LC_ALL=C sort)
version=$(cd build/web && sha256sum $files | sha256sum | cut -c1-16)
list=$( (echo ./; for f in $files; do echo "$f"; done) | sed "s/.*/'&'/" | paste -sd, -)
sed -e "s/@VERSION@/$version/" -e "s#@FILES@#$list#" web/sw.js >build/web/sw.js

echo "build-web: build/web ($(du -sh build/web | cut -f1), wasm $(gzip -9c build/web/index.wasm | wc -c) bytes gzipped)," \
  "build/web-node"
