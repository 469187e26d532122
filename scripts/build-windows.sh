#!/usr/bin/env bash
# Builds the game for 64-bit Windows from this checkout, with Debian's mingw-w64:
#   build/windows/layerfall.exe          the game (headless runs: wine layerfall.exe --headless ...)
#   build/windows/layerfall_tests.exe    the tests (ctest --test-dir build/windows runs them under wine)
#   build/windows/layerfall_bench.exe    the benchmarks
#   build/windows/layerfall-<version>-windows-x64.zip   what a player downloads: unzip, run layerfall.exe
# The toolchain and the Windows libraries are set up by scripts/setup-windows.sh (once per
# machine). LAYERFALL_WINDOWS_TARGETS picks what to build ("all" by default; the game alone
# is "layerfall").
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
targets=${LAYERFALL_WINDOWS_TARGETS:-all}
dir=build/windows

bash scripts/setup.sh >&2
prefix=$(bash scripts/setup-windows.sh | tail -1)
export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/layerfall-windows/wine}
[ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1

configure() {
  cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/Windows.cmake -DLAYERFALL_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DLAYERFALL_WERROR=ON "$@" >/dev/null
}

# The game draws its own icon: built once without it, it draws the pictures the .exe's
# icon is made of, and is linked again with them.
icon="$PWD/$dir/icon/layerfall.ico"
if [ ! -f "$icon" ]; then
  configure -DLAYERFALL_WINDOWS_ICON=
  cmake --build "$dir" --target layerfall -j"$jobs"
  mkdir -p "$dir/icon"
  wine "$dir/layerfall.exe" --write-icons "$dir/icon"
  python3 - "$icon" "$dir"/icon/icon-{48,64,128,256}.png <<'EOF'
import struct, sys
# An .ico of PNG pictures (Windows Vista and later read them), smallest first.
out, pngs = sys.argv[1], [open(p, 'rb').read() for p in sys.argv[2:]]
head = struct.pack('<HHH', 0, 1, len(pngs))
offset, entries = 6 + 16 * len(pngs), b''
for data in pngs:
    w, h = struct.unpack('>II', data[16:24])
    entries += struct.pack('<BBBBHHII', w % 256, h % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
open(out, 'wb').write(head + entries + b''.join(pngs))
EOF
fi
configure -DLAYERFALL_WINDOWS_ICON="$icon"
# shellcheck disable=SC2086  # one or more target names
cmake --build "$dir" --target $targets -j"$jobs"

# The player's download: the game (one .exe, everything linked in) and its data.
version=$(sed -n 's/^project(Layerfall VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=layerfall-$version-windows-x64
stage=$dir/package/Layerfall
rm -rf "$dir/package" "$dir/$name.zip"
mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/layerfall.exe" "$dir/layerfall.exe"
cp -r data "$stage/data"
(cd "$dir/package" && zip -qr9 "../$name.zip" Layerfall)
echo "build-windows: $dir/layerfall.exe, $dir/$name.zip ($(du -k "$dir/$name.zip" | cut -f1) KiB)"
