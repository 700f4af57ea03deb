#!/usr/bin/env bash
# make install / make uninstall: quib (and quibdib when built) into
# $DESTDIR$PREFIX/bin, stripped; the settings dialog's desktop entry and its
# icon in the hicolor theme (built into BUILD_DIR/icons), the manual pages
# and the line for XScreenSaver's programs list.
#   tools/install.sh install|uninstall BUILD_DIR PREFIX   (DESTDIR from the
#   environment, as make passes it)
set -euo pipefail
action=${1:?install or uninstall}
build=${2:?build directory}
prefix=${3:?prefix}
src=$(cd "$(dirname "$0")/.." && pwd)
root="${DESTDIR:-}$prefix"
bindir="$root/bin"
apps="$root/share/applications"
man1="$root/share/man/man1"
share="$root/share/quib"
icons="$root/share/icons/hicolor"

case $prefix in
  /*) ;;
  *) echo "install: PREFIX must be an absolute path, not \"$prefix\"" >&2; exit 2 ;;
esac

case $action in
  install)
    if [ ! -x "$build/quib" ]; then
      echo "install: no quib in $build; run make install (it builds first)" >&2
      exit 1
    fi
    # The icon at each size the build made (BUILD_DIR/icons/SIZE/quib.png).
    pngs=("$build"/icons/*/quib.png)
    if [ ! -f "${pngs[0]}" ]; then
      echo "install: no icons in $build; run make install (it builds first)" >&2
      exit 1
    fi
    install -d "$bindir" "$apps" "$man1" "$share"
    install -m 755 -s "$build/quib" "$bindir/quib"
    if [ -f "$build/quibdib" ] && [ -x "$build/quibdib" ]; then
      install -m 755 -s "$build/quibdib" "$bindir/quibdib"
    fi
    for png in "${pngs[@]}"; do
      size=$(basename "$(dirname "$png")")
      install -d "$icons/$size/apps"
      install -m 644 "$png" "$icons/$size/apps/quib.png"
    done
    # The entry names the installed program, wherever PREFIX put it.
    tmp=$(mktemp)
    trap 'rm -f "$tmp"' EXIT
    sed "s|@BINDIR@|$prefix/bin|g" "$src/dist/quib.desktop.in" >"$tmp"
    install -m 644 "$tmp" "$apps/quib.desktop"
    install -m 644 "$src/dist/quib.1" "$man1/quib.1"
    install -m 644 "$src/dist/quibdib.1" "$man1/quibdib.1"
    install -m 644 "$src/dist/xscreensaver-programs" "$share/xscreensaver-programs"
    ;;
  uninstall)
    rm -f "$bindir/quib" "$bindir/quibdib" "$apps/quib.desktop" \
      "$man1/quib.1" "$man1/quibdib.1" "$share/xscreensaver-programs"
    rm -f "$icons"/*/apps/quib.png
    rmdir "$share" 2>/dev/null || true
    ;;
  *)
    echo "install: install or uninstall, not \"$action\"" >&2
    exit 2
    ;;
esac
