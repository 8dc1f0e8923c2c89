#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures verified registrations of tileback-ranking with wrk and prints the
# medians of the runs: registrations that carry a round id and the round's
# record (60 s rounds at 4-2 played by the built-in player on the simulation
# core, bench/verified), each replayed headless by the server before it is
# kept, on SQLite at 64 keep-alive connections:
#   - the server on one core (taskset -c 0, one event thread): verified
#     registrations a second per core (goal: at least 100);
#   - the server on more cores (0-7 with 12 cores or more, wrk on 8-11; else
#     all): the p99 (goal: under 50 ms), which at 64 connections kept busy is
#     about 64 over the rate;
# then what the server keeps per verified row and the disk a million of them
# take, from SQLite's own page count of each table and index (dbstat) on the
# rows the runs made. The round ids are signed with the server's round key, as
# handed out five minutes before, each used once. Run by scripts/bench after
# the bench build. BENCH_SECONDS (default 5) and BENCH_RUNS (default 3) set
# the length and number of runs.
set -euo pipefail
cd "$(dirname "$0")/.."

server=build/bench/tileback-ranking
bodies_tool=build/bench/verified-bodies
endpoint() { sed -n "s/.*$1 = \"\(.*\)\";/\1/p" protocol/Endpoints.h; }
regist_path=$(endpoint kRegist)
seconds=${BENCH_SECONDS:-5}
runs=${BENCH_RUNS:-3}
connections=64
cores=$(nproc)
wrk_threads=$((cores >= 8 ? 4 : 2))
serve_on=()
load_on=()
io_threads=0
serve_cores=$cores
if [ "$cores" -ge 12 ]; then
    serve_on=(taskset -c 0-7)
    load_on=(taskset -c 8-11)
    io_threads=8
    serve_cores=8
fi
one_core=(taskset -c 0)
players=100000

for tool in wrk sqlite3 taskset; do
    if ! command -v "$tool" >/dev/null; then
        echo "verified_registrations.sh: $tool is missing (scripts/setup installs it)" >&2
        exit 1
    fi
done
for binary in "$server" "$bodies_tool"; do
    if [ ! -x "$binary" ]; then
        echo "verified_registrations.sh: build the bench preset first ($binary is missing)" >&2
        exit 1
    fi
done

work=$(mktemp -d /tmp/tileback-bench-verified-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Starts the server (under the command in "$@"); sets url and adds its pid to pids.
start_server() {
    local name=$1 threads=$2
    shift 2
    "$@" "$server" --listen 127.0.0.1:0 --db "$work/ranking.sqlite3" --token-file "$work/token" \
        --round-key-file "$work/round-key" --scenes scenes-data --flag-on-centre 1000000 \
        --rate 0 --io-threads "$threads" --client-connections 0 \
        --log "$work/$name.log" >"$work/$name.out" 2>&1 &
    pids+=($!)
    local line=""
    for _ in $(seq 600); do
        line=$(sed -n 's/^tileback-ranking: serving \(http:[^ ]*\) .*/\1/p' "$work/$name.out" \
            2>/dev/null || true)
        [ -n "$line" ] && break
        sleep 0.05
    done
    if [ -z "$line" ]; then
        echo "verified_registrations.sh: the server did not start:" >&2
        cat "$work/$name.out" >&2
        exit 1
    fi
    url="${line/<token>/$(cat "$work/token")}"
}

stop_last_server() {
    local pid=${pids[-1]}
    kill -TERM "$pid"
    wait "$pid" || true
    unset 'pids[-1]'
}

# Runs wrk once on the bodies of slice $1; prints "requests/s p50_ms p99_ms non2xx".
measure() {
    local slice=$1 out
    out=$("${load_on[@]}" wrk -t "$wrk_threads" -c "$connections" -d "${seconds}s" --latency \
        --timeout 10s -s "$work/verified.lua" "${url}$regist_path" -- "$work/bodies-$slice")
    echo "$out" | awk '
        function ms(v) {
            if (v ~ /us$/) { sub(/us$/, "", v); return v / 1000 }
            if (v ~ /ms$/) { sub(/ms$/, "", v); return v + 0 }
            if (v ~ /s$/)  { sub(/s$/, "", v);  return v * 1000 }
            return v
        }
        /Requests\/sec:/ { rps = $2 }
        /^ +50%/ { p50 = ms($2) }
        /^ +99%/ { p99 = ms($2) }
        /Non-2xx or 3xx responses:/ { bad = $5 }
        END { printf "%.0f %.3f %.3f %d\n", rps, p50, p99, bad + 0 }'
}

medians() {
    awk '{ for (i = 1; i <= NF; i++) v[i, NR] = $i; n = NR; f = NF }
        END {
            for (i = 1; i <= f; i++) {
                for (j = 1; j <= n; j++) a[j] = v[i, j]
                for (j = 1; j <= n; j++) for (k = j + 1; k <= n; k++) if (a[k] < a[j]) { t = a[j]; a[j] = a[k]; a[k] = t }
                printf "%s%s", (i > 1 ? " " : ""), a[int((n + 1) / 2)]
            }
            printf "\n"
        }'
}

# Each wrk thread sends the lines of the slice's file that are its own, each
# once; a slice is made for one run and holds more than the run can send.
cat >"$work/verified.lua" <<'LUA'
local headers = {["Content-Type"] = "application/x-www-form-urlencoded"}
local counter = 0
setup = function(thread)
    counter = counter + 1
    thread:set("index", counter)
end
init = function(args)
    bodies = {}
    local n = 0
    for line in io.lines(args[1]) do
        n = n + 1
        if n % wrk_threads == index - 1 then
            table.insert(bodies, line)
        end
    end
    next_body = 0
end
request = function()
    next_body = next_body + 1
    if next_body > #bodies then
        next_body = 1
    end
    return wrk.format("POST", nil, headers, bodies[next_body])
end
LUA
sed -i "s/wrk_threads/$wrk_threads/" "$work/verified.lua"

echo "== verified registrations (wrk, $wrk_threads wrk threads, $cores cores, ${seconds} s x $runs runs, medians)"
start_server schema 1
stop_last_server
sqlite3 "$work/ranking.sqlite3" <<SQL
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $players)
INSERT INTO players (id, name, created) SELECT printf('%032x', i), 'p' || i, 0 FROM n;
SQL

# Enough bodies for each run at several times the goal's rate on every core
# it is given; the first start made the round key.
per_run=$((seconds * 300 * serve_cores))
slices=$((2 * runs))
"$bodies_tool" "$work/round-key" scenes-data "$players" $((per_run * slices)) "$work/bodies"
split -n "l/$slices" -d -a 2 "$work/bodies" "$work/bodies-"
rm "$work/bodies"

slice=0
start_server one-core 1 "${one_core[@]}"
# wrk apart from the one core.
one_core_load=("${load_on[@]}")
: >"$work/one-core.txt"
for _ in $(seq "$runs"); do
    measure "$(printf '%02d' "$slice")" >>"$work/one-core.txt"
    slice=$((slice + 1))
done
stop_last_server
start_server usual "$io_threads" "${serve_on[@]}"
: >"$work/usual.txt"
for _ in $(seq "$runs"); do
    measure "$(printf '%02d' "$slice")" >>"$work/usual.txt"
    slice=$((slice + 1))
done
stop_last_server
read -r o_rps o_p50 o_p99 o_bad < <(medians <"$work/one-core.txt")
read -r u_rps u_p50 u_p99 u_bad < <(medians <"$work/usual.txt")

db="$work/ranking.sqlite3"
verified=$(sqlite3 "$db" "SELECT count(*) FROM bests WHERE verified = 1")
kept=$(sqlite3 "$db" "SELECT count(*) FROM round_records")
used=$(sqlite3 "$db" "SELECT count(*) FROM used_rounds")
record_bytes=$(sqlite3 "$db" "SELECT avg(length(record)) FROM round_records")
# Pages of each table and index, by what they hold.
size() { sqlite3 "$db" "SELECT coalesce(sum(pgsize), 0) FROM dbstat WHERE name IN ($1)"; }
records_b=$(size "'round_records', 'round_records_public'")
bests_b=$(size "'bests', 'bests_order', 'bests_player'")
used_b=$(size "'used_rounds', 'used_rounds_issued'")
bests_rows=$(sqlite3 "$db" "SELECT count(*) FROM bests")

row() { printf "  %-44s %9s %9s %9s %7s\n" "$@"; }
per() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", a / b }'; }
echo
row "" "req/s" "p50 ms" "p99 ms" "non-2xx"
echo "verified registrations, $regist_path, 64 connections, SQLite"
row "one core" "$o_rps" "$o_p50" "$o_p99" "$o_bad"
row "$serve_cores cores" "$u_rps" "$u_p50" "$u_p99" "$u_bad"
echo "  $o_rps a second on one core, $(per "$u_rps" "$serve_cores") a core on $serve_cores (goal: at least 100); p99 $u_p99 ms (goal: under 50 ms)"
echo "what is kept per verified row ($verified rows verified, $kept records kept, $used round ids used)"
echo "  its record: $(per "$records_b" "$kept") bytes on disk (the record itself $(per "$record_bytes" 1) bytes)"
echo "  its row of bests with its indexes: $(per "$bests_b" "$bests_rows") bytes"
echo "  a used round id: $(per "$used_b" "$used") bytes, until it expires"
total=$(awk -v r="$records_b" -v k="$kept" -v b="$bests_b" -v n="$bests_rows" \
    'BEGIN { printf "%.0f", (r / k + b / n) * 1000000 / 1048576 }')
echo "  a million verified rows: about $total MiB (records and bests), besides the used ids of the last half hour"
