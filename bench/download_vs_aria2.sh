#!/usr/bin/env bash
# Compares the download engine's driver with aria2c (and curl for one stream) against one local nginx:
# 64 MiB and 1 GiB files, unthrottled and with a per-connection limit_rate of 4m, N = 4 and 12
# connections for both. Prints, per cell, the median throughput, CPU seconds per GiB and peak memory of
# each program and their ratios. Not part of ctest; takes several minutes.
#
#   bench/download_vs_aria2.sh [repetitions-unthrottled] [repetitions-throttled]
set -euo pipefail
cd "$(dirname "$0")/.."

reps_fast=${1:-3}
reps_slow=${2:-1}
jobs=8

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOBBY_BUILD_TESTS=OFF \
    -DLOBBY_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/release -j "$jobs" --target download_driver >/dev/null
driver=$PWD/build/release/tools/download_driver

work=$(mktemp -d "${TMPDIR:-/tmp}/download-bench-XXXXXX")
out=$(mktemp -d /dev/shm/download-bench-XXXXXX 2>/dev/null || mktemp -d "$work/out-XXXXXX")
nginx_pid=""
cleanup() {
    if [[ -n "$nginx_pid" ]]; then kill "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
    rm -rf "$work" "$out"
}
trap cleanup EXIT

mkdir -p "$work/root" "$work/logs" "$work/tmp"
head -c $((64 << 20)) /dev/urandom >"$work/root/file64m.bin"
head -c $((1 << 30)) /dev/urandom >"$work/root/file1g.bin"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
user_line=""
[[ $(id -u) -eq 0 ]] && user_line="user root;"
cat >"$work/nginx.conf" <<CONF
$user_line
daemon off;
worker_processes 2;
pid $work/nginx.pid;
error_log $work/logs/error.log warn;
events { worker_connections 1024; }
http {
    access_log off;
    sendfile on;
    tcp_nopush on;
    client_body_temp_path $work/tmp; proxy_temp_path $work/tmp; fastcgi_temp_path $work/tmp;
    uwsgi_temp_path $work/tmp; scgi_temp_path $work/tmp;
    server {
        listen 127.0.0.1:$port;
        root $work/root;
        location /slow/ { alias $work/root/; limit_rate 4m; }
    }
}
CONF
/usr/sbin/nginx -c "$work/nginx.conf" -p "$work" &
nginx_pid=$!
for _ in $(seq 50); do
    curl -s -o /dev/null "http://127.0.0.1:$port/file64m.bin" -r 0-0 && break
    sleep 0.1
done

# One run: prints "seconds cpu_seconds max_rss_kib"; fails when the copy differs.
measure() {
    local name=$1 source=$2
    shift 2
    rm -f "$out"/*
    /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/run.log" || {
        echo "run failed: $*" >&2
        cat "$work/run.log" >&2
        return 1
    }
    cmp -s "$source" "$out/$name" || { echo "copy differs: $*" >&2; return 1; }
    awk '{ printf "%s %.3f %s\n", $1, $2 + $3, $4 }' "$work/time.txt"
}

# Median of the runs: "MiB/s cpu_s_per_GiB peak_MiB".
median_cell() {
    local reps=$1 bytes=$2
    shift 2
    local results=()
    for _ in $(seq "$reps"); do results+=("$("$@")"); done
    printf '%s\n' "${results[@]}" | sort -n -k1 | awk -v n="$reps" -v bytes="$bytes" '
        NR == int((n + 1) / 2) {
            gib = bytes / 1073741824; mib = bytes / 1048576
            printf "%.1f %.3f %.1f\n", mib / $1, $2 / gib, $3 / 1024
        }'
}

printf '%-6s %-10s %3s | %-28s | %-28s | %-22s | %s\n' file limit N "engine MiB/s cpu/GiB MiB" \
    "aria2c MiB/s cpu/GiB MiB" "curl MiB/s cpu/GiB MiB" "engine/aria2c: speed cpu mem  (engine/curl speed)"
for file in file64m.bin file1g.bin; do
    bytes=$(stat -c %s "$work/root/$file")
    for limit in none 4m; do
        prefix=""
        reps=$reps_fast
        if [[ $limit == 4m ]]; then prefix="/slow"; reps=$reps_slow; fi
        url="http://127.0.0.1:$port$prefix/$file"
        curl_cell="-"
        if [[ $limit == none || $file == file64m.bin ]]; then
            curl_cell=$(median_cell "$reps" "$bytes" measure "$file" "$work/root/$file" \
                curl -s -o "$out/$file" "$url")
        fi
        for n in 4 12; do
            engine=$(median_cell "$reps" "$bytes" measure "$file" "$work/root/$file" \
                "$driver" -q -n "$n" --no-adaptive -o "$out" -f "$file" "$url")
            aria=$(median_cell "$reps" "$bytes" measure "$file" "$work/root/$file" \
                aria2c -q -x "$n" -s "$n" -k 1M --file-allocation=falloc --allow-overwrite=true \
                --auto-file-renaming=false -d "$out" -o "$file" "$url")
            ratios=$(awk -v e="$engine" -v a="$aria" -v c="$curl_cell" 'BEGIN {
                split(e, x, " "); split(a, y, " "); split(c, z, " ")
                r = sprintf("%.2fx %.2fx %.2fx", x[1] / y[1], x[2] / y[2], x[3] / y[3])
                if (c != "-") r = r sprintf("  (%.2fx)", x[1] / z[1])
                print r }')
            printf '%-6s %-10s %3s | %-28s | %-28s | %-22s | %s\n' "${file%.bin}" "$limit" "$n" "$engine" "$aria" \
                "$curl_cell" "$ratios"
        done
    done
done
