# Writes index.html from its template with the script that chooses the program's build
# (CHOOSER), and what a first visit would otherwise fetch apart, each response with its own
# headers: the style sheet (STYLE), without its comments, and the page's icon (ICON, a PNG) as a
# data: URL. The app's icons stay files of the manifest's.
# usage: cmake -DTEMPLATE=index.html.in -DCHOOSER=choose.js -DSTYLE=page.css -DICON=icon.png
#              -DOUT=index.html -DPROJECT_VERSION=... -Djspi_program=... -Dfallback_program=...
#              -DRAGY_BOARD_COLUMNS=... (and the board's other facts of cmake/BoardFacts.cmake)
#              -P site_page.cmake

file(READ ${CHOOSER} chooser)
string(STRIP "${chooser}" chooser)
string(CONFIGURE "${chooser}" RAGY_PAGE_CHOOSER @ONLY)

# The style sheet's text holds semicolons: every use of it is quoted, never a list.
file(READ ${STYLE} style)
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" style "${style}")
string(REGEX REPLACE "\n[ \n]*" "\n" style "${style}")
string(STRIP "${style}" RAGY_PAGE_STYLE)

# The icon's bytes in base64 (RFC 4648), by coreutils' base64, on one line.
execute_process(COMMAND base64 -w 0 ${ICON} OUTPUT_VARIABLE encoded RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "site_page.cmake: base64 could not encode ${ICON}")
endif()
string(STRIP "${encoded}" encoded)
set(RAGY_PAGE_ICON "data:image/png;base64,${encoded}")

configure_file(${TEMPLATE} ${OUT} @ONLY)
