#!/usr/bin/env bash
# The installation: `cmake --install BUILD --prefix P` into a temporary
# prefix, the components registered as README.md says, then a short disc made
# with the installed programs only (never BUILD/bin), checked with lsdvd.
#
#   install_test.sh BUILD PROJECT_VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

echo "== Installing into $prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }

programs=(ambrel-cli pellimore-convert morvane-reg morvane-regsvr)
[ -e "$build/bin/torvesk-cli" ] && programs+=(torvesk-cli)
# The windows, where this build has them, with their menu entries and icons.
for window in ambrel torvesk; do
  [ -e "$build/bin/$window" ] || continue
  programs+=("$window")
  [ -f "$prefix/share/applications/$window.desktop" ] || fail "$window.desktop is not installed"
  [ -f "$prefix/share/icons/hicolor/48x48/apps/$window.png" ] || fail "the icon of $window is not installed"
done
[ -x "$prefix/bin/morvane-register" ] || fail "bin/morvane-register is not installed"
libraries=(libvobrix.so libpellimore.so libmorvane_com.so libmorvane_registry.so)
for p in "${programs[@]}"; do
  [ -x "$prefix/bin/$p" ] || fail "bin/$p is not installed"
done
for l in "${libraries[@]}"; do
  [ -f "$prefix/lib/$l" ] || fail "lib/$l is not installed"
done
[ -f "$prefix/share/morvane/Profiles/DVDProfile.xml" ] || fail "the presets are not installed"
# Installing registers nothing and writes no settings.
[ ! -e "$prefix/share/morvane/registry" ] || fail "installing made a registry folder"

echo "== Installed files find their libraries inside the prefix"
for f in "${programs[@]/#/$prefix/bin/}" "${libraries[@]/#/$prefix/lib/}"; do
  runpath=$(readelf -d "$f" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  [ "$runpath" = '$ORIGIN/../lib' ] || fail "$f has RUNPATH '$runpath'"
done
for f in "$prefix/bin/ambrel-cli" "$prefix/lib/libvobrix.so" "$prefix/lib/libpellimore.so"; do
  for lib in libmorvane_com.so libmorvane_registry.so; do
    resolved=$(ldd "$f" | sed -n "s/.*$lib => \([^ ]*\).*/\1/p")
    [ -n "$resolved" ] && [ "$(realpath "$resolved")" = "$(realpath "$prefix/lib/$lib")" ] ||
      fail "$f loads $lib from '$resolved'"
  done
done

echo "== Versions"
file_version() { # the version text built into a file, or 0.0.0.0
  LC_ALL=C grep -aoP '\x7f\x1bMORVANE-FILE-VERSION\x1f\K[ -~]{1,64}(?=\x00)' "$1" | head -n1 ||
    echo 0.0.0.0
}
for f in "${programs[@]/#/$prefix/bin/}" "${libraries[@]/#/$prefix/lib/}"; do
  echo "  $(basename "$f"): $(file_version "$f")"
done
for f in bin/morvane-reg lib/libmorvane_registry.so; do
  [ "$(file_version "$prefix/$f")" = "$version" ] || fail "$f carries no version $version"
done
[ "$("$prefix/bin/morvane-reg" --version)" = "morvane-reg $version" ] || fail "morvane-reg --version"

# A fresh user on a fresh machine: nothing of the build on PATH, settings of
# their own.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DOCUMENTS_DIR=$work/home/Documents
export PATH=/usr/local/bin:/usr/bin:/bin
mkdir -p "$XDG_DOCUMENTS_DIR"

echo "== Registering the components and the burner (with a registry folder of the test's own)"
export MORVANE_REGISTRY_DIR=$work/registry
"$prefix/bin/morvane-register" || fail "morvane-register"
burner=$prefix/bin/torvesk
[ -x "$burner" ] || burner=$prefix/bin/torvesk-cli
[ "$("$prefix/bin/morvane-reg" get 'HKLM\SOFTWARE\Morvane\AppPaths' Torvesk)" = "$burner" ] ||
  fail "AppPaths Torvesk is not $burner"
# Every registered server is the installed library.
servers=$("$prefix/bin/morvane-reg" export 'HKCR\CLSID' | grep -A1 '\\InprocServer32\]$' |
  sed -n 's/^@="\(.*\)"$/\1/p' | sort -u)
echo "$servers" | sed 's/^/  /'
[ -n "$servers" ] || fail "nothing registered"
while read -r s; do
  case "$s" in "$prefix"/lib/*.so) ;; *) fail "registered server outside the prefix: $s" ;; esac
done <<<"$servers"

echo "== Making a disc with the installed programs"
for n in 1 2; do
  ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=320x240:rate=25:d=$((n + 1))" \
    -f lavfi -i "sine=frequency=440:d=$((n + 1))" -c:v libx264 -preset veryfast -c:a aac \
    -shortest "$work/clip$n.mp4"
done
"$prefix/bin/pellimore-convert" --pal "$work/clip1.mp4" "$work/clip1.mpg" </dev/null ||
  fail "pellimore-convert"
codec=$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of default=nw=1:nk=1 "$work/clip1.mpg")
[ "$codec" = mpeg2video ] || fail "pellimore-convert made '$codec'"

"$prefix/bin/ambrel-cli" create --output "$work/dvd" --yes "$work/clip1.mp4" "$work/clip2.mp4" \
  </dev/null || fail "ambrel-cli create"
titles=$(lsdvd "$work/dvd" 2>/dev/null | grep -cE '^Title: [0-9]+') || true
[ "$titles" = 2 ] || { lsdvd "$work/dvd" >&2 || true; fail "expected 2 titles, lsdvd shows $titles"; }
echo "  lsdvd: $titles titles"

echo "== morvane-register -u takes the registration back"
"$prefix/bin/morvane-register" -u || fail "morvane-register -u"
! "$prefix/bin/morvane-reg" get 'HKLM\SOFTWARE\Morvane\AppPaths' Torvesk >/dev/null 2>&1 ||
  fail "AppPaths Torvesk is still set"
[ -z "$("$prefix/bin/morvane-reg" export 'HKCR\CLSID' | grep InprocServer32)" ] ||
  fail "a server is still registered"

echo "== Without MORVANE_REGISTRY_DIR the hives are the user's and the prefix's"
unset MORVANE_REGISTRY_DIR
"$prefix/bin/morvane-reg" set 'HKLM\SOFTWARE\Morvane\AppPaths' Torvesk sz "$prefix/bin/torvesk-cli"
"$prefix/bin/morvane-reg" set 'HKCU\SOFTWARE\Morvane\Ambrel' Preset dword 4
[ -f "$prefix/share/morvane/registry/machine.db" ] || fail "no machine hive under the prefix"
[ -f "$XDG_CONFIG_HOME/morvane/user.db" ] || fail "no user hive in the configuration folder"
[ "$("$prefix/bin/morvane-reg" get 'HKLM\SOFTWARE\Morvane\AppPaths' Torvesk)" = "$prefix/bin/torvesk-cli" ] ||
  fail "machine value not read back"
echo "ok"
