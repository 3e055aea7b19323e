#!/bin/sh
# Installs the package with dpkg (and its debug package, when given), checks that the installed
# /usr/games/ragyinta tells its version and plays the golden scripts as stored, and that the
# debug symbols are found by its build ID, then removes the packages: the removal happens
# however the run went, also when the test is interrupted.
# usage: install_test.sh PACKAGE.deb [DBGSYM.deb]     (on a machine that is the test's own;
#        dpkg runs with sudo unless this is root)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dbgsym=
[ $# -lt 2 ] || dbgsym=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
program=/usr/games/ragyinta
fail() {
  echo "FAIL install: $*"
  exit 1
}
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
# An installed ragyinta is somebody's: the test would replace it and then remove it.
for package in ragyinta ragyinta-dbgsym; do
  status=$(dpkg-query -W -f='${db:Status-Status}' $package 2>/dev/null || true)
  case $status in
    '' | not-installed) ;;
    *) fail "$package is already on this machine ($status); remove it first (dpkg -r $package)" ;;
  esac
done
version=$(dpkg-deb -f "$deb" Version)

remove() {
  trap - EXIT
  packages=ragyinta
  [ -z "$dbgsym" ] || packages="ragyinta-dbgsym ragyinta"
  if $SUDO dpkg -r $packages >"$log" 2>&1; then echo "ok   install: dpkg -r $packages"; else cat "$log"; echo "FAIL install: dpkg -r"; result=1; fi
  for package in $packages; do
    status=$(dpkg-query -W -f='${db:Status-Status}' $package 2>/dev/null || true)
    case $status in
      '' | not-installed) ;;
      *) echo "FAIL install: after dpkg -r $package is $status"; result=1 ;;
    esac
  done
  [ ! -e "$program" ] || { echo "FAIL install: $program is still there"; result=1; }
  [ -z "$debugfile" ] || [ ! -e "$debugfile" ] || { echo "FAIL install: $debugfile is still there"; result=1; }
  rm -f "$log"
  exit $result
}
log=$(mktemp)
result=1
debugfile=
trap remove EXIT
trap 'result=1; exit 1' INT TERM HUP

if $SUDO env DEBIAN_FRONTEND=noninteractive dpkg -i "$deb" $dbgsym >"$log" 2>&1; then
  echo "ok   install: dpkg -i $(basename "$deb")${dbgsym:+ $(basename "$dbgsym")}"
else
  cat "$log"
  fail "dpkg -i $(basename "$deb")${dbgsym:+ $(basename "$dbgsym")}"
fi
result=0
said=$("$program" --version 2>&1) || true
[ "$said" = "ragyinta $version" ] && echo "ok   install: $program --version" ||
  { echo "FAIL install: $program --version said \"$said\", not \"ragyinta $version\""; result=1; }
sh "$here/../golden/check_golden.sh" "$program" || { echo "FAIL install: the golden run of $program"; result=1; }
if [ -n "$dbgsym" ]; then
  # Where a debugger looks for the program's symbols: by the build ID the program carries.
  id=$(readelf -n "$program" | sed -n 's/^ *Build ID: //p')
  debugfile=/usr/lib/debug/.build-id/$(echo "$id" | cut -c1-2)/$(echo "$id" | cut -c3-).debug
  if [ -n "$id" ] && [ -f "$debugfile" ]; then
    echo "ok   install: the program's debug symbols are in $debugfile"
  else
    echo "FAIL install: no debug symbols for build ID \"$id\" in /usr/lib/debug/.build-id"
    result=1
  fi
fi
