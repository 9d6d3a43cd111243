#!/usr/bin/env bash
# The HTML sanitiser against a real browser (not part of the test run): loads the sanitised hostile corpus
# in headless Chromium and checks that no payload set its marker while the bold text, the line break and
# the allowed link are still in the page. The unsanitised corpus is loaded first as a control: there every
# marker must be set, or the check would prove nothing. Installs Chromium when it is missing (as root).
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${BUILD_DIR:-build/debug}
if ! command -v chromium >/dev/null; then
    apt-get update -qq && apt-get install -y -qq --no-install-recommends chromium
fi
if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLOBBY_SANITIZERS=address,undefined
fi
cmake --build "$build" -j 6 --target sanitizer_corpus_page

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Loads a page and prints the DOM it ended with.
dump() {
    chromium --headless --disable-gpu --no-sandbox --user-data-dir="$work/profile" \
        --virtual-time-budget=5000 --dump-dom "file://$1" 2>"$work/chromium.log"
}

# The markers the page set, on its root element.
markers() { grep -o '<html[^>]*>' "$1"; }

failed=0
check() {  # description, command...
    local description=$1
    shift
    if "$@"; then
        echo "ok      $description"
    else
        echo "FAILED  $description"
        failed=1
    fi
}

"$build/tests/sanitizer_corpus_page" --raw >"$work/raw.html"
dump "$work/raw.html" >"$work/raw.dom"
markers "$work/raw.dom" >"$work/raw.markers"
check "control page ran its checks" grep -q 'data-check-done="yes"' "$work/raw.markers"
for kind in script handler link style svg; do
    check "control: an unsanitised $kind payload sets its marker" grep -q "data-pwned-$kind=" "$work/raw.markers"
done

"$build/tests/sanitizer_corpus_page" >"$work/sanitised.html"
dump "$work/sanitised.html" >"$work/sanitised.dom"
markers "$work/sanitised.dom" >"$work/sanitised.markers"
check "sanitised page ran its checks" grep -q 'data-check-done="yes"' "$work/sanitised.markers"
check "sanitised: no payload sets a marker (script, handler, link, style, svg or other)" \
    bash -c "! grep -q 'data-pwned-' '$work/sanitised.markers'"
check "sanitised: bold text and line break shown" grep -qF '<b>bold</b><br>next' "$work/sanitised.dom"
check "sanitised: allowed link shown" \
    grep -qF '<a href="https://example.com/page?a=1&amp;b=2" id="aGVsbG8=" class="link primary">link</a>' \
    "$work/sanitised.dom"

if [ "$failed" -ne 0 ]; then
    echo "--- sanitised page's DOM:"
    cat "$work/sanitised.dom"
    exit 1
fi
echo "The sanitised corpus runs nothing in Chromium."
