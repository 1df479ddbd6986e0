#!/usr/bin/env bash
# Converter benchmark, everything in one run:
#
# 1. Conversions: pellimore-convert against `ffmpeg -target ntsc-dvd` at the
#    same bitrates on four clips (a 1080p synthetic clip, a grainy 1080p
#    camera-like clip with B-pictures, a 720p clip and a ten-minute 480p
#    clip). Runs alternate (ours, reference, reference, ours, ...), five
#    pairs; each side's figures are its best (least wall time, least CPU
#    time; memory the median), as a neighbour on a shared machine only ever
#    adds time. Beside them the machine's limit: the CPU of the stages done
#    one at a time by ffmpeg (decode; scale to 720x480 and MPEG-2 encode,
#    each fed raw pictures through a pipe; sound; each the better of two
#    runs) over the cores, and the split of our CPU by stage (threads named
#    pm-decode, pm-scale, pm-encode, pm-read; the rest is the program's own
#    thread). Below them the median of the five pairs' ratios.
#    PSNR: each output against the source scaled the same way, ours with
#    the SD colours it writes; ffm_sd_dB is ffmpeg given those colours too.
# 2. Stream copy: a DVD-ready MPEG-2 clip copied against encoded, and
#    against `ffmpeg -c copy -f dvd` (best of three runs each); whether the
#    video stream is identical.
# 3. Looking at sources: adding 30 clips (every look afresh against one
#    look kept per file), and a lone conversion of a 0.5 s clip against ffmpeg.
#
# usage: bench/transcode.sh [BUILD_DIR]    (default: build next to this script's repo)
# Needs: ffmpeg, python3, and a build with pellimore-convert, libpellimore.so,
# morvane-regsvr, probe_bench and copy_bench. BENCH_CLIPS="hd1080 sd480"
# limits the clips of part 1 (BENCH_CLIPS=none skips it).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
build=$(cd "$build" && pwd)
probe_bench=$build/bin/probe_bench
copy_bench=$build/bin/copy_bench
measure=$here/components/videoconverter/measure.py
source "$here/components/videoconverter/converter_bench.sh"
converter_bench_setup transcode.sh "$build" probe_bench copy_bench

VIDEO_BPS=6000000
AUDIO_BPS=192000
cores=$(nproc)
ff=(ffmpeg -nostdin -v error -y)

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
field() { cut -d' ' -f"$1" "$2" | median; }
best() { cut -d' ' -f"$1" "$2" | sort -g | head -1; }
# Median over the pairs of ours / ffmpeg for field $1 ("wall cpu rss" lines,
# pair by pair in ours.txt and ref.txt). Both runs of a pair met the same
# neighbours on the machine, so this is steadier than the best runs' ratio.
pair_ratio() { paste -d' ' "$work/ours.txt" "$work/ref.txt" | awk -v f="$1" '{ print $f / $(f + 3) }' | median; }

# PSNR (average of the frames' averages over all planes) of a DVD output
# against the source scaled to 720x480 by the same method; $3 is what follows
# the scaling (the colour conversion where the output has one).
psnr() {
    ffmpeg -nostdin -v error -i "$1" -i "$2" -lavfi \
        "[1:v]scale=720:480:flags=bicubic$3,setsar=1,setpts=PTS-STARTPTS[ref];[0:v]setsar=1,setpts=PTS-STARTPTS[out];[out][ref]psnr=stats_file=-" \
        -f null - 2>/dev/null | mean_psnr
}
SD_COLOURS=",colorspace=ispace=bt709:space=bt470bg:iprimaries=bt709:primaries=bt709:itrc=bt709:trc=bt709:irange=tv:range=tv:fast=1"

echo "Machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $cores cores"
echo "Generating inputs in $work ..." >&2
# Noise on the test pattern gives the encoders texture to work on, as a
# camera picture would; the grainy clip has more of it, changing every
# picture, and a fixed pattern of referenced B-pictures.
gen() { # name size seconds grain x264-options...
    local name=$1 size=$2 seconds=$3 grain=$4
    shift 4
    "${ff[@]}" -f lavfi -i "testsrc2=s=$size:r=30000/1001:d=$seconds" \
        -f lavfi -i "sine=f=440:sample_rate=48000:d=$seconds" -vf "noise=alls=$grain:allf=t" \
        -c:v libx264 "$@" -pix_fmt yuv420p -c:a aac -b:a 192k "$work/$name.mp4"
}
clip_recipe() {
    case $1 in
    hd1080) gen hd1080 1920x1080 30 3 -preset veryfast -crf 23 ;;
    grainy1080) gen grainy1080 1920x1080 30 10 -preset veryfast -crf 23 -bf 3 -b_strategy 0 -x264-params b-pyramid=normal ;;
    hd720) gen hd720 1280x720 30 3 -preset veryfast -crf 23 ;;
    sd480) gen sd480 854x480 600 3 -preset ultrafast -crf 23 ;;
    *) echo "transcode.sh: no clip $1" >&2; exit 2 ;;
    esac
}
for clip in ${BENCH_CLIPS:-hd1080 grainy1080 hd720 sd480}; do [[ $clip == none ]] || clip_recipe "$clip"; done
gen short 1920x1080 0.5 3 -preset veryfast -crf 23
"${ff[@]}" -f lavfi -i "testsrc2=s=720x480:r=30000/1001:d=30" -f lavfi -i "sine=f=440:sample_rate=48000:d=30" \
    -vf "noise=alls=3:allf=t" -aspect 16:9 -c:v mpeg2video -b:v 5000000 -maxrate 8000000 -bufsize 1835008 \
    -g 18 -bf 2 -c:a ac3 -b:a 192000 -f dvd "$work/dvdready.mpg"

echo
echo "1. Conversions (best of 5 runs each; limit = CPU of ffmpeg's stages one at a time / $cores cores)"
printf '%-10s %7s %7s %6s %8s %6s %8s %8s %6s %6s %7s %7s %8s  %s\n' clip limit_s ours_s /limit ffmpeg_s /ffm \
    ours_cpu ffm_cpu our_MB ffm_MB ours_dB ffm_dB ffm_sd_dB "our CPU by stage (decode scale encode read other)"
for clip in ${BENCH_CLIPS:-hd1080 grainy1080 hd720 sd480}; do
    [[ $clip == none ]] && continue
    src=$work/$clip.mp4
    ours=$work/$clip.ours.mpg
    ref=$work/$clip.ffmpeg.mpg
    : >"$work/ours.txt"
    : >"$work/ref.txt"

    # The stages alone: decoding; scaling decoded pictures to 720x480;
    # MPEG-2 encoding of scaled pictures (ffmpeg's settings, as -target uses
    # them); the sound. Pictures reach the scaling and encoding stages raw
    # through a pipe, and only that stage's process is counted, less what
    # reading the pipe alone costs. Each figure is the smaller of two runs.
    min2() { awk -v a="$1" -v b="$2" 'BEGIN { print (a < b) ? a : b }'; }
    run_cpu() { min2 "$(python3 "$measure" run "$@" | cut -d' ' -f2)" "$(python3 "$measure" run "$@" | cut -d' ' -f2)"; }
    sink_cpu() { min2 "$(python3 "$measure" sink "$@" | cut -d' ' -f2)" "$(python3 "$measure" sink "$@" | cut -d' ' -f2)"; }
    size=$(ffprobe -v error -select_streams v -show_entries stream=width,height -of csv=s=x:p=0 "$src")
    raw_source=(ffmpeg -nostdin -v error -i "$src" -map 0:v -f rawvideo -pix_fmt yuv420p -)
    raw_scaled=(ffmpeg -nostdin -v error -i "$src" -map 0:v -vf scale=720:480:flags=bicubic -f rawvideo -pix_fmt yuv420p -)
    from_pipe() { echo ffmpeg -nostdin -v error -f rawvideo -pix_fmt yuv420p -s "$1" -r 30000/1001 -i -; }
    decode=$(run_cpu ffmpeg -nostdin -v error -i "$src" -map 0:v -f null -)
    scale=$(sink_cpu "${raw_source[@]}" -- $(from_pipe "$size") -vf scale=720:480:flags=bicubic -f null -)
    read_big=$(sink_cpu "${raw_source[@]}" -- $(from_pipe "$size") -f null -)
    encode=$(sink_cpu "${raw_scaled[@]}" -- $(from_pipe 720x480) -c:v mpeg2video -b:v $VIDEO_BPS \
        -maxrate 9000000 -bufsize 1835008 -g 18 -f null -)
    read_small=$(sink_cpu "${raw_scaled[@]}" -- $(from_pipe 720x480) -f null -)
    scale=$(awk -v a="$scale" -v b="$read_big" 'BEGIN { v = a - b; printf "%.3f", (v > 0 ? v : 0) }')
    encode=$(awk -v a="$encode" -v b="$read_small" 'BEGIN { v = a - b; printf "%.3f", (v > 0 ? v : 0) }')
    sound=$(run_cpu ffmpeg -nostdin -v error -i "$src" -map 0:a -c:a ac3 -b:a $AUDIO_BPS -ar 48000 -f null -)
    limit=$(awk -v a="$decode" -v b="$scale" -v c="$encode" -v d="$sound" -v n="$cores" 'BEGIN { printf "%.3f", (a + b + c + d) / n }')

    run_ours() {
        python3 "$measure" threads "$convert" --yes --ntsc --video-bitrate $VIDEO_BPS --audio-bitrate $AUDIO_BPS "$src" "$ours" >"$work/one.txt"
        head -1 "$work/one.txt" >>"$work/ours.txt"
        tail -1 "$work/one.txt" >>"$work/threads.txt"
    }
    run_ref() {
        python3 "$measure" run ffmpeg -nostdin -v error -y -i "$src" -target ntsc-dvd -aspect 16:9 \
            -b:v $VIDEO_BPS -b:a $AUDIO_BPS "$ref" >>"$work/ref.txt"
    }
    : >"$work/threads.txt"
    for pair in 1 2 3 4 5; do
        echo "  $clip: pair $pair" >&2
        if ((pair % 2)); then run_ours; run_ref; else run_ref; run_ours; fi
    done
    ow=$(best 1 "$work/ours.txt"); rw=$(best 1 "$work/ref.txt")
    oc=$(best 2 "$work/ours.txt"); rc=$(best 2 "$work/ref.txt")
    om=$(field 3 "$work/ours.txt"); rm_=$(field 3 "$work/ref.txt")
    # Ours turns HD colours into SD colours; its reference is scaled the same way.
    colours=""
    [[ $clip == hd* || $clip == grainy* ]] && colours=$SD_COLOURS
    op=$(psnr "$ours" "$src" "$colours")
    rp=$(psnr "$ref" "$src" "")
    # ffmpeg keeps HD colours as they are, which a DVD player shows wrong,
    # and the untouched pictures are a little easier to encode: given the
    # same SD colours first, its figure compares like with like.
    sp=-
    if [[ -n $colours ]]; then
        "${ff[@]}" -i "$src" -vf "scale=720:480:flags=bicubic$colours" -target ntsc-dvd -aspect 16:9 \
            -b:v $VIDEO_BPS -b:a $AUDIO_BPS "$ref"
        sp=$(psnr "$ref" "$src" "$colours")
    fi
    split=$(awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); s[kv[1]] += kv[2]; t += kv[2] } }
        END { o = t - s["pm-decode"] - s["pm-scale"] - s["pm-encode"] - s["pm-read"];
              printf "%2.0f%% %2.0f%% %2.0f%% %2.0f%% %2.0f%%", 100 * s["pm-decode"] / t, 100 * s["pm-scale"] / t,
                  100 * s["pm-encode"] / t, 100 * s["pm-read"] / t, 100 * o / t }' "$work/threads.txt")
    printf '%-10s %7.2f %7.2f %6.2f %8.2f %6.2f %8.2f %8.2f %6.0f %6.0f %7s %7s %8s  %s\n' "$clip" "$limit" "$ow" \
        "$(awk -v a="$ow" -v b="$limit" 'BEGIN { print a / b }')" "$rw" "$(awk -v a="$ow" -v b="$rw" 'BEGIN { print a / b }')" \
        "$oc" "$rc" "$(awk -v k="$om" 'BEGIN { print k / 1024 }')" "$(awk -v k="$rm_" 'BEGIN { print k / 1024 }')" \
        "$op" "$rp" "$sp" "$split"
    printf '%-10s stages alone (CPU s): decode %.2f  scale %.2f  encode %.2f  sound %.2f\n' "" "$decode" "$scale" "$encode" "$sound"
    printf '%-10s pairs, ours/ffmpeg (median of 5): wall %.3f  CPU %.3f\n' "" "$(pair_ratio 1)" "$(pair_ratio 2)"
    rm -f "$ours" "$ref"
done

echo
echo "2. Stream copy of a DVD-ready 30 s MPEG-2 clip"
"$copy_bench" "$work/dvdready.mpg" "$work" >"$work/copy.txt"
copied=$(sed -n 1p "$work/copy.txt")
encoded=$(sed -n 2p "$work/copy.txt")
for round in 1 2 3; do
    python3 "$measure" run ffmpeg -nostdin -v error -y -i "$work/dvdready.mpg" -c copy -f dvd "$work/ffcopy.mpg"
done >"$work/ffcopy.txt"
ffcopy=$(sort -g "$work/ffcopy.txt" | head -1)
digest() { ffmpeg -nostdin -v error -i "$1" -map 0:v -c copy -f md5 -; }
same=no
[[ $(digest "$work/dvdready.mpg") == "$(digest "$work/copied.mpg")" ]] && same=yes
printf '%-22s %8s %8s\n' "" wall_s cpu_s
printf '%-22s %8.3f %8.3f   (%s)\n' "ours, copied" $(echo "$copied" | cut -d' ' -f1,2) "$(echo "$copied" | cut -d' ' -f3-)"
printf '%-22s %8.3f %8.3f\n' "ours, encoded" $(echo "$encoded" | cut -d' ' -f1,2)
printf '%-22s %8.3f %8.3f\n' "ffmpeg -c copy -f dvd" $(echo "$ffcopy" | cut -d' ' -f1,2)
echo "encoded/copied wall: $(awk -v a="$(echo "$encoded" | cut -d' ' -f1)" -v b="$(echo "$copied" | cut -d' ' -f1)" 'BEGIN { printf "%.1f", a / b }')x; video stream identical to the source: $same"

echo
echo "3. Looking at sources"
"$probe_bench" "$work/short.mp4" 30
: >"$work/ours.txt"
: >"$work/ref.txt"
for pair in 1 2 3; do
    python3 "$measure" run "$convert" --yes --ntsc "$work/short.mp4" "$work/short.ours.mpg" >>"$work/ours.txt"
    python3 "$measure" run ffmpeg -nostdin -v error -y -i "$work/short.mp4" -target ntsc-dvd -aspect 16:9 \
        -b:v $VIDEO_BPS -b:a $AUDIO_BPS "$work/short.ffmpeg.mpg" >>"$work/ref.txt"
done
printf 'lone 0.5 s conversion (best of 3): ours %.3f s (%.3f CPU s), ffmpeg %.3f s (%.3f CPU s)\n' \
    "$(best 1 "$work/ours.txt")" "$(best 2 "$work/ours.txt")" "$(best 1 "$work/ref.txt")" "$(best 2 "$work/ref.txt")"
