#!/usr/bin/env bash
# Picture quality of the converter's MPEG-2 video against
# `ffmpeg -target ntsc-dvd`, from clean pictures to heavy grain.
#
# The clips are 720x480 already (8 s of a moving test pattern with grain of
# growing strength, kept lossless), so neither side scales or changes
# colours: only the encoders and their settings differ. Each clip is
# converted at 3.5, 6 and 9 Mbit/s; printed are the PSNR of each output
# against the clip (average of the pictures' averages over all planes), the
# difference ours - ffmpeg, and the sizes of the video streams. Pictures
# are paired by their number: the lossless clip's time stamps are rounded
# to milliseconds, the DVD's are not.
#
# usage: bench/picture_quality.sh [BUILD_DIR]   (default: build next to this script's repo)
# Needs: ffmpeg, and a build with pellimore-convert, libpellimore.so and
# morvane-regsvr. GRAIN="0 4 16" and RATES="6000000" choose the cases.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
build=$(cd "$build" && pwd)
source "$here/components/videoconverter/converter_bench.sh"
converter_bench_setup picture_quality.sh "$build"
ff=(ffmpeg -nostdin -v error -y)

psnr() {
    ffmpeg -nostdin -v error -i "$1" -i "$2" -lavfi \
        "[0:v]setsar=1,settb=1001/30000,setpts=N[out];[1:v]setsar=1,settb=1001/30000,setpts=N[ref];[out][ref]psnr=stats_file=-" \
        -f null - 2>/dev/null | mean_psnr
}
video_kb() { ffmpeg -nostdin -v error -i "$1" -map 0:v -c copy -f mpeg2video - | wc -c | awk '{ printf "%.0f", $1 / 1024 }'; }

echo "Machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores"
printf '%-6s %9s %8s %8s %7s %8s %8s\n' grain rate_bps ours_dB ffm_dB diff ours_kB ffm_kB
for grain in ${GRAIN:-0 2 4 8 16}; do
    clip=$work/grain$grain.mkv
    "${ff[@]}" -f lavfi -i "testsrc2=s=720x480:r=30000/1001:d=8" -f lavfi -i "sine=f=440:sample_rate=48000:d=8" \
        -vf "noise=alls=$grain:allf=t" -aspect 16:9 -c:v ffv1 -pix_fmt yuv420p -c:a pcm_s16le "$clip"
    for rate in ${RATES:-3500000 6000000 9000000}; do
        "$convert" --yes --ntsc --video-bitrate "$rate" --audio-bitrate 192000 "$clip" "$work/ours.mpg" >/dev/null
        "${ff[@]}" -i "$clip" -target ntsc-dvd -aspect 16:9 -b:v "$rate" -b:a 192000 "$work/ffmpeg.mpg"
        ours=$(psnr "$work/ours.mpg" "$clip")
        theirs=$(psnr "$work/ffmpeg.mpg" "$clip")
        printf '%-6s %9s %8s %8s %7s %8s %8s\n' "$grain" "$rate" "$ours" "$theirs" \
            "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%+.2f", a - b }')" \
            "$(video_kb "$work/ours.mpg")" "$(video_kb "$work/ffmpeg.mpg")"
    done
done
