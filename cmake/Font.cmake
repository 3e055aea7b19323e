# The 8x8 font is Debian's VGA console font, read at build time and compiled in.
set(RAGY_FONT_FILE /usr/share/consolefonts/Uni2-VGA8.psf.gz CACHE FILEPATH
    "PSF console font with an 8x8 VGA glyph set and a Unicode table")
if(NOT EXISTS "${RAGY_FONT_FILE}")
  message(FATAL_ERROR
    "The font ${RAGY_FONT_FILE} is missing. Install Debian's package "
    "console-setup-linux (apt-get install console-setup-linux), or point "
    "RAGY_FONT_FILE at another copy of Uni2-VGA8.psf.gz.")
endif()
if(NOT EMSCRIPTEN)
  find_package(ZLIB REQUIRED)
endif()
