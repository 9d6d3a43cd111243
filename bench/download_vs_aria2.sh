#!/usr/bin/env bash
# The download engine against its peers on one local nginx, every program in the same run, interleaved
# repetition by repetition, medians reported. Not part of ctest; takes several minutes.
#
# 1. Large files, N = 4, 8, 12, 16 connections: 256 MiB unthrottled, 256 MiB at 4 MiB/s a connection and
#    64 MiB at 1 MiB/s a connection. The limit is per TCP connection, however many requests it carries
#    (bench/ConnectionThrottle.cpp in front of nginx). Programs: the engine's driver with the adaptive
#    controller off and on, and aria2c. Per cell: MiB/s, CPU seconds per GiB, peak MiB, each from the
#    median of its own measure over the repetitions; engine/aria2c.
# 2. Many small files: 300 files of 20-200 KB, 8 at once, unthrottled: curl --parallel --parallel-max 8,
#    and the engine through its public interface (tools/download/ManyDownloads.cpp) in the default mode
#    and in single-stream mode without a size query. Per program: wall and CPU seconds; ratio to curl.
#
#   bench/download_vs_aria2.sh [--before COMMIT] [--small-only] [repetitions-fast] [repetitions-throttled]
#                              [repetitions-small]
#
# --before COMMIT also builds the engine of COMMIT (in build/before) and measures it beside today's;
# --small-only measures the small files alone.
set -euo pipefail
cd "$(dirname "$0")/.."

before=""
large=1
while [[ ${1:-} == --* ]]; do
    case $1 in
    --before) before=$2; shift 2 ;;
    --small-only) large=0; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
reps_fast=${1:-3}
reps_slow=${2:-1}
reps_small=${3:-5}
jobs=${JOBS:-4}  # build jobs

build_engine() {  # source-dir build-dir
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOBBY_BUILD_TESTS=OFF \
        -DLOBBY_BUILD_BENCHMARKS=ON >/dev/null
    cmake --build "$2" -j "$jobs" --target download_driver many_downloads >/dev/null
}
build_engine . build/release
cmake --build build/release -j "$jobs" --target connection_throttle >/dev/null
throttle_program=$PWD/build/release/bench/connection_throttle
engines=(now)
declare -A driver=([now]=$PWD/build/release/tools/download_driver)
declare -A many=([now]=$PWD/build/release/tools/many_downloads)
if [[ -n $before ]]; then
    # The earlier engine with today's small-download program, which only uses the public interface.
    rm -rf build/before-src && mkdir -p build/before-src
    git archive "$before" | tar -x -C build/before-src
    cp tools/download/ManyDownloads.cpp build/before-src/tools/download/
    grep -q many_downloads build/before-src/tools/CMakeLists.txt ||
        printf '\nadd_executable(many_downloads download/ManyDownloads.cpp)\ntarget_link_libraries(many_downloads PRIVATE lobby_download)\n' \
            >>build/before-src/tools/CMakeLists.txt
    build_engine build/before-src build/before
    engines=(before now)
    driver[before]=$PWD/build/before/tools/download_driver
    many[before]=$PWD/build/before/tools/many_downloads
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/download-bench-XXXXXX")
out=$(mktemp -d /dev/shm/download-bench-XXXXXX 2>/dev/null || mktemp -d "$work/out-XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    rm -rf "$work" "$out"
}
trap cleanup EXIT

mkdir -p "$work/root/small" "$work/logs" "$work/tmp"
head -c $((64 << 20)) /dev/urandom >"$work/root/file64m.bin"
head -c $((256 << 20)) /dev/urandom >"$work/root/file256m.bin"
: >"$work/small.urls"
: >"$work/small.curl"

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
    keepalive_requests 100000;
    client_body_temp_path $work/tmp; proxy_temp_path $work/tmp; fastcgi_temp_path $work/tmp;
    uwsgi_temp_path $work/tmp; scgi_temp_path $work/tmp;
    server {
        listen 127.0.0.1:$port;
        root $work/root;
    }
}
CONF
/usr/sbin/nginx -c "$work/nginx.conf" -p "$work" &
pids+=($!)
for _ in $(seq 50); do
    curl -s -o /dev/null "http://127.0.0.1:$port/file64m.bin" -r 0-0 && break
    sleep 0.1
done

# One throttle per limit, each printing its port.
declare -A throttle_port=([none]=$port)
for limit in 4m 1m 0; do
    "$throttle_program" "$port" $(( ${limit%m} << 20 )) >"$work/throttle-$limit.port" &
    pids+=($!)
    for _ in $(seq 50); do [[ -s "$work/throttle-$limit.port" ]] && break; sleep 0.1; done
    throttle_port[$limit]=$(cat "$work/throttle-$limit.port")
done

# One run: prints "seconds cpu_seconds max_rss_kib"; fails when the copy differs.
measure() {
    local name=$1 source=$2
    shift 2
    rm -rf "${out:?}"/*
    /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/run.log" || {
        echo "run failed: $*" >&2
        cat "$work/run.log" >&2
        return 1
    }
    if [[ $name == small ]]; then
        for file in "$work"/root/small/*; do cmp -s "$file" "$out/${file##*/}" || { echo "copy differs: $file" >&2; return 1; }; done
    else
        cmp -s "$source" "$out/$name" || { echo "copy differs: $*" >&2; return 1; }
    fi
    awk '{ printf "%s %.3f %s\n", $1, $2 + $3, $4 }' "$work/time.txt"
}

# Per field, the median of that field alone (a throttled run's time hardly varies, so the run of median
# time would give any run's CPU); "fails" when a run failed.
field_medians() {
    if grep -q fails "$1"; then echo fails; return; fi
    local fields=()
    for i in 1 2 3; do fields+=("$(cut -d' ' -f"$i" "$1" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')"); done
    echo "${fields[*]}"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs"

# The throttle is no bottleneck: without a limit it carries what nginx gives; with one, one connection
# gets its limit.
direct=$(measure file256m.bin "$work/root/file256m.bin" curl -s -o "$out/file256m.bin" "http://127.0.0.1:$port/file256m.bin")
relayed=$(measure file256m.bin "$work/root/file256m.bin" curl -s -o "$out/file256m.bin" \
    "http://127.0.0.1:${throttle_port[0]}/file256m.bin")
limited=$(measure file64m.bin "$work/root/file64m.bin" curl -s -o "$out/file64m.bin" \
    "http://127.0.0.1:${throttle_port[4m]}/file64m.bin")
awk -v d="$direct" -v r="$relayed" -v l="$limited" 'BEGIN { split(d, x); split(r, y); split(l, z)
    printf "throttle check: one curl stream direct %.0f MiB/s, through the relay without limit %.0f MiB/s, " \
           "with 4 MiB/s a connection %.2f MiB/s\n\n", 256 / x[1], 256 / y[1], 64 / z[1] }'

programs=()
for engine in "${engines[@]}"; do programs+=("$engine" "$engine-adaptive"); done
programs+=(aria2c)

header="%-8s %-7s %3s"
for program in "${programs[@]}"; do header+=" | %-22s"; done
header+=" | %s\n"
# shellcheck disable=SC2059
printf "$header" file limit N "${programs[@]/%/ MiB\/s cpu\/GiB MiB}" "engine/aria2c speed cpu mem (adaptive cpu)"
cells=("file256m.bin none $reps_fast" "file256m.bin 4m $reps_slow" "file64m.bin 1m $reps_slow")
[[ $large == 1 ]] || cells=()
for cell in "${cells[@]}"; do
    read -r file limit reps <<<"$cell"
    bytes=$(stat -c %s "$work/root/$file")
    url="http://127.0.0.1:${throttle_port[$limit]}/$file"
    for n in 4 8 12 16; do
        for program in "${programs[@]}"; do : >"$work/$program.runs"; done
        for _ in $(seq "$reps"); do
            for program in "${programs[@]}"; do
                case $program in
                aria2c) command=(aria2c -q -x "$n" -s "$n" -k 1M --file-allocation=falloc --allow-overwrite=true
                    --auto-file-renaming=false -d "$out" -o "$file" "$url") ;;
                *-adaptive) command=("${driver[${program%-adaptive}]}" -q -n "$n" -o "$out" -f "$file" "$url") ;;
                *) command=("${driver[$program]}" -q -n "$n" --no-adaptive -o "$out" -f "$file" "$url") ;;
                esac
                measure "$file" "$work/root/$file" "${command[@]}" >>"$work/$program.runs" || echo fails >>"$work/$program.runs"
            done
        done
        line=$(printf '%-8s %-7s %3s' "${file%.bin}" "$limit" "$n")
        for program in "${programs[@]}"; do
            cell_text=$(field_medians "$work/$program.runs" | awk -v bytes="$bytes" '$1 == "fails" { print; next } {
                printf "%.1f %.2f %.0f", bytes / 1048576 / $1, $2 / (bytes / 1073741824), $3 / 1024 }')
            echo "$cell_text" >"$work/$program.cell"
            line+=$(printf ' | %-22s' "$cell_text")
        done
        ratios=$(awk '{ print }' "$work/now.cell" "$work/aria2c.cell" "$work/now-adaptive.cell" | awk '
            { v[NR, 1] = $1; v[NR, 2] = $2; v[NR, 3] = $3 }
            END { printf "%.2fx %.2fx %.2fx (%.2fx)", v[1, 1] / v[2, 1], v[1, 2] / v[2, 2], v[1, 3] / v[2, 3], v[3, 2] / v[2, 2] }')
        echo "$line | $ratios"
    done
done

# Many small files.
for i in $(seq 1 300); do
    name=thumb$i.bin
    head -c $(( (RANDOM * 32768 + RANDOM) % 184321 + 20480 )) /dev/urandom >"$work/root/small/$name"
    echo "http://127.0.0.1:$port/small/$name" >>"$work/small.urls"
    printf 'url = "http://127.0.0.1:%s/small/%s"\noutput = "%s/%s"\n' "$port" "$name" "$out" "$name" >>"$work/small.curl"
done
small_programs=(curl)
for engine in "${engines[@]}"; do small_programs+=("$engine-default" "$engine-single"); done
for program in "${small_programs[@]}"; do : >"$work/$program.small"; done
for _ in $(seq "$reps_small"); do
    for program in "${small_programs[@]}"; do
        grep -q fails "$work/$program.small" && continue  # once is enough
        case $program in
        curl) command=(curl -s --parallel --parallel-max 8 -K "$work/small.curl") ;;
        *-default) command=("${many[${program%-default}]}" -j 8 -o "$out" "$work/small.urls") ;;
        *-single) command=("${many[${program%-single}]}" --single -j 8 -o "$out" "$work/small.urls") ;;
        esac
        measure small "" "${command[@]}" >>"$work/$program.small" || echo fails >>"$work/$program.small"
    done
done
echo
printf '%-16s | %-8s %-8s %-8s | %s\n' "300 small files" wall_s cpu_s peak_MiB "ratio to curl: wall cpu"
curl_cell=$(field_medians "$work/curl.small")
for program in "${small_programs[@]}"; do
    cell=$(field_medians "$work/$program.small")
    awk -v name="$program" -v c="$cell" -v base="$curl_cell" 'BEGIN { split(c, x); split(base, y)
        if (c == "fails") { printf "%-16s | fails (a download did not complete)\n", name; exit }
        printf "%-16s | %-8.3f %-8.3f %-8.1f | %.2fx %.2fx\n", name, x[1], x[2], x[3] / 1024, x[1] / y[1], x[2] / y[2] }'
done
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs"
