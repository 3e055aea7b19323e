# Writes sw.js from its template: the release's files with their SHA-256, and its cache named
# for the version and the site's content.
set(content "")
set(RAGY_SITE_FILES "")
# The app's large icons are left to the browser, which fetches them when it installs the page:
# a first visit does not load them.
foreach(name index.html page.js a11y.js page.css ragyinta.js ragyinta.wasm manifest.webmanifest icon.png icon-192.png)
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND content ${hash})
  # The site's folder serves index.html, and the page is opened as the folder.
  if(name STREQUAL "index.html")
    set(name "./")
  endif()
  string(APPEND RAGY_SITE_FILES "  '${name}': '${hash}',\n")
endforeach()
string(SHA256 stamp "${content}")
string(SUBSTRING ${stamp} 0 16 RAGY_SITE_STAMP)
set(PROJECT_VERSION ${VERSION})
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
