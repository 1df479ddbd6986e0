# Shared by the converter's benchmarks (sourced, not run).
#
# converter_bench_setup NAME BUILD_DIR [TOOL...]
#   Checks that the build has pellimore-convert, morvane-regsvr,
#   libpellimore.so and each further bin/TOOL, and that ffmpeg is there;
#   makes the work folder $work (removed on exit) and registers the
#   component in a registry of its own inside it. Sets convert, regsvr,
#   library and work.
converter_bench_setup() {
    local name=$1 build=$2
    shift 2
    convert=$build/bin/pellimore-convert
    regsvr=$build/bin/morvane-regsvr
    library=$build/lib/libpellimore.so
    local f
    for f in "$convert" "$regsvr" "$library" "${@/#/$build/bin/}"; do
        [[ -e $f ]] || { echo "$name: $f is missing; build first" >&2; exit 1; }
    done
    command -v ffmpeg >/dev/null || { echo "$name: ffmpeg is needed" >&2; exit 1; }
    work=$(mktemp -d "${TMPDIR:-/tmp}/${name%.sh}.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    export MORVANE_REGISTRY_DIR=$work/registry
    mkdir -p "$MORVANE_REGISTRY_DIR"
    "$regsvr" "$library" >/dev/null
}

# Reads the stats of FFmpeg's psnr filter (stats_file=-) and prints the
# average of the pictures' averages over all planes ("n/a" without any).
mean_psnr() {
    awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^psnr_avg:/) { split($i, a, ":"); if (a[2] != "inf") { s += a[2]; n++ } } }
         END { if (n) printf "%.2f", s / n; else print "n/a" }'
}
