#!/usr/bin/env bash
# Installs the web toolchain (Debian's Emscripten) and builds SDL2, SDL2_image and Box2D for
# WebAssembly from Debian's own source packages. The libraries are built once per machine
# into a cache folder named by their versions; a second run finds them and does nothing.
# Prints the folder the libraries are installed in as its last line.
set -euo pipefail

. "$(dirname "$0")/debian-sources.sh"
need_packages setup-web emscripten dpkg-dev cmake ninja-build brotli

emver=$(dpkg-query -W -f='${Version}' emscripten)
sdlver=$(source_version libsdl2)
imgver=$(source_version libsdl2-image)
b2dver=$(source_version box2d)
for v in "$sdlver" "$imgver" "$b2dver"; do
  [ -n "$v" ] || { echo "setup-web: apt-cache knows no source package versions (is the deb-src entry there?)" >&2; exit 1; }
done

cache="${XDG_CACHE_HOME:-$HOME/.cache}/layerfall-web"
key="emscripten-${emver}_sdl2-${sdlver}_sdl2-image-${imgver}_box2d-${b2dver}"
key=${key//[:+~]/-}
prefix="$cache/$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

jobs=$(nproc)
work="$cache/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
cd "$work"
echo "setup-web: fetching sources (libsdl2 $sdlver, libsdl2-image $imgver, box2d $b2dver)" >&2
apt-get source -qq --download-only "libsdl2=$sdlver" "libsdl2-image=$imgver" "box2d=$b2dver" >&2
for dsc in *.dsc; do dpkg-source -x --no-check "$dsc" >&2; done

common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix")

sdldir=$(ls -d libsdl2-[0-9]*/ | head -1)
echo "setup-web: building SDL2 (a few minutes)" >&2
emcmake cmake -S "$sdldir" -B build-sdl2 "${common[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_PTHREADS=OFF >&2
cmake --build build-sdl2 -j"$jobs" >&2
cmake --install build-sdl2 >&2

imgdir=$(ls -d libsdl2-image-*/ | head -1)
echo "setup-web: building SDL2_image" >&2
emcmake cmake -S "$imgdir" -B build-img "${common[@]}" -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON >&2
cmake --build build-img -j"$jobs" >&2
cmake --install build-img >&2

b2ddir=$(ls -d box2d-[0-9]*/ | head -1)
echo "setup-web: building Box2D" >&2
emcmake cmake -S "$b2ddir" -B build-box2d "${common[@]}" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
  -DBOX2D_BUILD_DOCS=OFF >&2
cmake --build build-box2d -j"$jobs" >&2
cmake --install build-box2d >&2

cd "$cache"
rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
