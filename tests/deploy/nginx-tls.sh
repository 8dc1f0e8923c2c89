#!/usr/bin/env bash
# The documented deployment, played for real: nginx with deploy/nginx.conf
# (TLS with a throwaway certificate authority, HTTP/2, the page's files with
# gzip_static, the rate limit) in front of two tileback-ranking processes on
# one database, and the game's four requests through it over HTTPS with curl,
# whose library the game's own HTTP client is, checking the certificate
# against the throwaway authority. Only loopback addresses are used.
# Usage: nginx-tls.sh SOURCE_DIR SERVER_BINARY. Exits 77 (skipped), saying
# why, when nginx, openssl or curl is missing.
set -euo pipefail
source_dir=$1
server=$2
for tool in nginx openssl curl; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "nginx-tls.sh: SKIPPED: $tool is missing (scripts/setup installs it)"
        exit 77
    fi
done
endpoint() { sed -n "s/.*$1 = \"\(.*\)\";/\1/p" "$source_dir/protocol/Endpoints.h"; }
ranking_path=$(endpoint kRanking)
create_path=$(endpoint kCreateId)
regist_path=$(endpoint kRegist)
rename_path=$(endpoint kUpdateName)

work=$(mktemp -d /tmp/tileback-nginx-XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() { # check WHAT CONDITION...
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what"
        failures=$((failures + 1))
    fi
}
# Below the kernel's range for outgoing connections, whose local ends would
# take a port without listening on it.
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
# Waits for COMMAND to succeed, up to a bound that a sound run never reaches.
wait_for() {
    for _ in $(seq 400); do
        if "$@" 2>/dev/null; then
            return 0
        fi
        sleep 0.05
    done
    return 1
}

# A throwaway authority, and a certificate it signs for localhost and 127.0.0.1.
tls=$work/tls
mkdir -p "$tls"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Tileback throwaway CA" \
    -keyout "$tls/ca.key" -out "$tls/ca.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
    -keyout "$tls/privkey.pem" -out "$tls/server.csr" 2>/dev/null
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >"$tls/san.ext"
openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" \
    -CAcreateserial -days 1 -extfile "$tls/san.ext" -out "$tls/fullchain.pem" 2>/dev/null

# Two processes on one database and one token, nginx's address trusted.
start_server() { # NAME; sets port
    # Rows of rounds sent without their record show to everyone.
    "$server" --listen 127.0.0.1:0 --data-dir "$work/data" --trusted-proxy 127.0.0.1 \
        --unverified accept \
        --log "$work/$1.log" >"$work/$1.out" 2>&1 &
    pids+=($!)
    if ! wait_for grep -q '^tileback-ranking: serving' "$work/$1.out"; then
        echo "nginx-tls.sh: the server did not start:"
        cat "$work/$1.out"
        exit 1
    fi
    port=$(sed -n 's#^tileback-ranking: serving http://127.0.0.1:\([0-9]*\)/.*#\1#p' "$work/$1.out")
}
start_server a
port_a=$port
start_server b
port_b=$port
token=$(cat "$work/data/server/token")
base="/ranking____$token/"

# The page's files, as the web build leaves them.
mkdir -p "$work/www"
printf '<!doctype html>page' >"$work/www/index.html"
gzip -k -9 "$work/www/index.html"
chmod -R a+rX "$work/www"

# deploy/nginx.conf with this run's ports, certificate, page and servers; each
# change must have found its line, or the documented file has moved on.
conf=$work/tileback.conf
write_conf() {
    sed -e "s#listen 443 ssl http2;#listen 127.0.0.1:$tls_port ssl http2;#" \
        -e "/listen \[::\]:443 ssl http2;/d" \
        -e "s#listen 80;#listen 127.0.0.1:$plain_port;#" \
        -e "s#server 127.0.0.1:8080;#server 127.0.0.1:$port_a; server 127.0.0.1:$port_b;#" \
        -e "s#/etc/tileback-ranking/tls/#$tls/#" \
        -e "s#root /var/www/tileback;#root $work/www;#" \
        -e "s#ranking.example.org#localhost#" \
        -e "s#/var/log/nginx/#$work/#" \
        "$source_dir/deploy/nginx.conf" >"$conf"
    for expected in "127.0.0.1:$tls_port ssl http2" "127.0.0.1:$plain_port;" "127.0.0.1:$port_b;" \
        "$tls/fullchain.pem" "$tls/privkey.pem" "root $work/www;" "$work/tileback-ranking.log"; do
        if ! grep -qF "$expected" "$conf"; then
            echo "nginx-tls.sh: deploy/nginx.conf no longer has the line for $expected"
            exit 1
        fi
    done
}
cat >"$work/nginx-main.conf" <<CONF
pid $work/nginx.pid;
error_log $work/nginx-error.log;
worker_processes 2;
events { worker_connections 1024; }
http {
    access_log $work/nginx-access.log;
    client_body_temp_path $work/nginx-body;
    proxy_temp_path $work/nginx-proxy;
    fastcgi_temp_path $work/nginx-fastcgi;
    uwsgi_temp_path $work/nginx-uwsgi;
    scgi_temp_path $work/nginx-scgi;
    include $conf;
}
CONF
https() { # curl over TLS, the certificate checked against the throwaway authority
    curl -sS --cacert "$tls/ca.pem" --resolve "localhost:$tls_port:127.0.0.1" "$@"
}
# Up when it answers; given up on when it has exited (a port taken meanwhile: try others).
nginx_up() {
    https -o /dev/null "https://localhost:$tls_port/" 2>/dev/null ||
        { kill -0 "$nginx_pid" 2>/dev/null && return 1; return 2; }
}
started=0
for _ in 1 2 3 4 5; do
    tls_port=$(free_port)
    plain_port=$(free_port)
    write_conf
    nginx -p "$work" -c "$work/nginx-main.conf" -g "daemon off;" 2>>"$work/nginx-error.log" &
    nginx_pid=$!
    for _ in $(seq 400); do
        code=0
        nginx_up || code=$?
        [ "$code" -ne 1 ] && break
        sleep 0.05
    done
    if [ "$code" -eq 0 ]; then
        started=1
        pids+=("$nginx_pid")
        break
    fi
    kill -TERM "$nginx_pid" 2>/dev/null || true
    wait "$nginx_pid" 2>/dev/null || true
done
if [ "$started" -ne 1 ]; then
    echo "nginx-tls.sh: nginx did not start:"
    cat "$work/nginx-error.log"
    exit 1
fi
origin="https://localhost:$tls_port"

# The game's four requests, from a client address of its own.
player=$(https --interface 127.0.0.5 "$origin$base$create_path")
id=$(printf '%s' "$player" | sed -n 's/.*"id":"\([0-9a-f]*\)".*/\1/p')
handle=$(printf '%s' "$player" | sed -n 's/.*"handle":"\([0-9a-f]*\)".*/\1/p')
check "a new player id over HTTPS ($player)" test "${#id}" -eq 32
form=(-H "Content-Type: application/x-www-form-urlencoded")
record=$(https --interface 127.0.0.5 "${form[@]}" --data "id=$id&chainAndN=5-3&score=120" \
    "$origin$base$regist_path")
check "a registration is a new record ($record)" test "$record" = '{"is_new_record":true}'
renamed=$(https --interface 127.0.0.5 "${form[@]}" --data "id=$id&name=tls" \
    "$origin$base$rename_path")
check "a rename answers the new name ($renamed)" \
    test "$renamed" = "{\"name\":\"tls\",\"id\":\"$id\",\"handle\":\"$handle\"}"
# The public ranking names the player by handle, never by the secret id.
expected="[{\"id\":\"$handle\",\"name\":\"tls\",\"chain_n\":\"5-3\",\"score\":\"120\",\"verified\":false}]"
# Both processes answer the same ranking, whichever nginx picks.
same=1
for _ in 1 2 3 4 5 6; do
    [ "$(https --interface 127.0.0.5 "$origin$base$ranking_path")" = "$expected" ] || same=0
done
check "every ranking through nginx holds the row and its new name" test "$same" -eq 1
version=$(https -o /dev/null -w '%{http_version}' "$origin$base$ranking_path")
check "HTTP/2 is spoken (got $version)" test "$version" = 2
# The servers write their logs a moment later.
check "process a served some" wait_for grep -q "/ranking____<token>/" "$work/a.log"
check "process b served some" wait_for grep -q "/ranking____<token>/" "$work/b.log"
check "the servers name the client nginx forwarded, not nginx" \
    wait_for grep -q " 127.0.0.5 POST /ranking____<token>/$regist_path 200" "$work/a.log" "$work/b.log"
check "nginx logged the ranking's requests" wait_for grep -q " POST 200 " "$work/tileback-ranking.log"

# The certificate is checked: without the authority, curl refuses.
code=0
curl -sS -o /dev/null --resolve "localhost:$tls_port:127.0.0.1" "$origin$base$ranking_path" \
    2>/dev/null || code=$?
check "a client without the throwaway authority refuses the certificate (curl $code)" \
    test "$code" -eq 60
# Plain HTTP is sent to HTTPS.
moved=$(curl -sS -o /dev/null -w '%{http_code} %{redirect_url}' "http://127.0.0.1:$plain_port/x")
check "plain HTTP is moved to HTTPS ($moved)" test "${moved%% *}" = 301
# The page's files come from nginx, compressed ahead of time.
encoding=$(https -o /dev/null -D - -H "Accept-Encoding: gzip" "$origin/" |
    tr -d '\r' | sed -n 's/^[Cc]ontent-[Ee]ncoding: //p')
check "the page is sent as its .gz copy (Content-Encoding: $encoding)" test "$encoding" = gzip

# One rate across both processes, kept by nginx: a burst from one address
# past 20 is refused, readably for a page.
urls=()
for _ in $(seq 40); do
    urls+=("$origin$base$ranking_path")
done
codes=$(https --interface 127.0.0.6 -o /dev/null -w '%{http_code}\n' "${urls[@]}")
refused=$(printf '%s\n' "$codes" | grep -c '^429$' || true)
check "a burst of 40 from one address is cut at the rate ($refused refused)" test "$refused" -gt 0
cors=$(https --interface 127.0.0.6 -o /dev/null -D - "$origin$base$ranking_path" | tr -d '\r' |
    sed -n 's/^[Aa]ccess-[Cc]ontrol-[Aa]llow-[Oo]rigin: //p')
check "a 429 carries CORS (got '$cors')" test "$cors" = "*"

# Last, once everything is stopped and every log written out.
for pid in "${pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done
pids=()
check "the token is never logged, by the servers or by nginx" \
    bash -c "! grep -qF '$token' '$work/a.log' '$work/b.log' '$work/nginx-access.log' \
        '$work/tileback-ranking.log'"

if [ "$failures" -gt 0 ]; then
    echo "nginx-tls.sh: $failures checks failed"
    exit 1
fi
echo "nginx-tls.sh: all checks passed"
