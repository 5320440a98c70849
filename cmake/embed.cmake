# Turns a binary file into a C++ source that defines it as a byte array (aligned, so the
# DWORD-aligned records inside a resource file are aligned in memory too):
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name -P embed.cmake
file(READ "${INPUT}" content HEX)
string(LENGTH "${content}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}; do not edit.\n"
     "extern \"C\" alignas(16) const unsigned char ${SYMBOL}[] = {\n${bytes}\n};\n"
     "extern \"C\" const unsigned long ${SYMBOL}_size = ${size};\n")
