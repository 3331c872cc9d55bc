# Fails when an executable still carries a symbol table or debugging sections.
#   cmake -DOBJDUMP=<objdump of the toolchain> -DFILE=<program> -P CheckStripped.cmake
foreach(what h t)
  execute_process(COMMAND ${OBJDUMP} -${what} ${FILE}
    OUTPUT_VARIABLE out_${what} ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -${what} ${FILE} failed: ${err}")
  endif()
endforeach()
string(REGEX MATCHALL "\\.debug[_a-z]*" debug_sections "${out_h}")
# objdump -t lists a PE symbol table one "[  n](sec ...)" line per symbol.
string(REGEX MATCHALL "\n\\[ *[0-9]+\\]" symbols "${out_t}")
list(LENGTH symbols symbol_count)
if(debug_sections OR symbol_count GREATER 0)
  list(JOIN debug_sections " " debug_sections)
  message(FATAL_ERROR "${FILE} is not stripped: ${symbol_count} symbols; debugging sections: ${debug_sections}")
endif()
