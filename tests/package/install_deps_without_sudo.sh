#!/bin/sh
# An ordinary user on a system without sudo: install-deps.sh cannot install what is missing,
# so it has to stop with a status of its own and say what to do, before it tries apt-get. The
# user, the missing packages and the system's programs are made up in a folder put first
# on PATH.
# usage: install_deps_without_sudo.sh INSTALL-DEPS.sh
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
printf '#!/bin/sh\necho 1000\n' >"$work/bin/id"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
chmod +x "$work/bin/id" "$work/bin/dpkg-query"
ln -s "$(command -v grep)" "$work/bin/grep"
ln -s "$(command -v dirname)" "$work/bin/dirname"
status=0
PATH=$work/bin /bin/sh "$1" >"$work/out" 2>&1 || status=$?
if [ "$status" -ne 1 ]; then
  echo "FAIL install-deps.sh without sudo ended with status $status, not 1:"
  cat "$work/out"
  exit 1
fi
for says in "no sudo" "su -c 'apt-get update && apt-get install --no-install-recommends " " libsdl2-dev"; do
  grep -qF -- "$says" "$work/out" || { echo "FAIL install-deps.sh without sudo does not say \"$says\":"; cat "$work/out"; exit 1; }
done
echo "ok   install-deps.sh without sudo stops with status 1 and says how to install as root"
