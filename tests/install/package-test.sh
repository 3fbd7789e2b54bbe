#!/usr/bin/env bash
# Builds the Debian package with scripts/build-deb.sh, unpacks it into a scratch root and runs the
# packaged programs from there: vexo-ctl --version and the player's --version on the offscreen
# platform (neither starts anything on the network). Checks the package's dependencies too.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

deb=$("$top/scripts/build-deb.sh" "$build" "$scratch/out" | tail -n 1)
[[ -f $deb ]] || { echo "no package built"; exit 1; }
failures=0

# Debian's Maintainer field: a name and an e-mail address.
maintainer=$(dpkg-deb -f "$deb" Maintainer)
echo "Maintainer: $maintainer"
[[ $maintainer =~ ^[^\<\>]+\ \<[^@\ \<\>]+@[^@\ \<\>]+\>$ ]] \
  || { echo "Maintainer is no name with an e-mail address"; failures=$((failures + 1)); }

depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Depends: $depends"
echo "Recommends: $recommends"
# Library packages found by dpkg-shlibdeps, and the plugins loaded at run time.
for needed in libc6 libqt6widgets6 libgstreamer1.0-0 gstreamer1.0-plugins-good gstreamer1.0-libav qt6-qpa-plugins; do
  [[ $depends == *"$needed"* ]] || { echo "Depends lacks $needed"; failures=$((failures + 1)); }
done
for needed in avahi-daemon libnss-mdns; do
  [[ $recommends == *"$needed"* ]] || { echo "Recommends lacks $needed"; failures=$((failures + 1)); }
done

root=$scratch/root
dpkg -x "$deb" "$root"
for path in usr/bin/vexo-player usr/bin/vexo-ctl usr/bin/vexo-camsim \
            usr/share/applications/com.vexosystems.CameraPlayer.desktop \
            usr/share/metainfo/com.vexosystems.CameraPlayer.metainfo.xml \
            usr/share/man/man1/vexo-player.1.gz \
            usr/share/doc/vexo-player/copyright usr/share/doc/vexo-player/changelog.gz; do
  [[ -e $root/$path ]] || { echo "package lacks /$path"; failures=$((failures + 1)); }
done

# Run with an empty configuration home so no settings of the machine's user are read or written.
export XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
check_version() {
  local output status=0
  output=$(timeout 20 "$@" 2>&1) || status=$?
  if [[ $status -ne 0 || $output != *"2.1.4"* ]]; then
    echo "$* --version: status $status, output: $output"; failures=$((failures + 1))
  else
    echo "$output"
  fi
}
check_version "$root/usr/bin/vexo-ctl" --version
QT_QPA_PLATFORM=offscreen check_version "$root/usr/bin/vexo-player" --version
check_version "$root/usr/bin/vexo-camsim" --version

if [[ $failures -ne 0 ]]; then
  echo "FAILED: $failures problems in the package"
  exit 1
fi
echo "package installs and runs from a scratch root"
