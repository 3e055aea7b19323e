#!/bin/sh
# release.sh empties its two folders before it builds, so it must refuse every folder that is
# not its own: a copy of it in a small scratch checkout is given such folders, and each time it
# has to stop with its reason and leave the checkout's files alone.
# The addresses a release would name are checked the same way, before anything is emptied.
# usage: release_refusals.sh RELEASE.sh     (reserved-names.sh beside it)
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
top=$work/checkout
mkdir -p "$top/scripts" "$top/src" "$work/outside"
cp "$1" "$top/scripts/release.sh"
cp "$(dirname "$1")/reserved-names.sh" "$top/scripts/reserved-names.sh"
echo 'int main() {}' >"$top/src/main.cpp"
echo kept >"$top/notes.txt"
echo kept >"$work/outside/notes.txt"
ln -s src "$top/source-link"
ln -s "$work/outside" "$top/outside-link"
git -C "$top" init -q
git -C "$top" add scripts src
failed=0
# RAGY_RELEASE_TREE | RAGY_DIST_DIR | what the refusal says
while IFS='|' read -r tree dist says; do
  status=0
  RAGY_RELEASE_TREE=$tree RAGY_DIST_DIR=$dist sh "$top/scripts/release.sh" >"$work/out" 2>&1 || status=$?
  if [ "$status" -eq 0 ] || ! grep -q -- "$says" "$work/out"; then
    echo "FAIL tree \"$tree\", dist \"$dist\": status $status, wanted a refusal \"$says\":"
    cat "$work/out"
    failed=1
  elif [ ! -f "$top/src/main.cpp" ] || [ ! -f "$top/notes.txt" ] || [ ! -f "$work/outside/notes.txt" ] ||
    [ ! -f "$top/scripts/release.sh" ] || [ ! -d "$top/.git" ]; then
    echo "FAIL tree \"$tree\", dist \"$dist\": it refused, but a file of the checkout is gone"
    failed=1
  else
    echo "ok   tree \"$tree\", dist \"$dist\": $says"
  fi
done <<CASES
build-release|src|holds files of the checkout
src|dist|holds files of the checkout
build-release|source-link|holds files of the checkout
build-release|scripts/..|without ..
build-release|dist/../src|without ..
build-release|..|without ..
..|dist|without ..
build-release|.|is not a folder inside the checkout
.|dist|is not a folder inside the checkout
build-release|$top|is not a folder inside the checkout
build-release|$work/outside|is not a folder inside the checkout
build-release|$work/elsewhere/dist|is not a folder inside the checkout
build-release|outside-link|is not a folder inside the checkout
build-release|.git|git's own folder
build-release|.git/hooks|git's own folder
build-release|build-release/dist|must not lie inside the release tree
dist/tree|dist|must not lie inside the dist folder
CASES
[ ! -e "$work/elsewhere" ] || { echo "FAIL a folder was made outside the checkout"; failed=1; }

# RAGY_MAINTAINER | RAGY_HOMEPAGE_URL | what the refusal says; the scratch checkout has no
# commit yet, so without RAGY_MAINTAINER there is no author to take.
while IFS='|' read -r maintainer homepage says; do
  status=0
  RAGY_MAINTAINER=$maintainer RAGY_HOMEPAGE_URL=$homepage sh "$top/scripts/release.sh" >"$work/out" 2>&1 || status=$?
  if [ "$status" -eq 0 ] || ! grep -qF -- "$says" "$work/out" || [ ! -f "$top/notes.txt" ]; then
    echo "FAIL maintainer \"$maintainer\", homepage \"$homepage\": status $status, wanted a refusal \"$says\":"
    cat "$work/out"
    failed=1
  else
    echo "ok   maintainer \"$maintainer\", homepage \"$homepage\": $says"
  fi
done <<CASES
||has no commit to take the Maintainer from
Ann Kiss <ann@ragyinta.example>||a name that never resolves
Ann Kiss <ann@mail.Example.COM>||a name that never resolves
Ann Kiss <ann@x.invalid>||a name that never resolves
Ann Kiss <ann@localhost>||a name that never resolves
Ann Kiss <ann@host.test.>||a name that never resolves
ann@kiss.hu||is not "Name <address>"
Ann Kiss <ann@kiss.hu>, Bob <bob@kiss.hu>||is not "Name <address>"
Ann; Kiss <ann@kiss.hu>||is not "Name <address>"
Ann Kiss <ann@kiss.hu>|https://ragyinta.example/|a name that never resolves
Ann Kiss <ann@kiss.hu>|https://kiss.hu/ragyinta|is not an http(s) address ending in /
Ann Kiss <ann@kiss.hu>|https://kiss.hu/a b/|is not an http(s) address ending in /
Ann Kiss <ann@kiss.hu>|https://kiss.hu/"x"/|is not an http(s) address ending in /
Ann Kiss <ann@kiss.hu>|ftp://kiss.hu/|is not an http(s) address ending in /
CASES
# By default the Maintainer is the commit's author, whose address is checked as well.
git -C "$top" -c user.name="Ann Kiss" -c user.email=ann@ragyinta.example commit -q -m scratch
status=0
sh "$top/scripts/release.sh" >"$work/out" 2>&1 || status=$?
if [ "$status" -eq 0 ] || ! grep -qF "the commit's author \"Ann Kiss <ann@ragyinta.example>\" has an address under" "$work/out"; then
  echo "FAIL the commit's author under .example: status $status, wanted a refusal:"
  cat "$work/out"
  failed=1
else
  echo "ok   the commit's author under .example is refused"
fi

# Without git on PATH the checkout is still one: the refusal names the missing program.
mkdir "$work/bin"
ln -s "$(command -v dirname)" "$work/bin/dirname"
status=0
PATH=$work/bin /bin/sh "$top/scripts/release.sh" >"$work/out" 2>&1 || status=$?
if [ "$status" -eq 0 ] || ! grep -q "git is missing" "$work/out" || grep -q "not a git checkout" "$work/out"; then
  echo "FAIL without git: status $status, wanted a refusal \"git is missing\":"
  cat "$work/out"
  failed=1
else
  echo "ok   without git: git is missing"
fi
exit $failed
