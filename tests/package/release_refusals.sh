#!/bin/sh
# release.sh empties its two folders before it builds, so it must refuse every folder that is
# not its own: a copy of it in a small scratch checkout is given such folders, and each time it
# has to stop with its reason and leave the checkout's files alone.
# The addresses a release would name are checked the same way, before anything is emptied.
# Each folder is tried in a git checkout and in an unpacked source archive, whose files are
# those its SOURCE-STAMP lists and where no git may run. Without git, only the unpacked source
# is tried, and the test is skipped (77) after it.
# usage: release_refusals.sh RELEASE.sh     (reserved-names.sh beside it)
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/outside" "$work/no-git"
echo kept >"$work/outside/notes.txt"
# A git that is run in the unpacked source fails the test.
printf '#!/bin/sh\necho "git $*" >>"%s/git-was-run"\nexit 1\n' "$work" >"$work/no-git/git"
chmod 755 "$work/no-git/git"
scratch() {
  mkdir -p "$1/scripts" "$1/src"
  cp "$release" "$1/scripts/release.sh"
  cp "$(dirname "$release")/reserved-names.sh" "$1/scripts/reserved-names.sh"
  echo 'int main() {}' >"$1/src/main.cpp"
  echo kept >"$1/notes.txt"
  ln -s src "$1/source-link"
  ln -s "$work/outside" "$1/outside-link"
}
release=$1
unpacked=$work/unpacked
scratch "$unpacked"
(cd "$unpacked" && {
  echo "commit 0123456789abcdef0123456789abcdef01234567"
  echo "date 1700000000"
  echo "maintainer Ann Kiss <ann@kiss.hu>"
  sha256sum scripts/release.sh scripts/reserved-names.sh src/main.cpp
} >SOURCE-STAMP)
have_git=
if command -v git >/dev/null 2>&1; then
  have_git=yes
  top=$work/checkout
  scratch "$top"
  git -C "$top" init -q
  git -C "$top" add scripts src
fi
failed=0
# RAGY_RELEASE_TREE | RAGY_DIST_DIR | what the refusal says
while IFS='|' read -r tree dist says; do
  for at in ${have_git:+"$work/checkout"} "$unpacked"; do
    status=0
    t=$(printf '%s' "$tree" | sed "s|@TOP@|$at|")
    d=$(printf '%s' "$dist" | sed "s|@TOP@|$at|")
    if [ "$at" = "$unpacked" ]; then
      (cd "$at" && PATH=$work/no-git:$PATH RAGY_RELEASE_TREE=$t RAGY_DIST_DIR=$d sh scripts/release.sh) \
        >"$work/out" 2>&1 || status=$?
    else
      (cd "$at" && RAGY_RELEASE_TREE=$t RAGY_DIST_DIR=$d sh scripts/release.sh) >"$work/out" 2>&1 || status=$?
    fi
    if [ "$status" -eq 0 ] || ! grep -q -- "$says" "$work/out"; then
      echo "FAIL ${at#"$work"/}: tree \"$tree\", dist \"$dist\": status $status, wanted a refusal \"$says\":"
      cat "$work/out"
      failed=1
    elif [ ! -f "$at/src/main.cpp" ] || [ ! -f "$at/notes.txt" ] || [ ! -f "$work/outside/notes.txt" ] ||
      [ ! -f "$at/scripts/release.sh" ] || { [ "$at" != "$unpacked" ] && [ ! -d "$at/.git" ]; } ||
      { [ "$at" = "$unpacked" ] && [ ! -f "$at/SOURCE-STAMP" ]; }; then
      echo "FAIL ${at#"$work"/}: tree \"$tree\", dist \"$dist\": it refused, but a file of the checkout is gone"
      failed=1
    else
      echo "ok   ${at#"$work"/}: tree \"$tree\", dist \"$dist\": $says"
    fi
  done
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
build-release|@TOP@|is not a folder inside the checkout
build-release|$work/outside|is not a folder inside the checkout
build-release|$work/elsewhere/dist|is not a folder inside the checkout
build-release|outside-link|is not a folder inside the checkout
build-release|.git|git's own folder
build-release|.git/hooks|git's own folder
build-release|build-release/dist|must not lie inside the release tree
dist/tree|dist|must not lie inside the dist folder
CASES
[ ! -e "$work/elsewhere" ] || { echo "FAIL a folder was made outside the checkout"; failed=1; }

# In the unpacked source the Maintainer is by default the stamp's; a stamp that is not a
# release's, or none, is refused. SOURCE-STAMP's lines | what the refusal says
cp "$unpacked/SOURCE-STAMP" "$work/stamp"
while IFS='|' read -r edit says; do
  sed "$edit" "$work/stamp" >"$unpacked/SOURCE-STAMP"
  status=0
  (cd "$unpacked" && PATH=$work/no-git:$PATH sh scripts/release.sh) >"$work/out" 2>&1 || status=$?
  if [ "$status" -eq 0 ] || ! grep -qF -- "$says" "$work/out" || [ ! -f "$unpacked/notes.txt" ]; then
    echo "FAIL unpacked: SOURCE-STAMP edited with $edit: status $status, wanted a refusal \"$says\":"
    cat "$work/out"
    failed=1
  else
    echo "ok   unpacked: SOURCE-STAMP edited with $edit: $says"
  fi
done <<CASES
s/kiss.hu/ragyinta.example/|the Maintainer of SOURCE-STAMP "Ann Kiss <ann@ragyinta.example>" has an address under
/^maintainer/d|SOURCE-STAMP names no Maintainer
/^commit/d|not the stamp of a released source
/  /d|not the stamp of a released source
s,  src/main.cpp,  ../outside/notes.txt,|lists a file outside this folder
s,  src/main.cpp,  /etc/passwd,|lists a file outside this folder
CASES
rm "$unpacked/SOURCE-STAMP"
status=0
(cd "$unpacked" && PATH=$work/no-git:$PATH sh scripts/release.sh) >"$work/out" 2>&1 || status=$?
if [ "$status" -eq 0 ] || ! grep -q "neither a git checkout nor an unpacked source archive" "$work/out"; then
  echo "FAIL unpacked without SOURCE-STAMP: status $status, wanted a refusal:"
  cat "$work/out"
  failed=1
else
  echo "ok   unpacked without SOURCE-STAMP: neither a git checkout nor an unpacked source archive"
fi
[ ! -e "$work/git-was-run" ] || { echo "FAIL git was run in the unpacked source:"; cat "$work/git-was-run"; failed=1; }
if [ -z "$have_git" ]; then
  [ "$failed" -eq 0 ] || exit 1
  echo "skipped: the cases of a git checkout, as there is no git (apt-get install git)"
  exit 77
fi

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
Ann Kiss <ann@kiss.hu>||RAGY_HOMEPAGE_URL is not set: a release names the home page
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
