#!/usr/bin/env bash
# What the world boards' service needs to run and be tested, beyond scripts/setup.sh's build
# packages: PostgreSQL 15, bubblewrap (the workers' sandbox), nginx (the two-instance test),
# and, when run as root, the unprivileged system user PostgreSQL runs as (it refuses root).
# Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(postgresql bubblewrap nginx-light curl python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=
[ "$(id -u)" -ne 0 ] && SUDO=sudo
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-server: installing ${missing[*]}"
  $SUDO apt-get update
  # Debian starts the packages' own services where it can; the project runs its own.
  DEBIAN_FRONTEND=noninteractive RUNLEVEL=1 $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
if [ "$(id -u)" -eq 0 ] && ! id layerfall-pg >/dev/null 2>&1; then
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin layerfall-pg
  echo "setup-server: made the system user layerfall-pg"
fi
