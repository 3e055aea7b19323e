# Writes the files named after the script's own name, one after the other, into OUT: the page's
# script where no minifier joins them.
# usage: cmake -DOUT=page.js -P join_files.cmake FILE...
file(WRITE ${OUT} "")
math(EXPR last "${CMAKE_ARGC} - 1")
set(script -1)
foreach(n RANGE ${last})
  if(script GREATER_EQUAL 0 AND n GREATER script)
    file(READ ${CMAKE_ARGV${n}} text)
    file(APPEND ${OUT} "${text}")
  elseif(script LESS 0 AND CMAKE_ARGV${n} STREQUAL "-P")
    # The script's own name comes next, then the files.
    math(EXPR script "${n} + 1")
  endif()
endforeach()
