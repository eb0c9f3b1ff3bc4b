#!/usr/bin/env bash
# The install rules and the Debian package: the files a user gets and where, the manual pages
# as man renders them, the desktop entry, and the package's dependencies.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/morz-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$work/usr" >/dev/null
want="usr/bin/morz
usr/bin/morz-callsigns
usr/bin/morz-progress
usr/share/applications/morz.desktop
usr/share/doc/morz/README.md
usr/share/doc/morz/doc/timing.md
usr/share/man/man1/morz-callsigns.1.gz
usr/share/man/man1/morz-progress.1.gz
usr/share/man/man1/morz.1.gz"
got=$(cd "$work" && find usr -type f | sort)
for f in $want; do grep -qx "$f" <<<"$got" || fail "not installed: $f (installed: $got)"; done
# Every page the README links to, and every picture those pages show, is installed beside it.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
links=$(grep -o '](doc/[^)]*\.md)' "$source_dir/README.md" | sed 's/^](//; s/)$//' | sort -u)
[ -n "$links" ] || fail "the README links to no page under doc/"
for link in $links; do
  [ -f "$work/usr/share/doc/morz/$link" ] || fail "the README links to $link, which is not installed"
  for picture in $(grep -o '](\([^)]*\.png\))' "$source_dir/$link" | sed 's/^](//; s/)$//'); do
    [ -f "$work/usr/share/doc/morz/doc/$picture" ] || fail "$link shows $picture, which is not installed"
  done
done

# The manual pages render without a warning and name what they must.
for page in morz morz-callsigns morz-progress; do
  out=$(MANWIDTH=80 man --warnings -l "$work/usr/share/man/man1/$page.1.gz" 2>"$work/warn")
  [ ! -s "$work/warn" ] || fail "man warns on $page.1: $(cat "$work/warn")"
  grep -q "@VERSION@" <<<"$out" && fail "$page.1 has no version"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS"; do
    grep -q "^$section" <<<"$out" || fail "$page.1 has no $section section"
  done
done
out=$(MANWIDTH=80 man -l "$work/usr/share/man/man1/morz.1.gz")
for section in ENVIRONMENT FILES KEYS; do grep -q "^$section" <<<"$out" || fail "morz.1 has no $section"; done
for word in --help --version -BEEP MORZ_AUDIO MORZ_PRINTER MORZ_XMS NO_COLOR rufzfile.dta MORZ.INI; do
  grep -q -- "$word" <<<"$out" || fail "morz.1 does not mention $word"
done

# The desktop entry starts the trainer in a terminal.
entry="$work/usr/share/applications/morz.desktop"
grep -qx 'Type=Application' "$entry" || fail "desktop entry: Type"
grep -qx 'Terminal=true' "$entry" || grep -q '^Exec=env MORZ_SCREEN=window morz' "$entry" || fail "desktop entry: Terminal"
grep -q '^Exec=.*morz' "$entry" || fail "desktop entry: Exec"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry" || fail "desktop-file-validate"; fi

# The Debian package holds the same files and depends on the libraries the program loads.
if ! command -v dpkg-shlibdeps >/dev/null; then echo "SKIP: dpkg-dev is not installed"; exit 0; fi
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null)
deb=$(ls "$work"/pkg/morz_*.deb)
files=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' | grep -v '/$' | sort)
for f in $want; do grep -qx "$f" <<<"$files" || fail "not in the package: $f"; done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in $(readelf -d "$build/morz" | awk '/NEEDED/ {gsub(/[][]/, "", $5); print $5}'); do
  path=$(ldd "$build/morz" | awk -v l="$lib" '$1 == l {print $3}')
  pkg=""
  real=$(readlink -f "$path")
  for p in "$path" "$real" "${path#/usr}" "${real#/usr}" "/usr$path" "/usr$real"; do
    pkg=$(dpkg -S "$p" 2>/dev/null | head -1 | cut -d: -f1) && [ -n "$pkg" ] && break
  done
  [ -n "$pkg" ] || fail "no Debian package holds $lib ($path)"
  grep -q "$pkg" <<<"$depends" || fail "the package does not depend on $pkg (for $lib): $depends"
done
echo "package: $(basename "$deb"), Depends: $depends"
