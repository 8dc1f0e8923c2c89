#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures tileback-ranking over HTTP with wrk (Debian's) and prints the
# medians of the runs:
#   - home/ranking.json with 1,000,000 stored rows, side by side in the same
#     run with nginx (Debian's) serving the same JSON as a static file, at 64
#     and at 1,000 keep-alive connections;
#   - registrations (home/regist_if_new_record.json) on SQLite and on
#     PostgreSQL (a throwaway cluster, default durability settings), at 64
#     and 1,000 connections;
#   - a fresh request from another address while 10,000 idle connections and
#     500 slow clients from 50 addresses are open (bench/crowd), and the
#     server's peak memory then;
#   - 1, 2 and 4 processes on one PostgreSQL database behind nginx:
#     registrations and ranking reads a second, and how soon a registration
#     through one process shows in another.
# With 12 cores or more, the server and nginx each get the same 4 and wrk 4
# others. Run by scripts/bench after the bench build. BENCH_SECONDS
# (default 5) and BENCH_RUNS (default 3) set the length and number of runs.
set -euo pipefail
cd "$(dirname "$0")/.."

server=build/bench/tileback-ranking
# The endpoints' paths, as the game and the server spell them.
endpoint() { sed -n "s/.*$1 = \"\(.*\)\";/\1/p" protocol/Endpoints.h; }
ranking_path=$(endpoint kRanking)
regist_path=$(endpoint kRegist)
seconds=${BENCH_SECONDS:-5}
runs=${BENCH_RUNS:-3}
connections=64
cores=$(nproc)
wrk_threads=$((cores >= 8 ? 4 : 2))
# The server and nginx on the same CPUs, wrk on others, where there are enough.
serve_on=()
load_on=()
io_threads=0
nginx_workers=auto
if [ "$cores" -ge 12 ]; then
    serve_on=(taskset -c 0-3)
    load_on=(taskset -c 4-7)
    io_threads=4
    nginx_workers=4
fi
crowd=build/bench/ranking-crowd
players=111112 # nine chain-and-N rows each: 1,000,008 rows, 1,000,000 seeded
rows=1000000

for tool in wrk nginx sqlite3 curl; do
    if ! command -v "$tool" >/dev/null; then
        echo "ranking_server.sh: $tool is missing (scripts/setup installs it)" >&2
        exit 1
    fi
done
if [ ! -x "$server" ]; then
    echo "ranking_server.sh: build the release preset first ($server is missing)" >&2
    exit 1
fi
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)

work=$(mktemp -d /tmp/tileback-bench-XXXXXX)
chmod 755 "$work"
pids=()
pg_started=0
as_postgres=()
if [ "$(id -u)" -eq 0 ]; then
    as_postgres=(runuser -u postgres --)
fi
cleanup() {
    for pid in "${pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [ "$pg_started" -eq 1 ]; then
        "${as_postgres[@]}" "$pg_bin/pg_ctl" -D "$work/pg/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Below the kernel's range for outgoing connections.
free_port() {
    local port
    while true; do
        port=$((20000 + RANDOM % 12000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return
        fi
    done
}

# Starts the server on DB; sets url (with the token) and adds its pid to pids.
start_server() {
    local db=$1 name=$2
    "${serve_on[@]}" "$server" --listen 127.0.0.1:0 --db "$db" --token-file "$work/token" \
        --rate 0 --io-threads "$io_threads" --client-connections "${per_client:-0}" \
        ${unverified:+--unverified "$unverified"} \
        --log "$work/$name.log" >"$work/$name.out" 2>&1 &
    pids+=($!)
    server_pid=$!
    local line=""
    for _ in $(seq 600); do
        # The server's shell may not have made its output file yet.
        line=$(sed -n 's/^tileback-ranking: serving \(http:[^ ]*\) .*/\1/p' "$work/$name.out" \
            2>/dev/null || true)
        [ -n "$line" ] && break
        sleep 0.05
    done
    if [ -z "$line" ]; then
        echo "ranking_server.sh: the server did not start:" >&2
        cat "$work/$name.out" >&2
        exit 1
    fi
    url="${line/<token>/$(cat "$work/token")}"
    server_port=$(printf '%s' "$line" | sed -n 's#^http://127.0.0.1:\([0-9]*\)/.*#\1#p')
}

stop_last_server() {
    local pid=${pids[-1]}
    kill -TERM "$pid"
    wait "$pid" || true
    unset 'pids[-1]'
}

# Runs wrk once; prints "requests/s p50_ms p99_ms non2xx".
measure() {
    local out
    out=$("${load_on[@]}" wrk -t "$wrk_threads" -c "$connections" -d "${seconds}s" --latency \
        --timeout 10s "$@")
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

# Prints the median of each column of the lines on standard input.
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

cat >"$work/register.lua" <<EOF
-- One registration a request, for a random seeded player, setting and score
-- (every score under the lowest bound, 4-2's).
local settings = {"4-2", "4-3", "4-4", "5-2", "5-3", "5-4", "6-2", "6-3", "6-4"}
local headers = {["Content-Type"] = "application/x-www-form-urlencoded"}
local counter = 0
setup = function(thread)
    counter = counter + 1
    thread:set("seed", counter)
end
init = function()
    math.randomseed(os.time() * 1000 + seed)
end
request = function()
    local body = "id=" .. string.format("%032x", math.random(1, $players)) ..
        "&chainAndN=" .. settings[math.random(1, 9)] .. "&score=" .. math.random(0, 15000)
    return wrk.format("POST", nil, headers, body)
end
EOF

cat >"$work/ranking-for.lua" <<EOF
-- The ranking as a random seeded player asks for it (a POST of the id, as
-- the game sends it): the shared rows, and the player's own hidden ones.
local headers = {["Content-Type"] = "application/x-www-form-urlencoded"}
local counter = 0
setup = function(thread)
    counter = counter + 1
    thread:set("seed", counter)
end
init = function()
    math.randomseed(os.time() * 1000 + seed)
end
request = function()
    return wrk.format("POST", nil, headers, "id=" .. string.format("%032x", math.random(1, $players)))
end
EOF

pinned=""
[ "$io_threads" -gt 0 ] && pinned=", server and nginx each on CPUs 0-3, wrk on 4-7"
echo "== ranking server (wrk, $wrk_threads wrk threads, $cores cores$pinned, ${seconds} s x $runs runs, medians)"

# SQLite: the server makes the tables, then the rows are seeded directly, as
# replayed rounds (the public ranking shows no others by default); the
# registrations measured are unverified ones, kept beside them.
db="$work/ranking.sqlite3"
start_server "$db" sqlite-schema
stop_last_server
sqlite3 "$db" <<SQL
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $players)
INSERT INTO players (id, name, created) SELECT printf('%032x', i), 'p' || i, 0 FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < $rows - 1)
INSERT INTO bests (player_id, chain_n, score, reached, verified)
SELECT printf('%032x', i / 9 + 1), (4 + (i % 9) / 3) || '-' || (2 + i % 3),
       abs(random()) % 15000, i + 1, 1 FROM n;
UPDATE meta SET value = $rows WHERE key = 'version';
COMMIT;
SQL
echo "seeded $(sqlite3 "$db" 'SELECT count(*) FROM bests') rows"

start_server "$db" sqlite
mkdir -p "$(dirname "$work/www/$ranking_path")"
curl -sf "${url}$ranking_path" >"$work/www/$ranking_path"
chmod -R a+rX "$work/www"
nginx_port=$(free_port)
cat >"$work/nginx.conf" <<EOF
worker_processes $nginx_workers;
worker_rlimit_nofile 20000;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 4096; }
http {
    types { application/json json; }
    access_log $work/nginx-access.log combined buffer=64k flush=1s;
    sendfile on;
    tcp_nopush on;
    tcp_nodelay on;
    keepalive_requests 100000;
    client_body_temp_path $work/nginx-body;
    proxy_temp_path $work/nginx-proxy;
    fastcgi_temp_path $work/nginx-fastcgi;
    uwsgi_temp_path $work/nginx-uwsgi;
    scgi_temp_path $work/nginx-scgi;
    server {
        listen 127.0.0.1:$nginx_port;
        root $work/www;
    }
}
EOF
"${serve_on[@]}" nginx -p "$work" -c "$work/nginx.conf" -g "daemon off;" 2>>"$work/nginx-error.log" &
pids+=($!)
sleep 0.5
static="http://127.0.0.1:$nginx_port/$ranking_path"
if ! cmp -s <(curl -sf "$static") <(curl -sf "${url}$ranking_path"); then
    echo "ranking_server.sh: nginx does not serve the same JSON" >&2
    exit 1
fi
echo "ranking.json: $(wc -c <"$work/www/$ranking_path") bytes"

for c in 64 1000; do
    connections=$c
    : >"$work/ranking-server-$c.txt"
    : >"$work/ranking-nginx-$c.txt"
    : >"$work/register-sqlite-$c.txt"
    : >"$work/ranking-for-$c.txt"
    for _ in $(seq "$runs"); do
        measure "${url}$ranking_path" >>"$work/ranking-server-$c.txt"
        measure -s "$work/ranking-for.lua" "${url}$ranking_path" >>"$work/ranking-for-$c.txt"
        measure "$static" >>"$work/ranking-nginx-$c.txt"
        measure -s "$work/register.lua" "${url}$regist_path" >>"$work/register-sqlite-$c.txt"
    done
done
connections=64
read -r s_rps s_p50 s_p99 s_bad < <(medians <"$work/ranking-server-64.txt")
read -r f_rps f_p50 f_p99 f_bad < <(medians <"$work/ranking-for-64.txt")
read -r f1_rps f1_p50 f1_p99 f1_bad < <(medians <"$work/ranking-for-1000.txt")
read -r n_rps n_p50 n_p99 n_bad < <(medians <"$work/ranking-nginx-64.txt")
read -r rs_rps rs_p50 rs_p99 rs_bad < <(medians <"$work/register-sqlite-64.txt")
read -r s1_rps s1_p50 s1_p99 s1_bad < <(medians <"$work/ranking-server-1000.txt")
read -r n1_rps n1_p50 n1_p99 n1_bad < <(medians <"$work/ranking-nginx-1000.txt")
read -r rs1_rps rs1_p50 rs1_p99 rs1_bad < <(medians <"$work/register-sqlite-1000.txt")
stop_last_server # nginx
stop_last_server # the SQLite server

# A crowd of idle and slow clients, from addresses of their own, with the
# server's own limit of 32 connections an address, and a fresh client timed.
crowd_line="  not measured ($crowd is missing)"
if [ -x "$crowd" ]; then
    per_client=32 start_server "$db" crowd
    : >"$work/crowd.txt"
    for _ in $(seq "$runs"); do
        "${load_on[@]}" "$crowd" "$server_port" "${url#http://127.0.0.1:$server_port}$ranking_path" \
            10000 400 500 50 20 >>"$work/crowd.txt"
        # Until the last run's connections are gone (but the one asking).
        while [ "$(curl -sf "http://127.0.0.1:$server_port/metrics" |
            sed -n 's/^tileback_ranking_open_connections //p')" -gt 1 ]; do
            sleep 0.1
        done
    done
    peak_kb=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$server_pid/status")
    read -r cr_p50 cr_max cr_idle cr_slow < <(medians <"$work/crowd.txt")
    stop_last_server
    crowd_line=$(printf "  a fresh request: median %s ms, slowest %s ms, with %s idle and %s slow connections open (goal: under 100 ms)\n  the server's peak memory: %s MB (goal: under 200 MB)" \
        "$cr_p50" "$cr_max" "$cr_idle" "$cr_slow" "$((peak_kb / 1024))")
fi

# PostgreSQL: a throwaway cluster with the default durability settings.
pg_line="PostgreSQL: not measured (no /usr/lib/postgresql/*/bin)"
if [ -n "$pg_bin" ]; then
    mkdir -p "$work/pg"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$work/pg"
    pg_port=$(free_port)
    "${as_postgres[@]}" "$pg_bin/initdb" -D "$work/pg/data" -U postgres -A trust -E UTF8 --locale=C >"$work/pg/initdb.log" 2>&1
    "${as_postgres[@]}" "$pg_bin/pg_ctl" -D "$work/pg/data" -l "$work/pg/server.log" -w \
        -o "-c listen_addresses=127.0.0.1 -p $pg_port -k $work/pg -c max_connections=100 -c shared_buffers=256MB" \
        start >/dev/null
    pg_started=1
    pg_url="postgresql://postgres@127.0.0.1:$pg_port/postgres"
    start_server "$pg_url" postgres
    psql -q "$pg_url" <<SQL
INSERT INTO players (id, name) SELECT lpad(to_hex(i), 32, '0'), 'p' || i
    FROM generate_series(1, $players) AS i;
INSERT INTO bests (player_id, chain_n, score, reached, verified)
SELECT lpad(to_hex(i / 9 + 1), 32, '0'), (4 + (i % 9) / 3) || '-' || (2 + i % 3),
       (random() * 15000)::integer, nextval('bests_reached'), 1
    FROM generate_series(0, $rows - 1) AS i;
VACUUM ANALYZE;
NOTIFY tileback_ranking;
SQL
    for c in 64 1000; do
        connections=$c
        : >"$work/ranking-pg-$c.txt"
        : >"$work/register-pg-$c.txt"
        for _ in $(seq "$runs"); do
            measure "${url}$ranking_path" >>"$work/ranking-pg-$c.txt"
            measure -s "$work/register.lua" "${url}$regist_path" >>"$work/register-pg-$c.txt"
        done
    done
    connections=64
    read -r pr_rps pr_p50 pr_p99 pr_bad < <(medians <"$work/ranking-pg-64.txt")
    read -r rp_rps rp_p50 rp_p99 rp_bad < <(medians <"$work/register-pg-64.txt")
    read -r pr1_rps pr1_p50 pr1_p99 pr1_bad < <(medians <"$work/ranking-pg-1000.txt")
    read -r rp1_rps rp1_p50 rp1_p99 rp1_bad < <(medians <"$work/register-pg-1000.txt")
    stop_last_server

    # 1, 2 and 4 processes on the database behind nginx (plain HTTP here,
    # no rate limit: what is measured is the servers).
    : >"$work/scale.txt"
    for n in 1 2 4; do
        upstream=""
        for i in $(seq "$n"); do
            # Showing unverified rows, so that the registrations timed
            # below show in the ranking every process caches.
            unverified=accept start_server "$pg_url" "scale-$n-$i"
            upstream="$upstream server 127.0.0.1:$server_port;"
            printf -v "scale_url_$i" '%s' "$url"
        done
        proxy_port=$(free_port)
        cat >"$work/proxy.conf" <<PROXY
worker_processes $nginx_workers;
worker_rlimit_nofile 20000;
pid $work/proxy.pid;
error_log $work/proxy-error.log;
events { worker_connections 4096; }
http {
    access_log off;
    client_body_temp_path $work/nginx-body;
    proxy_temp_path $work/nginx-proxy;
    fastcgi_temp_path $work/nginx-fastcgi;
    uwsgi_temp_path $work/nginx-uwsgi;
    scgi_temp_path $work/nginx-scgi;
    upstream ranking { $upstream keepalive 256; keepalive_timeout 1s; }
    server {
        listen 127.0.0.1:$proxy_port;
        location / {
            proxy_pass http://ranking;
            proxy_http_version 1.1;
            proxy_set_header Connection "";
        }
    }
}
PROXY
        "${serve_on[@]}" nginx -p "$work" -c "$work/proxy.conf" -g "daemon off;" \
            2>>"$work/proxy-error.log" &
        pids+=($!)
        for _ in $(seq 100); do
            curl -s -o /dev/null "http://127.0.0.1:$proxy_port/" && break
            sleep 0.05
        done
        proxied="http://127.0.0.1:$proxy_port${url#http://127.0.0.1:$server_port}"
        connections=256
        : >"$work/scale-reg-$n.txt"
        : >"$work/scale-read-$n.txt"
        for _ in $(seq "$runs"); do
            measure -s "$work/register.lua" "${proxied}$regist_path" >>"$work/scale-reg-$n.txt"
            measure "${proxied}$ranking_path" >>"$work/scale-read-$n.txt"
        done
        connections=64
        read -r sr_rps _ sr_p99 _ < <(medians <"$work/scale-reg-$n.txt")
        read -r sd_rps _ sd_p99 _ < <(medians <"$work/scale-read-$n.txt")
        echo "$n $sr_rps $sr_p99 $sd_rps $sd_p99" >>"$work/scale.txt"
        if [ "$n" -eq 2 ]; then
            # How soon one process shows what another took: a new best each
            # time, through process 1, looked for at process 2.
            : >"$work/seen.txt"
            for trial in $(seq 5); do
                score=$((20000 + trial))
                # A new player each time: a seeded row is a replayed round,
                # which no unverified score replaces.
                id=$(curl -sf "${scale_url_1}home/create_player_id.json" |
                    sed -n 's/.*"id":"\([0-9a-f]*\)".*/\1/p')
                t0=$(date +%s%N)
                curl -sf -H "Content-Type: application/x-www-form-urlencoded" \
                    --data "id=$id&chainAndN=6-4&score=$score" "${scale_url_1}$regist_path" >/dev/null
                for _ in $(seq 5000); do
                    curl -sf "${scale_url_2}$ranking_path" | grep -q "\"score\":\"$score\"" && break
                done
                echo $((($(date +%s%N) - t0) / 1000000)) >>"$work/seen.txt"
            done
            seen_ms=$(medians <"$work/seen.txt")
        fi
        stop_last_server # nginx
        for i in $(seq "$n"); do
            stop_last_server
        done
    done
fi

row() { printf "  %-44s %9s %9s %9s %7s\n" "$@"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo
row "" "req/s" "p50 ms" "p99 ms" "non-2xx"
echo "$ranking_path, $rows stored rows, 64 connections"
row "tileback-ranking, SQLite" "$s_rps" "$s_p50" "$s_p99" "$s_bad"
row "  asked by a player (POST id)" "$f_rps" "$f_p50" "$f_p99" "$f_bad"
row "nginx, the same JSON as a static file" "$n_rps" "$n_p50" "$n_p99" "$n_bad"
if [ -n "$pg_bin" ]; then
    row "tileback-ranking, PostgreSQL" "$pr_rps" "$pr_p50" "$pr_p99" "$pr_bad"
fi
echo "  the server's rate is $(ratio "$s_rps" "$n_rps") of nginx's"
echo "$ranking_path, 1,000 connections"
row "tileback-ranking, SQLite" "$s1_rps" "$s1_p50" "$s1_p99" "$s1_bad"
row "  asked by a player (POST id)" "$f1_rps" "$f1_p50" "$f1_p99" "$f1_bad"
row "nginx, the same JSON as a static file" "$n1_rps" "$n1_p50" "$n1_p99" "$n1_bad"
if [ -n "$pg_bin" ]; then
    row "tileback-ranking, PostgreSQL" "$pr1_rps" "$pr1_p50" "$pr1_p99" "$pr1_bad"
fi
echo "  the server's rate is $(ratio "$s1_rps" "$n1_rps") of nginx's (goal: at least 0.8, p99 under 20 ms)"
echo "registrations, $regist_path, 64 connections"
row "tileback-ranking, SQLite" "$rs_rps" "$rs_p50" "$rs_p99" "$rs_bad"
if [ -n "$pg_bin" ]; then
    row "tileback-ranking, PostgreSQL" "$rp_rps" "$rp_p50" "$rp_p99" "$rp_bad"
else
    echo "  $pg_line"
fi
echo "registrations, 1,000 connections"
row "tileback-ranking, SQLite" "$rs1_rps" "$rs1_p50" "$rs1_p99" "$rs1_bad"
if [ -n "$pg_bin" ]; then
    row "tileback-ranking, PostgreSQL" "$rp1_rps" "$rp1_p50" "$rp1_p99" "$rp1_bad"
fi
echo "  (goal: p99 under 50 ms)"
echo "10,000 idle connections from 400 addresses and 500 slow clients from 50"
echo "$crowd_line"
if [ -n "$pg_bin" ]; then
    echo "processes on one PostgreSQL database behind nginx, 256 connections"
    printf "  %-12s %16s %10s %16s %10s\n" "processes" "registrations/s" "p99 ms" "rankings/s" "p99 ms"
    while read -r n sr sr99 sd sd99; do
        printf "  %-12s %16s %10s %16s %10s\n" "$n" "$sr" "$sr99" "$sd" "$sd99"
    done <"$work/scale.txt"
    echo "  a registration through one process shows in another after $seen_ms ms (median of 5; goal: within 1,000 ms)"
fi
