#!/usr/bin/env bash
# Builds the game for the web from this checkout:
#   build/web/       the page: index.html, the game's js, wasm and data, the manifest, the
#                    service worker and the icons; serve the folder and open index.html.
#                    Beside each file of the page, NAME.gz (gzip -9) and NAME.br (brotli -q 11)
#                    hold the same bytes compressed, for a server to send in place of NAME to a
#                    client whose Accept-Encoding takes gzip or br (Content-Encoding set to match);
#                    the page and its service worker only ever ask for NAME.
#   build/web-node/  the same game for node (headless runs, tests): node layerfall.js --headless ...
# The toolchain and the web libraries are set up by scripts/setup-web.sh (once per machine).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${LAYERFALL_JOBS:-$(nproc)}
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
# The install prompt's screenshots: a game in play, wide and narrow, drawn headless.
mkdir -p build/web/screenshots
shots=$(mktemp -d)
for shot in wide:1280x720 narrow:720x1280; do
  SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy build/release/layerfall --headless --scene Main --bot --seed 3 \
    --seconds 8 --window "${shot#*:}" --prefs "$shots" --screenshot "build/web/screenshots/${shot%%:*}.png" >/dev/null
done
rm -rf "$shots"
# The loading bar counts the bytes of the three files the game is made of.
sizes=$(cd build/web && for f in index.js index.wasm index.data; do printf '"%s":%s,' "$f" "$(stat -c %s "$f")"; done)
sed -i "s/@SIZES@/{${sizes%,}}/" build/web/index.html
files=$(cd build/web && find . -type f | sed 's#^\./##' | LC_ALL=C sort)
version=$(cd build/web && sha256sum $files | sha256sum | cut -c1-16)
list=$( (echo ./; for f in $files; do echo "$f"; done) | sed "s/.*/'&'/" | paste -sd, -)
sed -e "s/@VERSION@/$version/" -e "s#@FILES@#$list#" web/sw.js >build/web/sw.js

# The compressed copies (see the top of this file); the icons are PNGs, compressed already.
for f in $(cd build/web && ls index.html index.js index.wasm index.data manifest.webmanifest sw.js); do
  gzip -9 -n -k -f "build/web/$f"
  brotli -q 11 -k -f "build/web/$f"
done

echo "build-web: build/web ($(du -sh build/web | cut -f1), wasm $(stat -c %s build/web/index.wasm.gz) bytes gzipped," \
  "$(stat -c %s build/web/index.wasm.br) with brotli)," \
  "build/web-node"
