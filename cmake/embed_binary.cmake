# Turns a binary file into a C++ source that defines it as a byte array.
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name -DHEADER=header.h -P embed_binary.cmake
# The source defines `const unsigned char SYMBOL[]` and `const unsigned SYMBOLSize`.
foreach(arg INPUT OUTPUT SYMBOL HEADER)
  if(NOT DEFINED ${arg})
    message(FATAL_ERROR "embed_binary: ${arg} is missing")
  endif()
endforeach()

file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
if(size EQUAL 0)
  message(FATAL_ERROR "embed_binary: ${INPUT} is empty")
endif()
# Sixteen bytes a line.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")

get_filename_component(input_name ${INPUT} NAME)
file(WRITE ${OUTPUT}.part
"// Generated at build time from ${input_name} by cmake/embed_binary.cmake.
#include \"${HEADER}\"

extern const unsigned char ${SYMBOL}[${size}] = {
    ${bytes}
};
extern const unsigned ${SYMBOL}Size = ${size};
")
file(RENAME ${OUTPUT}.part ${OUTPUT})
