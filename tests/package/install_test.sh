#!/bin/sh
# Installs the package with dpkg, checks that the installed /usr/games/ragyinta tells its version
# and plays the golden scripts as stored, then removes the package: the removal happens
# however the run went, also when the test is interrupted.
# usage: install_test.sh PACKAGE.deb     (on a machine that is the test's own; dpkg runs with
#        sudo unless this is root)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
program=/usr/games/ragyinta
fail() {
  echo "FAIL install: $*"
  exit 1
}
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
# An installed ragyinta is somebody's: the test would replace it and then remove it.
status=$(dpkg-query -W -f='${db:Status-Status}' ragyinta 2>/dev/null || true)
case $status in
  '' | not-installed) ;;
  *) fail "ragyinta is already on this machine ($status); remove it first (dpkg -r ragyinta)" ;;
esac
version=$(dpkg-deb -f "$deb" Version)

remove() {
  trap - EXIT
  if $SUDO dpkg -r ragyinta >"$log" 2>&1; then echo "ok   install: dpkg -r"; else cat "$log"; echo "FAIL install: dpkg -r"; result=1; fi
  status=$(dpkg-query -W -f='${db:Status-Status}' ragyinta 2>/dev/null || true)
  case $status in
    '' | not-installed) ;;
    *) echo "FAIL install: after dpkg -r the package is $status"; result=1 ;;
  esac
  [ ! -e "$program" ] || { echo "FAIL install: $program is still there"; result=1; }
  rm -f "$log"
  exit $result
}
log=$(mktemp)
result=1
trap remove EXIT
trap 'result=1; exit 1' INT TERM HUP

if $SUDO env DEBIAN_FRONTEND=noninteractive dpkg -i "$deb" >"$log" 2>&1; then
  echo "ok   install: dpkg -i $(basename "$deb")"
else
  cat "$log"
  fail "dpkg -i $(basename "$deb")"
fi
result=0
said=$("$program" --version 2>&1) || true
[ "$said" = "ragyinta $version" ] && echo "ok   install: $program --version" ||
  { echo "FAIL install: $program --version said \"$said\", not \"ragyinta $version\""; result=1; }
sh "$here/../golden/check_golden.sh" "$program" || { echo "FAIL install: the golden run of $program"; result=1; }
