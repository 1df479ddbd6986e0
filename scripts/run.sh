#!/usr/bin/env bash
# Creates a DVD-Video folder from your videos:
#
#   scripts/run.sh [-o DIR] [VIDEO...]
#
# Installs the missing Debian packages, builds the programs, registers the
# components, and creates the DVD-Video folder DIR (default: out/dvd in the
# current folder) with one title per video; two or more videos get a menu.
# Without videos it makes a sample of two short clips and uses them.
# It ends by telling where the disc is, its titles and lengths, and how to
# play or burn it.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: scripts/run.sh [-o DIR] [VIDEO...]
  -o DIR   where to create the DVD-Video folder (default: out/dvd)
  VIDEO    video files to put on the disc, in order (default: a built-in sample)
Environment: MORVANE_BUILD_DIR picks the build folder (default: build/ in the repository).
EOF
}

out=""
videos=()
while [ $# -gt 0 ]; do
  case "$1" in
    -o|--output)
      [ $# -ge 2 ] || { echo "run.sh: $1 needs a folder" >&2; usage >&2; exit 2; }
      out=$2; shift 2 ;;
    -o*) out=${1#-o}; shift ;;
    --output=*) out=${1#--output=}; shift ;;
    -h|--help) usage; exit 0 ;;
    --) shift; videos+=("$@"); break ;;
    -*) echo "run.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    *) videos+=("$1"); shift ;;
  esac
done

here=$(cd "$(dirname "$0")/.." && pwd)
build=${MORVANE_BUILD_DIR:-$here/build}
default_out=0
if [ -z "$out" ]; then
  out=out/dvd
  default_out=1
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)

# Video paths are taken relative to where run.sh was started.
for i in "${!videos[@]}"; do
  v=${videos[$i]}
  [ -e "$v" ] || { echo "run.sh: $v: no such file" >&2; exit 2; }
  case "$v" in /*) ;; *) videos[$i]=$PWD/$v ;; esac
done

echo "== Installing what is missing"
bash "$here/scripts/setup.sh"

echo "== Building (in $build)"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
targets=(ambrel-cli morvane-regsvr)
if cmake --build "$build" --target help 2>/dev/null | grep -q '^torvesk-cli:'; then
  targets+=(torvesk-cli)
fi
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

echo "== Registering the components"
for lib in libpellimore.so libvobrix.so; do
  "$build/bin/morvane-regsvr" "$build/lib/$lib" >/dev/null ||
    { echo "run.sh: $lib cannot be registered" >&2; exit 1; }
done

if [ ${#videos[@]} -eq 0 ]; then
  echo "== Making the sample clips"
  sample=$build/sample
  mkdir -p "$sample"
  make_clip() { # NAME SECONDS SIZE RATE TONE TEXT
    local file=$sample/$1
    [ -s "$file" ] && return 0
    local text="drawtext=text='$6':fontcolor=white:fontsize=h/8:x=(w-text_w)/2:y=h*0.7:box=1:boxcolor=black@0.5"
    if ! ffmpeg -nostdin -loglevel error -y \
        -f lavfi -i "testsrc2=size=$3:rate=$4:duration=$2" \
        -f lavfi -i "sine=frequency=$5:sample_rate=48000:duration=$2" \
        -vf "$text" -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -shortest \
        "$file.tmp.mp4" 2>/dev/null; then
      # Without the text filter (no fonts): the bare test picture.
      ffmpeg -nostdin -loglevel error -y \
        -f lavfi -i "testsrc2=size=$3:rate=$4:duration=$2" \
        -f lavfi -i "sine=frequency=$5:sample_rate=48000:duration=$2" \
        -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -shortest "$file.tmp.mp4"
    fi
    mv "$file.tmp.mp4" "$file"
  }
  make_clip "Sample clip 1.mp4" 8 640x360 25 440 "Sample clip 1"
  make_clip "Sample clip 2.mp4" 6 1280x720 30 660 "Sample clip 2"
  videos=("$sample/Sample clip 1.mp4" "$sample/Sample clip 2.mp4")
fi

echo "== Creating the DVD"
args=(create --output "$out" --chapters-every 5)
# Our own default folder is replaced on every run; any other folder with a
# VIDEO_TS in it is asked about.
[ $default_out -eq 1 ] && args+=(--yes)
"$build/bin/ambrel-cli" "${args[@]}" -- "${videos[@]}"

echo
echo "== Your DVD"
echo "The DVD-Video folder is $out"
if command -v lsdvd >/dev/null 2>&1; then
  lsdvd "$out" 2>/dev/null | sed -n 's/^Title: \([0-9]*\), Length: \([0-9:]*\)\.[0-9]* Chapters: \([0-9]*\).*/  Title \1: \2 (\3 chapters)/p'
fi
cat <<EOF

Play it with a player that reads DVD folders, for example:
  mpv dvd:// --dvd-device="$out"
  vlc "$out"
Burn it onto a recordable DVD:
EOF
if [ -x "$build/bin/torvesk-cli" ]; then
  echo "  $build/bin/torvesk-cli devices            # find your recorder"
  echo "  $build/bin/torvesk-cli burn DEVICE \"$out\""
  echo "or make a disc image:"
  echo "  $build/bin/torvesk-cli image \"$out\" dvd.iso"
else
  echo "  genisoimage -dvd-video -V DVD -o dvd.iso \"$out\"   # then write dvd.iso with your burner"
fi
