#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build in BUILD_DIR into a throwaway prefix, as `cmake --install`
# does for a packager, and checks the tree a desktop and a packager expect:
# the programs, the scene data, the desktop entry and the AppStream metainfo
# (which desktop-file-validate and appstreamcli accept), the icons, the man
# pages and the licences; the installed programs answer --version with
# VERSION, and the installed game runs from / to a screenshot. Exits 77 (skipped) when the validators are not installed
# (scripts/test installs them).
#
#   tests/install/install-tree.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
app_id=io.github.tileback.Tileback

for tool in desktop-file-validate appstreamcli; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "install-tree: skipped: no $tool (scripts/test installs desktop-file-utils and appstream)"
        exit 77
    fi
done

prefix=$(mktemp -d "${TMPDIR:-/tmp}/tileback-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

status=0
fail() {
    echo "install-tree: FAILED: $*" >&2
    status=1
}

expected=(
    bin/tileback
    share/tileback/scenes-data/Title.json
    share/tileback/fonts/NotoSansCJKjp-Regular.otf
    share/tileback/fonts/NotoSansCJKjp-Bold.otf
    share/tileback/fonts/OFL.txt
    share/applications/$app_id.desktop
    share/metainfo/$app_id.metainfo.xml
    share/icons/hicolor/scalable/apps/$app_id.svg
    share/man/man6/tileback.6.gz
    share/doc/tileback/LICENSE
    share/doc/tileback/THIRD-PARTY.md
)
for size in 48 64 128 192 256 512; do
    expected+=(share/icons/hicolor/${size}x${size}/apps/$app_id.png)
done
if [ -e "$build/tileback-ranking" ]; then
    expected+=(bin/tileback-ranking share/man/man8/tileback-ranking.8.gz share/doc/tileback-ranking/LICENSE)
fi
for f in "${expected[@]}"; do
    [ -f "$prefix/$f" ] || fail "the install has no $f"
done

# Each PNG is the size its folder says: the first bytes of its IHDR.
for size in 48 64 128 192 256 512; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    [ -f "$png" ] || continue
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
    [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the ${size}x${size} icon is ${w}x${h}"
done

desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate --no-net --pedantic --explain "$prefix/share/metainfo/$app_id.metainfo.xml" ||
    fail "appstreamcli rejects the metainfo"

for program in tileback tileback-ranking; do
    [ -x "$prefix/bin/$program" ] || continue
    said=$(cd / && "$prefix/bin/$program" --version) || fail "$program --version exits $?"
    [ "$said" = "$program $version" ] || fail "$program --version says \"$said\", not \"$program $version\""
done

# The installed game finds its data where it was installed, from any working
# directory and without --scenes-dir, although the prefix it was built for is
# elsewhere: the whole tree moved together. It draws with the fonts installed
# with it: fontconfig, pointed at an empty configuration, has none to give.
shot=$prefix/title.png
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$prefix/empty-fonts.conf"
if ! (cd / && FONTCONFIG_FILE="$prefix/empty-fonts.conf" "$prefix/bin/tileback" --headless --scene Title --seconds 1 --screenshot "$shot" --at 0.5 \
    --data-dir "$prefix/data" --base-url http://127.0.0.1:9/); then
    fail "the installed game does not run from /"
elif [ ! -s "$shot" ]; then
    fail "the installed game made no screenshot"
fi

# The man pages are well-formed roff, when man is there to say so.
if command -v man >/dev/null 2>&1; then
    for page in "$prefix"/share/man/man*/*.gz; do
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man cannot show $page"
        [ -z "$warnings" ] || fail "man warns about $page: $warnings"
    done
fi
exit $status
