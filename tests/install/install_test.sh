#!/usr/bin/env bash
# make install lays out exactly its files under DESTDIR and PREFIX (default
# /usr/local), the man page renders without warnings, the desktop entry
# validates, and make uninstall takes everything away again.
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
  local want=(bin/quib share/applications/quib.desktop share/man/man1/quib.1
    share/quib/xscreensaver-programs)
  want+=(bin/quibdib)
  local expected got
  expected=$(printf "$dest$prefix/%s\n" "${want[@]}" | sort)
  got=$(find "$dest" -type f | sort)
  [ "$got" = "$expected" ] || fail "installed files:
$got
wanted:
$expected"
  [ -x "$dest$prefix/bin/quib" ] || fail "quib is not executable"
  grep -qx "Exec=$prefix/bin/quib /c" "$dest$prefix/share/applications/quib.desktop" ||
    fail "the desktop entry does not run $prefix/bin/quib /c"
  desktop-file-validate "$dest$prefix/share/applications/quib.desktop" ||
    fail "desktop-file-validate"
  local warnings
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l \
    "$dest$prefix/share/man/man1/quib.1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man page warnings: $warnings"
  LC_ALL=C.UTF-8 man -l "$dest$prefix/share/man/man1/quib.1" 2>/dev/null |
    grep -q "EXIT STATUS" || fail "the man page does not render"
}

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
