#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the Debian packages of the build in BUILD_DIR (configured with
# -DCMAKE_INSTALL_PREFIX=/usr) with `cpack -G DEB`, checks what they say of
# themselves (dpkg-deb --info, and lintian's errors), installs both into a
# throwaway root with `dpkg --root`, and runs the game installed there,
# headless and with no font of the machine's, to a screenshot. Prints each
# package's size.
#
#   tests/install/packages.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tileback-packages-XXXXXX")
trap 'rm -rf "$work"' EXIT

status=0
fail() {
    echo "packages: FAILED: $*" >&2
    status=1
}

(cd "$build" && rm -f ./*.deb && cpack -G DEB >"$work/cpack.log" 2>&1) || {
    cat "$work/cpack.log"
    echo "packages: FAILED: cpack -G DEB" >&2
    exit 1
}
game=$(ls "$build"/tileback_*.deb)
server=$(ls "$build"/tileback-ranking_*.deb)

depends() { dpkg-deb --field "$1" Depends; }
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libcurl4 libfontconfig1; do
    depends "$game" | grep -q "\b$lib\b" || fail "tileback does not depend on $lib: $(depends "$game")"
done
for lib in libsqlite3-0 libpq5; do
    depends "$server" | grep -q "\b$lib\b" || fail "tileback-ranking does not depend on $lib: $(depends "$server")"
    ! depends "$game" | grep -q "\b$lib\b" || fail "the game depends on the server's $lib"
done
for deb in "$game" "$server"; do
    echo "packages: $(basename "$deb"): $(stat -c %s "$deb") bytes, installed $(dpkg-deb --field "$deb" Installed-Size) KiB"
    echo "packages:   Depends: $(depends "$deb")"
done
dpkg-deb --contents "$game" >"$work/game.contents"
dpkg-deb --contents "$server" >"$work/server.contents"
for f in /usr/bin/tileback /usr/share/tileback/fonts/NotoSansCJKjp-Regular.otf /usr/share/tileback/fonts/OFL.txt \
    /usr/share/tileback/scenes-data/Title.json /usr/share/applications/io.github.tileback.Tileback.desktop \
    /usr/share/man/man6/tileback.6.gz; do
    grep -q " \.$f\$" "$work/game.contents" || fail "tileback holds no $f"
done
for f in /usr/bin/tileback-ranking /usr/share/man/man8/tileback-ranking.8.gz; do
    grep -q " \.$f\$" "$work/server.contents" || fail "tileback-ranking holds no $f"
done

# lintian's errors fail; its warnings are shown.
if command -v lintian >/dev/null 2>&1; then
    lintian --tag-display-limit 0 "$game" "$server" >"$work/lintian.log" 2>&1 || true
    sed 's/^/packages: lintian: /' "$work/lintian.log"
    if grep -q '^E:' "$work/lintian.log"; then
        fail "lintian finds errors"
    fi
fi

# Installed into a root of their own, beside nothing else: their
# dependencies are the machine's, so dpkg is told not to look for them there.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/log"
: >"$root/var/lib/dpkg/status"
dpkg --root="$root" --log="$root/var/log/dpkg.log" --force-depends -i "$game" "$server" \
    >"$work/dpkg.log" 2>&1 || {
    cat "$work/dpkg.log"
    fail "dpkg --root cannot install the packages"
}
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$work/empty-fonts.conf"
shot=$work/installed.png
if ! (cd / && FONTCONFIG_FILE="$work/empty-fonts.conf" "$root/usr/bin/tileback" --headless --scene Main \
    --autoplay --seconds 3 --screenshot "$shot" --at 2 --data-dir "$work/data" \
    --base-url http://127.0.0.1:9/); then
    fail "the installed game does not run"
elif [ ! -s "$shot" ]; then
    fail "the installed game made no screenshot"
fi
[ "$("$root/usr/bin/tileback-ranking" --version)" = "tileback-ranking $(dpkg-deb --field "$server" Version)" ] ||
    fail "the installed server does not say its package's version"
exit $status
