#!/usr/bin/env bash
# make install lays out exactly its files under DESTDIR and PREFIX (default
# /usr/local): the programs stripped, the icon in the hicolor theme under
# the name the desktop entry gives, which validates, both manual pages
# rendering without warnings, quib's naming every variable of the README;
# and make uninstall takes everything away again.
set -euo pipefail
src=${1:?source dir}
build=${2:?build dir}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

check_prefix() {
  local dest=$1 prefix=$2
  shift 2
  local want=(bin/quib bin/quibdib share/applications/quib.desktop
    share/man/man1/quib.1 share/man/man1/quibdib.1
    share/quib/xscreensaver-programs)
  local size
  for size in 32 64 128; do
    want+=("share/icons/hicolor/${size}x$size/apps/quib.png")
  done
  local expected got
  expected=$(printf "$dest$prefix/%s\n" "${want[@]}" | sort)
  got=$(find "$dest" -type f | sort)
  [ "$got" = "$expected" ] || fail "installed files:
$got
wanted:
$expected"
  local root=$dest$prefix program
  for program in quib quibdib; do
    [ -x "$root/bin/$program" ] || fail "$program is not executable"
    if readelf -S "$root/bin/$program" | grep -qE '\.(symtab|debug_info)'; then
      fail "$program is not stripped"
    fi
  done
  [ "$("$root/bin/quib" --version)" = "quib 1.0" ] ||
    fail "the stripped quib does not run"
  local entry=$root/share/applications/quib.desktop
  grep -qx "Exec=$prefix/bin/quib /c" "$entry" ||
    fail "the desktop entry does not run $prefix/bin/quib /c"
  grep -qx "Icon=quib" "$entry" || fail "the desktop entry names no icon quib"
  desktop-file-validate "$entry" || fail "desktop-file-validate"
  for size in 32 64 128; do
    [ "$(identify -format '%m %wx%h' \
      "$root/share/icons/hicolor/${size}x$size/apps/quib.png")" = \
      "PNG ${size}x$size" ] || fail "the ${size}x$size icon is no such PNG"
  done
  local page warnings
  for page in quib quibdib; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l \
      "$root/share/man/man1/$page.1" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page.1 warnings: $warnings"
    LC_ALL=C.UTF-8 man -l "$root/share/man/man1/$page.1" 2>/dev/null |
      grep -q "EXIT STATUS" || fail "$page.1 does not render"
  done
  LC_ALL=C.UTF-8 man -l "$root/share/man/man1/quib.1" 2>/dev/null |
    grep -q "quibdib(1)" || fail "quib.1 does not point to quibdib(1)"
}

# Every variable of the README's table has its entry in quib.1.
for variable in $(sed -n 's/^| `\([A-Z_]*\)[=`].*/\1/p' "$src/README.md"); do
  grep -q "^\.BI\? $variable" "$src/dist/quib.1" ||
    fail "quib.1 does not name $variable"
done

# The default prefix.
make -s -C "$src" install BUILD="$build" DESTDIR="$tmp/a" INSTALL_PREBUILT=1
check_prefix "$tmp/a" /usr/local
make -s -C "$src" uninstall BUILD="$build" DESTDIR="$tmp/a"
[ -z "$(find "$tmp/a" -type f)" ] || fail "uninstall left: $(find "$tmp/a" -type f)"
[ ! -e "$tmp/a/usr/local/share/quib" ] || fail "uninstall left share/quib"

# A prefix of one's own; what else lies there stays.
mkdir -p "$tmp/b/opt/quib/bin"
make -s -C "$src" install BUILD="$build" DESTDIR="$tmp/b" PREFIX=/opt/quib \
  INSTALL_PREBUILT=1
check_prefix "$tmp/b" /opt/quib
echo keep >"$tmp/b/opt/quib/bin/other"
make -s -C "$src" uninstall BUILD="$build" DESTDIR="$tmp/b" PREFIX=/opt/quib
[ "$(find "$tmp/b" -type f)" = "$tmp/b/opt/quib/bin/other" ] ||
  fail "uninstall touched other files: $(find "$tmp/b" -type f)"

# A relative prefix is refused.
if make -s -C "$src" install BUILD="$build" DESTDIR="$tmp/c" PREFIX=usr \
  INSTALL_PREBUILT=1 2>/dev/null; then
  fail "a relative PREFIX was accepted"
fi
echo "install: ok"
