# Converts one UTF-8 example into the CP932 print-data file the renderer
# reads, putting the directory of the built examples in place of
# @VELLPDF_EXAMPLES_DIR@ (so that image records name files that exist).
#   cmake -DSRC=x.utf8.tsv -DOUT=x.tsv -DEXAMPLES_DIR=dir -P ConvertExample.cmake
file(READ "${SRC}" text)
string(REPLACE "@VELLPDF_EXAMPLES_DIR@" "${EXAMPLES_DIR}" text "${text}")
file(WRITE "${OUT}.utf8" "${text}")
execute_process(COMMAND iconv -f UTF-8 -t CP932 "${OUT}.utf8" -o "${OUT}"
                RESULT_VARIABLE result ERROR_VARIABLE error)
file(REMOVE "${OUT}.utf8")
if(NOT result EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "${SRC}: cannot convert to CP932: ${error}")
endif()
