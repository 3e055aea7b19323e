# Writes sw.js from its template: the release's files with their SHA-256, and its cache named
# for the version and the site's content. Each build of the page's program (a .wasm and its .js)
# is listed apart, as the service worker keeps only the one that its browser runs.
set(content "")
function(list_files variable indent)
  set(files "")
  foreach(name ${ARGN})
    file(SHA256 ${SITE}/${name} hash)
    string(APPEND content ${hash})
    # The site's folder serves index.html, and the page is opened as the folder.
    if(name STREQUAL "index.html")
      set(name "./")
    endif()
    string(APPEND files "${indent}'${name}': '${hash}',\n")
  endforeach()
  set(${variable} "${files}" PARENT_SCOPE)
  set(content "${content}" PARENT_SCOPE)
endfunction()

# The app's large icons are left to the browser, which fetches them when it installs the page:
# a first visit does not load them. The style sheet and the page's icon are in index.html.
list_files(RAGY_SITE_FILES "  " index.html page.js manifest.webmanifest icon-192.png)
set(RAGY_SITE_PROGRAMS "")
file(GLOB programs RELATIVE ${SITE} ${SITE}/*.wasm)
foreach(program ${programs})
  string(REGEX REPLACE "\\.wasm$" "" program ${program})
  list_files(files "    " ${program}.js ${program}.wasm)
  string(APPEND RAGY_SITE_PROGRAMS "  '${program}': {\n${files}  },\n")
endforeach()
string(SHA256 stamp "${content}")
string(SUBSTRING ${stamp} 0 16 RAGY_SITE_STAMP)
set(PROJECT_VERSION ${VERSION})
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
