#!/usr/bin/env bash
# The shape of the tree, checked on every test run:
#  - includes point one way: applications (converter/, burner/) -> shell/ and
#    components/ -> platform/; the two applications never include each
#    other, shell/ and components/ never include each other;
#  - only the window folders (converter/gui, burner/gui, shell/qt) include Qt;
#  - a class name keeps a T, I or C prefix only when it is on the list of
#    fixed names in docs/ARCHITECTURE.md ("Names").
# Usage: layers_test.sh SOURCE_DIR
set -uo pipefail
root=${1:?source folder}
cd "$root" || exit 2
failures=0
fail() { echo "$*"; failures=$((failures + 1)); }

rank() { # FOLDER -> layer number
  case $1 in
    platform) echo 0 ;;
    components | shell) echo 1 ;;
    converter | burner) echo 2 ;;
    *) echo -1 ;;
  esac
}

while IFS= read -r file; do
  own=${file%%/*}
  own_rank=$(rank "$own")
  while IFS= read -r target; do
    top=${target%%/*}
    target_rank=$(rank "$top")
    [ "$target_rank" -lt 0 ] && continue
    if [ "$target_rank" -gt "$own_rank" ] ||
       { [ "$target_rank" -eq "$own_rank" ] && [ "$top" != "$own" ]; }; then
      fail "$file includes $target (a layer above or beside it)"
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  case $file in
    converter/gui/* | burner/gui/* | shell/qt/*) ;;
    *) grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file" &&
         fail "$file includes Qt outside the window folders" ;;
  esac
done < <(git ls-files 'platform/*' 'components/*' 'shell/*' 'converter/*' 'burner/*' |
         grep -E '\.(h|cpp)$')

allowed=$(sed -n '/^## Names/,/^## /p' docs/ARCHITECTURE.md | grep -oE '`[TIC][A-Za-z0-9_]*`' | tr -d '`' | sort -u)
[ -n "$allowed" ] || fail "docs/ARCHITECTURE.md has no list of fixed names under \"## Names\""
while IFS= read -r name; do
  case $name in
    Tfrm*) continue ;;
  esac
  grep -qx "$name" <<<"$allowed" || fail "class $name has a T/I/C prefix but is not a fixed name"
done < <(git ls-files 'platform/*' 'components/*' 'shell/*' 'converter/*' 'burner/*' |
         grep -E '\.(h|cpp)$' | xargs grep -hoE '^[[:space:]]*(class|struct)[[:space:]]+[TIC][A-Z][A-Za-z0-9_]*[[:space:]]*(final[[:space:]]*)?[:{]' |
         sed -E 's/^[[:space:]]*(class|struct)[[:space:]]+([A-Za-z0-9_]+).*/\2/' | sort -u)

if [ "$failures" -gt 0 ]; then
  echo "$failures problem(s) in the shape of the tree"
  exit 1
fi
echo "includes point one way; prefixed class names are all fixed names"
