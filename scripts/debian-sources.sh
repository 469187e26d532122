# Sourced by the scripts that build libraries from Debian's own source packages (the web and
# Windows builds): installs what they need and gives each source package's version.
#   need_packages NAME PACKAGE...   installs the packages not yet installed, and adds a deb-src
#                                   twin of each deb entry first (so apt-get source works)
#   source_version PACKAGE          the newest version of a source package apt knows

SUDO=
[ "$(id -u)" -ne 0 ] && SUDO=sudo

need_packages() {
  local name=$1 p
  shift
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # The sources come from the same suites the machine installs from: a deb-src twin of each deb entry.
  local src_list=/etc/apt/sources.list.d/layerfall-deb-src.sources
  local legacy_list=/etc/apt/sources.list.d/layerfall-deb-src.list
  local need_update=0
  if [ ! -f "$src_list" ] && [ ! -f "$legacy_list" ]; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $SUDO tee "$src_list" >/dev/null
    elif grep -q '^deb ' /etc/apt/sources.list 2>/dev/null; then
      grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $SUDO tee "$legacy_list" >/dev/null
    else
      echo "$name: no Debian package sources found to add source entries for" >&2
      exit 1
    fi
    need_update=1
  fi
  if [ $need_update -eq 1 ] || [ ${#missing[@]} -gt 0 ]; then
    $SUDO apt-get update -qq
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "$name: installing ${missing[*]}" >&2
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
  fi
}

source_version() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -1
}
