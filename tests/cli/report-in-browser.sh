#!/bin/sh
# The page of quorvin-cli report in a real browser, headless Chromium: every
# picture that draws is shown, decoded by the browser, and a screenshot is
# taken. The page needs no scripts; the copy checked here gets one that
# counts the pictures the browser decoded into its title. Skipped (77)
# without Chromium.
# Usage: report-in-browser.sh QUORVIN_CLI DATA_FOLDER
set -eu
cli=$1
data=$2
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "chromium is missing: the report page is not checked in a browser"
  exit 77
fi
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
status=0
for movie in picture-kinds.swf haxe-pictures.swf findings/empty-picture.swf; do
  "$cli" report "$data/$movie" -o "$folder/page.html"
  drawn=$("$cli" pictures "$data/$movie" | grep '"pixelsSha256": "' | grep -vc '"width": 0,\|"height": 0,' || true)
  { cat "$folder/page.html"
    echo '<script>window.onload = () => { const all = [...document.images];'
    echo 'document.title = "decoded " + all.filter(i => i.complete && i.naturalWidth > 0).length + " of " + all.length; };</script>'
  } >"$folder/checked.html"
  title=$("$browser" --headless --no-sandbox --disable-gpu --virtual-time-budget=5000 --dump-dom \
            "file://$folder/checked.html" 2>/dev/null | sed -n 's:.*<title>\(.*\)</title>.*:\1:p')
  if [ "$title" != "decoded $drawn of $drawn" ]; then
    echo "FAIL: $movie: $title, expected decoded $drawn of $drawn"
    status=1
  else
    echo "$movie: $title"
  fi
done
"$browser" --headless --no-sandbox --disable-gpu --window-size=1200,1600 \
  --screenshot="$folder/page.png" "file://$folder/page.html" >/dev/null 2>&1
if ! head -c 8 "$folder/page.png" | od -An -tx1 | grep -q '89 50 4e 47'; then
  echo "FAIL: no screenshot"
  status=1
fi
exit $status
