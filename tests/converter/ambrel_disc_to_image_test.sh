#!/usr/bin/env bash
# A DVD-Video folder made by ambrel-cli, written into an image by
# torvesk-cli: the image must show the same titles to a DVD reader and carry
# the label as its volume id.
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MORVANE_REGISTRY_DIR=$work/registry HOME=$work/home XDG_DOCUMENTS_DIR=$work/home/Documents
mkdir -p "$MORVANE_REGISTRY_DIR" "$XDG_DOCUMENTS_DIR"

for n in 1 2; do
  ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=320x240:rate=30:d=$((n + 1))" \
    -f lavfi -i "sine=frequency=440:d=$((n + 1))" -c:v libx264 -c:a aac -shortest "$work/clip$n.mp4"
done

"$bin/ambrel-cli" create --output "$work/dvd" --yes "$work/clip1.mp4" "$work/clip2.mp4" </dev/null
"$bin/torvesk-cli" image --label "Holiday 2026" "$work/dvd" "$work/disc.iso" </dev/null

titles_of() { lsdvd "$1" 2>/dev/null | grep -E '^Title: [0-9]+' | sed -E 's/, Chapters:.*//' ; }
folder=$(titles_of "$work/dvd")
image=$(titles_of "$work/disc.iso")
echo "folder:"; echo "$folder"
echo "image:"; echo "$image"
[ "$(echo "$image" | grep -c '^Title:')" -eq 2 ] || { echo "expected two titles in the image" >&2; exit 1; }
[ "$folder" = "$image" ] || { echo "the image's titles differ from the folder's" >&2; exit 1; }
isoinfo -d -i "$work/disc.iso" | grep -q '^Volume id: HOLIDAY_2026$' ||
  { echo "volume label missing" >&2; isoinfo -d -i "$work/disc.iso" >&2; exit 1; }
echo "ok"
