#!/bin/sh
# Installs what is needed, builds the web edition into build-web/site and serves it on
# http://127.0.0.1:${PORT:-8000}/ until Ctrl+C. RAGY_WEB_BUILD_DIR changes the build folder.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh web
sh scripts/build-web.sh
site=${RAGY_WEB_BUILD_DIR:-build-web}/site
port=${PORT:-8000}
echo "ragyinta: serving $site on http://127.0.0.1:$port/ (Ctrl+C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
