#!/usr/bin/env bash
# `skarvo --quote` without a window: the demo room's quote holds every line
# of the room's bill (as --dump-room lists it) with its count, and its picture.
# Exit 77 (skipped) without poppler-utils.
#   usage: QuoteCommandTest.sh SKARVO CONTENT_DIR
set -euo pipefail
skarvo="$1"
content="$2"
command -v pdftotext > /dev/null && command -v pdftoppm > /dev/null || { echo "no poppler-utils"; exit 77; }

tmp="$(mktemp -d)"
# A home of its own: the app keeps its settings and picture cache there.
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_CACHE_HOME="$tmp/home/.cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
trap 'rm -rf "$tmp"' EXIT
"$skarvo" --content "$content" --demo-room --quote "$tmp/quote.pdf" --dump-room "$tmp/room.json" > "$tmp/app.log" 2>&1 ||
  { echo "skarvo --quote failed"; cat "$tmp/app.log"; exit 1; }
grep -q "wrote the quote $tmp/quote.pdf" "$tmp/app.log" || { echo "no quote reported"; cat "$tmp/app.log"; exit 1; }
pdftotext -layout "$tmp/quote.pdf" "$tmp/quote.txt"
pdftoppm -singlefile -r 40 -f 1 -l 1 "$tmp/quote.pdf" "$tmp/page"
python3 - "$tmp/room.json" "$tmp/quote.txt" "$tmp/page.ppm" << 'PY'
import json, re, sys
bill = json.load(open(sys.argv[1]))["bill"]
text = open(sys.argv[2], encoding="utf-8").read()
lines = [l for l in bill if l["count"] != 0]
assert len(lines) >= 5, bill
for l in lines:
    row = re.search(r"^\s*%s\s+.*?\s(\d+)\s+\S+\s+\S+\s*$" % re.escape(l["item"]), text, re.M)
    assert row, "no row for %s in\n%s" % (l["item"], text)
    assert int(row.group(1)) == l["count"], (l, row.group(0))
assert "Total: 0,-" in text, text  # no price list without the service: every price 0
# The page's picture: a good share of clearly coloured pixels (text and rules are grey).
ppm = open(sys.argv[3], "rb").read()
magic, w, h, top, pixels = re.match(rb"(P6)\s+(\d+)\s+(\d+)\s+(\d+)\s(.*)", ppm, re.S).groups()
w, h = int(w), int(h)
coloured = sum(1 for i in range(0, 3 * w * h, 3)
               if abs(pixels[i] - pixels[i + 1]) + abs(pixels[i + 1] - pixels[i + 2]) + abs(pixels[i] - pixels[i + 2]) > 40)
assert coloured > 0.05 * w * h, "the picture is blank: %d of %d pixels coloured" % (coloured, w * h)
print("quote holds %d lines and the picture (%d%% coloured)" % (len(lines), 100 * coloured // (w * h)))
PY
