#!/bin/sh
# The source archive of a release, made from a small scratch checkout: the last commit alone,
# with SOURCE-STAMP (commit, date, Maintainer, sums), every file owned by root, dated
# SOURCE_DATE_EPOCH, 644 or 755. Unpacked and archived again by its own script with no git to
# run, it gives the same bytes; a changed or removed file shows in the stamp. Skipped (77)
# without git, which the scratch checkout needs.
# usage: source_archive_test.sh SOURCE-ARCHIVE.sh
set -eu
command -v git >/dev/null 2>&1 || { echo "skipped: no git (apt-get install git) for the scratch checkout"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
top=$work/checkout
mkdir -p "$top/scripts" "$top/src" "$top/data" "$work/no-git"
cp "$1" "$top/scripts/source-archive.sh"
chmod 644 "$top/scripts/source-archive.sh"
echo 'int main() {}' >"$top/src/main.cpp"
printf '#!/bin/sh\necho run\n' >"$top/data/run.sh"
chmod 755 "$top/data/run.sh"
echo 'a name with a space' >"$top/data/a b.txt"
git -C "$top" init -q
git -C "$top" add .
GIT_AUTHOR_DATE=@1700000000 GIT_COMMITTER_DATE=@1700000000 \
  git -C "$top" -c user.name="Ann Kiss" -c user.email=ann@kiss.hu commit -q -m scratch
echo 'int main() { return 1; }' >"$top/src/main.cpp"
echo 'not committed' >"$top/new.txt"
# A git that is run fails the test.
printf '#!/bin/sh\necho "git $*" >>"%s/git-was-run"\nexit 1\n' "$work" >"$work/no-git/git"
chmod 755 "$work/no-git/git"
failed=0
ok() { echo "ok   $*"; }
bad() {
  echo "FAIL $*"
  failed=1
}

SOURCE_DATE_EPOCH=1700000000 sh "$top/scripts/source-archive.sh" "$work/a" demo-1.0 "Bob Kiss <bob@kiss.hu>" || bad "the checkout's archive was not made"
cat >"$work/a.want" <<LIST
-rw-r--r-- 0/0 2023-11-14 22:13 demo-1.0/SOURCE-STAMP
-rw-r--r-- 0/0 2023-11-14 22:13 demo-1.0/data/a
-rwxr-xr-x 0/0 2023-11-14 22:13 demo-1.0/data/run.sh
-rw-r--r-- 0/0 2023-11-14 22:13 demo-1.0/scripts/source-archive.sh
-rw-r--r-- 0/0 2023-11-14 22:13 demo-1.0/src/main.cpp
LIST
TZ=UTC tar -tvf "$work/a/demo-1.0.tar" | awk '{ print $1, $2, $4, $5, $6 }' >"$work/a.list"
diff "$work/a.want" "$work/a.list" >/dev/null && ok "the commit's files in name order, owned by root, 644 or 755, dated SOURCE_DATE_EPOCH" ||
  { diff "$work/a.want" "$work/a.list" || true; bad "the archive's list"; }
mkdir "$work/u"
tar -xf "$work/a/demo-1.0.tar" -C "$work/u"
unpacked=$work/u/demo-1.0
[ "$(cat "$unpacked/src/main.cpp")" = 'int main() {}' ] && ok "the committed file, not the change" || bad "the change was archived"
stamp=$unpacked/SOURCE-STAMP
grep -qx "commit $(git -C "$top" rev-parse HEAD)" "$stamp" && grep -qx "date 1700000000" "$stamp" &&
  grep -qx "maintainer Bob Kiss <bob@kiss.hu>" "$stamp" && ok "SOURCE-STAMP: the commit, the date and the Maintainer" ||
  { cat "$stamp"; bad "SOURCE-STAMP does not name the commit, the date and the Maintainer"; }
(cd "$unpacked" && grep -E '^[0-9a-f]{64}  ' SOURCE-STAMP | sha256sum --check --strict --quiet) &&
  [ "$(grep -cE '^[0-9a-f]{64}  ' "$stamp")" -eq 4 ] && ok "SOURCE-STAMP: the sums of the four files" || bad "SOURCE-STAMP's sums"

# Archived again where there is no git: the same bytes, and a file it does not list is left out.
echo stray >"$unpacked/stray.txt"
(cd "$unpacked" && PATH=$work/no-git:$PATH SOURCE_DATE_EPOCH=1700000000 sh scripts/source-archive.sh "$work/b" demo-1.0 "Bob Kiss <bob@kiss.hu>") &&
  cmp -s "$work/a/demo-1.0.tar" "$work/b/demo-1.0.tar" && ok "archived again without git: the same bytes" ||
  bad "archived again without git, the archive differs"
echo changed >"$unpacked/data/a b.txt"
rm "$unpacked/src/main.cpp"
(cd "$unpacked" && PATH=$work/no-git:$PATH SOURCE_DATE_EPOCH=1700000000 sh scripts/source-archive.sh "$work/c" demo-1.0 "Bob Kiss <bob@kiss.hu>") ||
  bad "a changed source was not archived"
mkdir "$work/v"
tar -xf "$work/c/demo-1.0.tar" -C "$work/v"
[ ! -e "$work/v/demo-1.0/src/main.cpp" ] && grep -qF "$(echo changed | sha256sum | cut -d' ' -f1)  data/a b.txt" "$work/v/demo-1.0/SOURCE-STAMP" &&
  ok "a changed file is archived with its new sum, a removed one is left out" || bad "a changed or removed file"

[ ! -e "$work/git-was-run" ] && ok "no git was run in the unpacked source" ||
  { cat "$work/git-was-run"; bad "git was run in the unpacked source"; }

# What it refuses.
cp "$stamp" "$work/stamp"
for outside in ../outside.txt /etc/passwd data/../../outside.txt; do
  sed "s,  data/run.sh\$,  $outside," "$work/stamp" >"$stamp"
  status=0
  (cd "$unpacked" && PATH=$work/no-git:$PATH SOURCE_DATE_EPOCH=1700000000 sh scripts/source-archive.sh "$work/f" demo-1.0 \
    "Bob Kiss <bob@kiss.hu>") >"$work/out" 2>&1 || status=$?
  [ "$status" -ne 0 ] && grep -q "lists a file outside this folder" "$work/out" && [ ! -e "$work/f/demo-1.0.tar" ] &&
    ok "a stamp that lists $outside: refused" || { cat "$work/out"; bad "a stamp that lists $outside"; }
  rm -rf "$work/f"
done
rm "$stamp"
status=0
(cd "$unpacked" && PATH=$work/no-git:$PATH SOURCE_DATE_EPOCH=1700000000 sh scripts/source-archive.sh "$work/d" demo-1.0 "Bob Kiss <bob@kiss.hu>") \
  >"$work/out" 2>&1 || status=$?
[ "$status" -ne 0 ] && grep -q "no SOURCE-STAMP" "$work/out" && ok "no stamp and no git: refused" || { cat "$work/out"; bad "no stamp and no git"; }
for odd in 'back\slash.txt' 'line
break.txt'; do
  printf 'odd\n' >"$top/$odd"
  git -C "$top" add "$top/$odd"
  git -C "$top" -c user.name="Ann Kiss" -c user.email=ann@kiss.hu commit -q -m odd
  status=0
  SOURCE_DATE_EPOCH=1700000000 sh "$top/scripts/source-archive.sh" "$work/g" demo-1.0 "Bob Kiss <bob@kiss.hu>" \
    >"$work/out" 2>&1 || status=$?
  [ "$status" -ne 0 ] && grep -qE "has a (backslash|line break) in its name" "$work/out" && [ ! -e "$work/g/demo-1.0.tar" ] &&
    ok "a file named $(printf '%s' "$odd" | tr '\n' '~'): refused" || { cat "$work/out"; bad "a file named $odd"; }
  rm -rf "$work/g"
  git -C "$top" rm -q "$top/$odd"
  git -C "$top" -c user.name="Ann Kiss" -c user.email=ann@kiss.hu commit -q -m "no odd"
done
status=0
SOURCE_DATE_EPOCH=now sh "$top/scripts/source-archive.sh" "$work/e" demo-1.0 "Bob Kiss <bob@kiss.hu>" >"$work/out" 2>&1 || status=$?
[ "$status" -ne 0 ] && grep -q "must be a number" "$work/out" && ok "a date that is no number: refused" || { cat "$work/out"; bad "SOURCE_DATE_EPOCH=now"; }
exit $failed
