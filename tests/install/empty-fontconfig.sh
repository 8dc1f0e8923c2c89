#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game draws with its own fonts, so a machine without any font draws the
# same: screenshots of the title and the ranking scene (Japanese text) taken
# with fontconfig pointed at an empty configuration are the very pictures
# taken with the machine's own fonts.
#
#   tests/install/empty-fontconfig.sh GAME
set -euo pipefail
game=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tileback-fonts-XXXXXX")
trap 'rm -rf "$work"' EXIT
printf '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig></fontconfig>\n' \
    >"$work/empty.conf"

status=0
for scene in Title Ranking; do
    for fonts in machine none; do
        env=()
        if [ "$fonts" = none ]; then
            env=(FONTCONFIG_FILE="$work/empty.conf" FONTCONFIG_PATH="$work")
        fi
        if ! env "${env[@]}" "$game" --headless --scene "$scene" --seconds 1.5 \
            --screenshot "$work/$scene-$fonts.png" --at 1 --data-dir "$work/data-$fonts" \
            --base-url http://127.0.0.1:9/; then
            echo "empty-fontconfig: FAILED: the $scene scene does not draw with fonts: $fonts" >&2
            status=1
        fi
    done
    if [ $status -eq 0 ] && ! cmp -s "$work/$scene-machine.png" "$work/$scene-none.png"; then
        echo "empty-fontconfig: FAILED: the $scene scene draws otherwise without the machine's fonts" >&2
        status=1
    fi
done
exit $status
