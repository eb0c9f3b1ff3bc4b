#!/usr/bin/env bash
# The install rules and the Debian package: the files a user gets and where, every program's
# manual page as man renders it (with the version and the guide at the prefix installed to)
# and its --version, the desktop entries and the icon (desktop-file-validate without a word),
# the copyright file and changelog, lintian without an error or a warning, and the package's
# dependencies on what every program loads. The programs are whatever the install puts in bin.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/morz-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
for tool in desktop-file-validate lintian dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps.sh test installs it)"
done
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project(morz VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")

cmake --install "$build" --prefix "$work/usr" >/dev/null
want="usr/bin/morz
usr/bin/morz-callsigns
usr/bin/morz-progress
usr/share/applications/morz.desktop
usr/share/icons/hicolor/scalable/apps/morz.svg
usr/share/doc/morz/README.md
usr/share/doc/morz/copyright
usr/share/doc/morz/changelog.gz
usr/share/doc/morz/doc/timing.md
usr/share/man/man1/morz-callsigns.1.gz
usr/share/man/man1/morz-progress.1.gz
usr/share/man/man1/morz.1.gz"
got=$(cd "$work" && find usr -type f | sort)
for f in $want; do grep -qx "$f" <<<"$got" || fail "not installed: $f (installed: $got)"; done
programs=$(cd "$work/usr/bin" && ls)
# Every page the README links to, and every picture those pages show, is installed beside it.
links=$(grep -o '](doc/[^)]*\.md)' "$source_dir/README.md" | sed 's/^](//; s/)$//' | sort -u)
[ -n "$links" ] || fail "the README links to no page under doc/"
for link in $links; do
  [ -f "$work/usr/share/doc/morz/$link" ] || fail "the README links to $link, which is not installed"
  for picture in $(grep -o '](\([^)]*\.png\))' "$source_dir/$link" | sed 's/^](//; s/)$//'); do
    [ -f "$work/usr/share/doc/morz/doc/$picture" ] || fail "$link shows $picture, which is not installed"
  done
done

# Each program: a manual page that renders without a warning, names its sections, carries the
# version, and a --version that answers.
for page in $programs; do
  [ -f "$work/usr/share/man/man1/$page.1.gz" ] || fail "$page has no manual page"
  out=$(MANWIDTH=80 man --warnings -l "$work/usr/share/man/man1/$page.1.gz" 2>"$work/warn")
  [ ! -s "$work/warn" ] || fail "man warns on $page.1: $(cat "$work/warn")"
  grep -q "@" <<<"$out" && fail "$page.1 has a placeholder: $(grep @ <<<"$out")"
  tail -1 <<<"$out" | grep -q "^morz $version " || fail "$page.1 does not show the version $version: $(tail -1 <<<"$out")"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS"; do
    grep -q "^$section" <<<"$out" || fail "$page.1 has no $section section"
  done
  "$work/usr/bin/$page" --version </dev/null | grep -q "$version" || fail "$page --version does not answer $version"
done
# The source pages read with man -l show no placeholder either.
for page in $programs; do
  MANWIDTH=80 man -l "$source_dir/doc/$page.1" 2>/dev/null | grep -q "@" && fail "doc/$page.1 shows a placeholder"
done
out=$(MANWIDTH=80 man -l "$work/usr/share/man/man1/morz.1.gz")
for section in ENVIRONMENT FILES KEYS; do grep -q "^$section" <<<"$out" || fail "morz.1 has no $section"; done
for word in --help --version --desktop -BEEP MORZ_AUDIO MORZ_BAND MORZ_PRINTER MORZ_XMS MORZ_SCREEN MORZ_ROWS MORZ_SOUNDBOARD \
            NO_COLOR rufzfile.dta MORZ.INI; do
  grep -q -- "$word" <<<"$out" || fail "morz.1 does not mention $word"
done
grep -q "$work/usr/share/doc/morz/README.md" <<<"$out" || fail "morz.1 does not name the guide where it is installed"

# The desktop entries: valid without a hint, a command and an icon of the package.
for entry in "$work"/usr/share/applications/*.desktop; do
  report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate $entry: $report"
  [ -z "$report" ] || fail "desktop-file-validate $entry: $report"
  command=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$work/usr/bin/$command" ] || fail "$entry starts $command, which is not in the package"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -f "$work/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "$entry has no icon of its own ($icon)"
done

# The copyright file names the licence; the changelog is of this version.
grep -q '^License: GPL-2+' "$work/usr/share/doc/morz/copyright" || fail "the copyright file names no licence"
zcat "$work/usr/share/doc/morz/changelog.gz" | head -1 | grep -q "^morz ($version)" ||
  fail "the changelog's first entry is not $version: $(zcat "$work/usr/share/doc/morz/changelog.gz" | head -1)"

# The Debian package holds the same files, passes lintian and depends on the libraries every
# program loads.
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null)
deb=$(ls "$work"/pkg/morz_*.deb)
files=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' | grep -v '/$' | sort)
for f in $want; do grep -qx "$f" <<<"$files" || fail "not in the package: $f"; done
findings=$(lintian "$deb" 2>&1 | grep -E '^(E|W):' || true)
[ -z "$findings" ] || fail "lintian: $findings"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
grep -qiE 'localhost|placeholder|@example\.(com|org)' <<<"$maintainer" && fail "the maintainer is a placeholder: $maintainer"
depends=$(dpkg-deb -f "$deb" Depends)
for program in $programs; do
  for lib in $(readelf -d "$build/$program" | awk '/NEEDED/ {gsub(/[][]/, "", $5); print $5}'); do
    path=$(ldd "$build/$program" | awk -v l="$lib" '$1 == l {print $3}')
    pkg=""
    real=$(readlink -f "$path")
    for p in "$path" "$real" "${path#/usr}" "${real#/usr}" "/usr$path" "/usr$real"; do
      pkg=$(dpkg -S "$p" 2>/dev/null | head -1 | cut -d: -f1) && [ -n "$pkg" ] && break
    done
    [ -n "$pkg" ] || fail "no Debian package holds $lib ($path)"
    grep -q "$pkg" <<<"$depends" || fail "the package does not depend on $pkg (for $lib of $program): $depends"
  done
done
echo "package: $(basename "$deb"), Depends: $depends"
