#!/usr/bin/env bash
# Builds the Debian package from the release build, checks its desktop entry and AppStream
# metainfo, unpacks it and runs the installed game headless from where it is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
missing=()
for p in desktop-file-utils appstream dpkg-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
bash scripts/build.sh release >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd build/release && cpack -G DEB -B "$work/deb" >/dev/null)
deb=$(ls "$work"/deb/layerfall_*.deb)
dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work"/root/usr/share/applications/*.desktop
appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.metainfo.xml
for size in 48 64 128 256 512; do
  test -s "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/org.layerfall.Layerfall.png"
done
# Run from the installed layout, away from the source tree's data.
mkdir -p "$work/prefs"
(cd "$work" && SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$work/root/usr/games/layerfall" --headless --scene Main \
  --seconds 2 --prefs "$work/prefs" --report "$work/report.json")
grep -q '"frames": 120' "$work/report.json"
echo "package: $(basename "$deb") ($(du -h "$deb" | cut -f1)) valid, runs from its installed path"
