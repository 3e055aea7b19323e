# Writes index.html from its template with the script that chooses the program's build
# (CHOOSER), and what a first visit would otherwise fetch apart, each response with its own
# headers: the style sheet (STYLE), without its comments, and the page's icon (ICON, a PNG) as a
# data: URL. The app's icons stay files of the manifest's.
# usage: cmake -DTEMPLATE=index.html.in -DCHOOSER=choose.js -DSTYLE=page.css -DICON=icon.png
#              -DOUT=index.html -DPROJECT_VERSION=... -Djspi_program=... -Dfallback_program=...
#              -P site_page.cmake

file(READ ${CHOOSER} chooser)
string(STRIP "${chooser}" chooser)
string(CONFIGURE "${chooser}" RAGY_PAGE_CHOOSER @ONLY)

# The style sheet's text holds semicolons: every use of it is quoted, never a list.
file(READ ${STYLE} style)
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" style "${style}")
string(REGEX REPLACE "\n[ \n]*" "\n" style "${style}")
string(STRIP "${style}" RAGY_PAGE_STYLE)

# Base64 (RFC 4648) of the icon's bytes, three bytes to four characters, `=` filling the last.
set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
file(READ ${ICON} hex HEX)
string(LENGTH "${hex}" digits)
set(encoded "")
set(at 0)
while(at LESS digits)
  string(SUBSTRING "${hex}" ${at} 6 group)
  string(LENGTH "${group}" group_digits)
  # A last group of one or two bytes is filled with zero bits to three.
  set(padded "${group}0000")
  string(SUBSTRING "${padded}" 0 6 padded)
  math(EXPR bits "0x${padded}")
  # One character for each six bits that hold some of the group's: 2, 3 or 4.
  math(EXPR chars "(${group_digits} * 4 + 5) / 6")
  foreach(shift 18 12 6 0)
    if(chars GREATER 0)
      math(EXPR index "(${bits} >> ${shift}) & 63")
      string(SUBSTRING "${alphabet}" ${index} 1 char)
      string(APPEND encoded "${char}")
    else()
      string(APPEND encoded "=")
    endif()
    math(EXPR chars "${chars} - 1")
  endforeach()
  math(EXPR at "${at} + 6")
endwhile()
set(RAGY_PAGE_ICON "data:image/png;base64,${encoded}")

configure_file(${TEMPLATE} ${OUT} @ONLY)
