# Writes OUT, a script of one constant NAME that holds the bytes of IN in base64 (RFC 4648),
# by coreutils' base64, as site_page.cmake writes the page's icon.
# usage: cmake -DIN=FILE -DNAME=NAME -DOUT=FILE.js -P script_constant.cmake
execute_process(COMMAND base64 -w 0 ${IN} OUTPUT_VARIABLE encoded RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "script_constant.cmake: base64 could not encode ${IN}")
endif()
string(STRIP "${encoded}" encoded)
file(WRITE ${OUT} "const ${NAME} = '${encoded}';\n")
