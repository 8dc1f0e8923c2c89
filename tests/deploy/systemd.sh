#!/usr/bin/env bash
# The systemd unit of deploy/ as systemd itself reads it: systemd-analyze
# verify must accept it without a word (it warns of unknown keys and bad
# values but still exits 0, so any output fails), with the hardening a
# public server needs, and the configuration file it names must be one the
# server takes. Usage: systemd.sh SOURCE_DIR SERVER_BINARY. Exits 77
# (skipped) when systemd-analyze is missing and cannot be installed here.
set -euo pipefail
source_dir=$1
server=$2
unit=$source_dir/deploy/tileback-ranking.service

if ! command -v systemd-analyze >/dev/null 2>&1; then
    if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
        echo "systemd.sh: installing systemd for systemd-analyze"
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends systemd \
            >/dev/null 2>&1 || true
    fi
fi
if ! command -v systemd-analyze >/dev/null 2>&1; then
    echo "systemd.sh: SKIPPED: systemd-analyze is missing and could not be installed," \
        "so the unit is not verified"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The unit as installed, with the server where this build has it.
sed "s#/usr/local/bin/tileback-ranking#$server#" "$unit" >"$work/tileback-ranking.service"
status=0
if ! said=$(systemd-analyze verify "$work/tileback-ranking.service" 2>&1) || [ -n "$said" ]; then
    echo "systemd.sh: FAILED: systemd-analyze verify: ${said:-(exit status only)}"
    status=1
fi
for line in DynamicUser=yes ProtectSystem=strict StateDirectory=tileback-ranking \
    NoNewPrivileges=yes "ExecReload=/bin/kill -HUP \$MAINPID"; do
    if ! grep -qxF "$line" "$unit"; then
        echo "systemd.sh: FAILED: the unit lacks $line"
        status=1
    fi
done
# The configuration file the unit names (its copy in deploy/) is one the server takes.
if ! said=$(TILEBACK_RANKING_DATA_DIR=$work/data "$server" \
    --config "$source_dir/deploy/ranking.conf" --print-data-dir 2>&1); then
    echo "systemd.sh: FAILED: deploy/ranking.conf: $said"
    status=1
fi
[ "$status" -eq 0 ] && echo "systemd.sh: the unit and its configuration are sound"
exit "$status"
