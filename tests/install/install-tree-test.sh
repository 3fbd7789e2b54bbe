#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and checks what a desktop expects there:
# the three programs, the desktop entry and AppStream metadata (valid by their validators),
# icons in the hicolor theme, manual pages and the bash completion.
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/usr
cmake --install "$build" --prefix "$prefix" >/dev/null

id=com.vexosystems.CameraPlayer
failures=0
expect() {
  if [[ ! -s $prefix/$1 ]]; then
    echo "missing: $1"
    failures=$((failures + 1))
  fi
}
for program in vexo-player vexo-ctl vexo-camsim; do
  expect "bin/$program"
  [[ -x $prefix/bin/$program ]] || { echo "not executable: bin/$program"; failures=$((failures + 1)); }
  expect "share/man/man1/$program.1.gz"
  if ! zcat "$prefix/share/man/man1/$program.1.gz" | head -n 1 | grep -q "^\.TH ${program^^} 1"; then
    echo "no manual page header in $program.1.gz"; failures=$((failures + 1))
  fi
  warnings=$(zcat "$prefix/share/man/man1/$program.1.gz" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1 || true)
  [[ -z $warnings ]] || { echo "$program.1: $warnings"; failures=$((failures + 1)); }
done
# Every option a program's --help lists is in its manual page.
for program in vexo-ctl vexo-camsim; do
  page=$(zcat "$prefix/share/man/man1/$program.1.gz")
  for option in $(XDG_CONFIG_HOME=$scratch/config "$prefix/bin/$program" --help | grep -o -- '--[a-z][a-z0-9-]*' | sort -u); do
    [[ $page == *"${option//-/\\-}"* ]] || { echo "$program.1 lacks $option"; failures=$((failures + 1)); }
  done
done
expect "share/applications/$id.desktop"
expect "share/metainfo/$id.metainfo.xml"
expect "share/icons/hicolor/scalable/apps/$id.svg"
expect "share/icons/hicolor/48x48/apps/$id.png"
expect "share/icons/hicolor/256x256/apps/$id.png"
expect "share/bash-completion/completions/vexo-ctl"
expect "share/vexo-player/area.bmp"

desktop-file-validate "$prefix/share/applications/$id.desktop" || failures=$((failures + 1))
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || failures=$((failures + 1))
grep -q "<project_license>[^<@]\+</project_license>" "$prefix/share/metainfo/$id.metainfo.xml" \
  || { echo "no licence named in the AppStream metadata"; failures=$((failures + 1)); }
# The entry's icon and command are the installed ones.
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || { echo "desktop entry names another icon"; failures=$((failures + 1)); }
grep -qx "Exec=vexo-player %f" "$prefix/share/applications/$id.desktop" || { echo "desktop entry runs another command"; failures=$((failures + 1)); }
# It opens Matroska recordings, without making itself their default player.
grep -qx "MimeType=video/x-matroska;" "$prefix/share/applications/$id.desktop" || { echo "desktop entry does not list Matroska"; failures=$((failures + 1)); }
[[ -z "$(find "$prefix" -name 'mimeapps.list' -o -name 'defaults.list')" ]] || { echo "the install claims default applications"; failures=$((failures + 1)); }
# The installed programs carry no path into the build tree.
for program in vexo-player vexo-ctl vexo-camsim; do
  if readelf -d "$prefix/bin/$program" | grep -q "R\(UN\)\?PATH"; then
    echo "bin/$program keeps a library search path of the build tree"; failures=$((failures + 1))
  fi
done
bash -n "$prefix/share/bash-completion/completions/vexo-ctl" || failures=$((failures + 1))

if [[ $failures -ne 0 ]]; then
  echo "FAILED: $failures problems in the installed tree"
  exit 1
fi
echo "install tree complete"
