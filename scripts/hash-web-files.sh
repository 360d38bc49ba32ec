#!/usr/bin/env bash
# Gives the web build's files content-hashed names (NAME.HASH.EXT, 16 hex
# digits of their SHA-256), so they can be cached for good, writes the page
# referring to them, and puts a brotli and a gzip copy next to each.
#   hash-web-files.sh SOURCE_PAGE OUT_DIR
set -euo pipefail
page="$1"
out="$2"
# The names of an earlier build go, with their compressed copies.
find "$out" -maxdepth 1 -regextype posix-extended -regex '.*/[^/]+\.[0-9a-f]{16}\.[a-z]+(\.br|\.gz)?' -delete
rm -f "$out"/index.html.br "$out"/index.html.gz
files=(skarvo.js skarvo.wasm skarvo.data skarvo-page.js skarvo-room-view.js hash-wasm-md5.js hash-wasm-sha256.js)
html="$(cat "$page")"
map=""
for name in "${files[@]}"; do
  hash="$(sha256sum "$out/$name" | cut -c1-16)"
  hashed="${name%.*}.$hash.${name##*.}"
  cp "$out/$name" "$out/$hashed"
  html="${html//\"$name\"/\"$hashed\"}"
  map+="${map:+,}\"$name\":\"$hashed\""
  brotli -q 11 -f -k -o "$out/$hashed.br" "$out/$hashed"
  gzip -9 -n -k -f "$out/$hashed"
done
# The app's loader asks for its wasm and data by their plain names: the page maps them.
files_attribute="data-files='{$map}'"
html="${html//data-files=\"\{\}\"/$files_attribute}"
printf '%s\n' "$html" > "$out/index.html"
brotli -q 11 -f -k -o "$out/index.html.br" "$out/index.html"
gzip -9 -n -k -f "$out/index.html"
