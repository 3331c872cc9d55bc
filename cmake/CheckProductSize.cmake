# Fails when the product, without its resources (the file less its .rsrc
# section, as objdump lists it), is larger than LIMIT bytes.
#   cmake -DOBJDUMP=<i686 objdump> -DFILE=<brambleleaf.exe> -DLIMIT=<bytes> -P CheckProductSize.cmake
if(NOT EXISTS "${FILE}")
  message(FATAL_ERROR "${FILE} is missing: build the 32-bit product first (tools/run-tests.sh builds it).")
endif()
if(NOT OBJDUMP)
  message(FATAL_ERROR "No i686-w64-mingw32-objdump was found to read ${FILE}.")
endif()
execute_process(COMMAND ${OBJDUMP} -h ${FILE} OUTPUT_VARIABLE sections ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -h ${FILE} failed: ${err}")
endif()
# "  8 .rsrc         0003c288  00513000  ...": index, name, size (hex), ...
if(NOT sections MATCHES "\n *[0-9]+ +\\.rsrc +([0-9a-fA-F]+) ")
  message(FATAL_ERROR "${FILE} has no .rsrc section:\n${sections}")
endif()
math(EXPR resources "0x${CMAKE_MATCH_1}" OUTPUT_FORMAT DECIMAL)
file(SIZE ${FILE} total)
math(EXPR code "${total} - ${resources}")
message(STATUS "${FILE}: ${total} bytes, .rsrc ${resources}, without it ${code} (at most ${LIMIT})")
if(code GREATER LIMIT)
  message(FATAL_ERROR "The product without its resources is ${code} bytes, more than ${LIMIT}.")
endif()
