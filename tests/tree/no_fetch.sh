#!/bin/sh
# Fails when a test, or the build of the tests, would fetch something over the network: a
# package manager or a download run by a file under tests/, Python's own HTTP client, or CMake
# downloading. Everything a test uses is installed by scripts/install-deps.sh test before the
# tests start; text that tells a person what to install is no fetch, so quoted text and
# comments of the shell scripts are passed over.
# usage: no_fetch.sh TOP
cd "$1" || exit 1
fetchers='npm|npx|yarn|pnpm|curl|wget|pip|pip3|apt|apt-get|aptitude|git +(clone|fetch|pull)|rsync|scp'
found=$(mktemp)
trap 'rm -f "$found"' EXIT
find tests -type f \( -name '*.sh' -o -name '*.cmake' -o -name CMakeLists.txt \) | LC_ALL=C sort |
  while read -r file; do
    sed -e "s/'[^']*'//g" -e 's/"[^"]*"//g' -e 's/#.*//' "$file" |
      grep -nE "(^|[;&|(\`]|[$][(]|[[:space:]])($fetchers)([[:space:]]|\$)" | cut -d: -f1 |
      while read -r line; do printf '%s:%s:%s\n' "$file" "$line" "$(sed -n "${line}p" "$file")"; done
  done >>"$found"
# A program run from Python or JavaScript is named in quotes.
grep -rnE "[\"'](npm|npx|yarn|pnpm|curl|wget|pip3?|apt|apt-get|aptitude)[\"']" --include='*.py' --include='*.js' tests >>"$found"
grep -rnE "^[[:space:]]*(import|from)[[:space:]]+(urllib[.]request|http[.]client|requests|urllib3)\b|urlopen[(]" \
  --include='*.py' tests >>"$found"
# CMake downloads at configure or build time.
find . -path ./.git -prune -o -path './build*' -prune -o \( -name CMakeLists.txt -o -name '*.cmake' \) -type f -print |
  LC_ALL=C sort | xargs grep -nE "FetchContent|ExternalProject_Add|file[(][[:space:]]*DOWNLOAD" >>"$found"
if [ -s "$found" ]; then
  cat "$found"
  echo "a test fetches from the network: install what it needs in scripts/install-deps.sh test"
  exit 1
fi
echo "no test fetches from the network"
