#!/usr/bin/env bash
# Installs the Windows toolchain (Debian's mingw-w64, its posix-threads flavour, which has
# std::thread and std::mutex) and wine, and builds SDL2, SDL2_image, Box2D and Google
# Benchmark, curl (the world boards' requests, through Windows' own TLS) and cpp-httplib
# (the tests' small service) for 64-bit Windows from Debian's own source packages, and GoogleTest from
# Debian's /usr/src/googletest. The libraries are built once per machine into a cache folder
# named by their versions; a second run finds them and does nothing.
# Prints the folder the libraries are installed in as its last line.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

. "$(dirname "$0")/debian-sources.sh"
need_packages setup-windows g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 zip \
  dpkg-dev cmake ninja-build googletest

gccver=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
gtestver=$(dpkg-query -W -f='${Version}' googletest)
sdlver=$(source_version libsdl2)
imgver=$(source_version libsdl2-image)
b2dver=$(source_version box2d)
benchver=$(source_version benchmark)
curlver=$(source_version curl)
httpver=$(source_version cpp-httplib)
for v in "$sdlver" "$imgver" "$b2dver" "$benchver" "$curlver" "$httpver"; do
  [ -n "$v" ] || { echo "setup-windows: apt-cache knows no source package versions (is the deb-src entry there?)" >&2; exit 1; }
done

cache="${XDG_CACHE_HOME:-$HOME/.cache}/layerfall-windows"
key="mingw-${gccver}_sdl2-${sdlver}_sdl2-image-${imgver}_box2d-${b2dver}_gtest-${gtestver}_benchmark-${benchver}_curl-${curlver}_httplib-${httpver}"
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
echo "setup-windows: fetching sources (libsdl2 $sdlver, libsdl2-image $imgver, box2d $b2dver, benchmark $benchver," \
  "curl $curlver, cpp-httplib $httpver)" >&2
apt-get source -qq --download-only "libsdl2=$sdlver" "libsdl2-image=$imgver" "box2d=$b2dver" \
  "benchmark=$benchver" "curl=$curlver" "cpp-httplib=$httpver" >&2
for dsc in *.dsc; do dpkg-source -x --no-check "$dsc" >&2; done

# The same toolchain file the game is built with; the libraries are static, and the C and
# C++ runtimes are linked into the game (no DLLs beside it).
common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/cmake/Windows.cmake" -DLAYERFALL_WINDOWS_PREFIX="$prefix"
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF)

sdldir=$(ls -d libsdl2-[0-9]*/ | head -1)
echo "setup-windows: building SDL2" >&2
cmake -S "$sdldir" -B build-sdl2 "${common[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF >&2
cmake --build build-sdl2 -j"$jobs" >&2
cmake --install build-sdl2 >&2

imgdir=$(ls -d libsdl2-image-*/ | head -1)
echo "setup-windows: building SDL2_image" >&2
cmake -S "$imgdir" -B build-img "${common[@]}" -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BACKEND_WIC=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
  -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON >&2
cmake --build build-img -j"$jobs" >&2
cmake --install build-img >&2

b2ddir=$(ls -d box2d-[0-9]*/ | head -1)
echo "setup-windows: building Box2D" >&2
cmake -S "$b2ddir" -B build-box2d "${common[@]}" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
  -DBOX2D_BUILD_DOCS=OFF >&2
cmake --build build-box2d -j"$jobs" >&2
cmake --install build-box2d >&2

echo "setup-windows: building GoogleTest" >&2
cmake -S /usr/src/googletest -B build-gtest "${common[@]}" -Dgtest_disable_pthreads=OFF >&2
cmake --build build-gtest -j"$jobs" >&2
cmake --install build-gtest >&2

benchdir=$(ls -d benchmark-[0-9]*/ | head -1)
echo "setup-windows: building Google Benchmark" >&2
cmake -S "$benchdir" -B build-bench "${common[@]}" -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
  -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON -DGIT_VERSION="${benchver%%-*}" >&2
cmake --build build-bench -j"$jobs" >&2
cmake --install build-bench >&2

curldir=$(ls -d curl-[0-9]*/ | head -1)
echo "setup-windows: building curl" >&2
cmake -S "$curldir" -B build-curl "${common[@]}" -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DCURL_USE_SCHANNEL=ON \
  -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DUSE_LIBIDN2=OFF -DCURL_ZLIB=OFF \
  -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DCURL_DISABLE_LDAP=ON -DENABLE_MANUAL=OFF >&2
cmake --build build-curl -j"$jobs" >&2
cmake --install build-curl >&2

httpdir=$(ls -d cpp-httplib-[0-9]*/ | head -1)
echo "setup-windows: building cpp-httplib" >&2
cmake -S "$httpdir" -B build-httplib "${common[@]}" -DHTTPLIB_COMPILE=ON -DHTTPLIB_USE_OPENSSL_IF_AVAILABLE=OFF \
  -DHTTPLIB_USE_ZLIB_IF_AVAILABLE=OFF -DHTTPLIB_USE_BROTLI_IF_AVAILABLE=OFF -DHTTPLIB_REQUIRE_OPENSSL=OFF >&2
cmake --build build-httplib -j"$jobs" >&2
cmake --install build-httplib >&2

cd "$cache"
rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
