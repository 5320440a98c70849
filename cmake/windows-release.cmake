# The Windows build is a release build made as small as the toolchain makes it, without
# changing what the program does: optimised for size (MinSizeRel), one section per function
# and datum so the linker drops what nothing uses, no symbols or debug information in the
# executable. The x64 unwind tables (.pdata and .xdata) stay: Windows needs them to unwind
# through our frames for exceptions and stack walks.
# The C runtime's start-up code (about 7 KB with its imports, TLS and constructor tables) gives
# way to platform/windows/startup.cpp: the program uses none of what it prepares. Auto-import
# is off, so data imported from a DLL, which only that code could have fixed up, fails the link.
# scripts/test checks the result (tests/wine/check_exe).
target_compile_options(pelltrix_program PRIVATE -ffunction-sections -fdata-sections -fasynchronous-unwind-tables)
target_sources(pelltrix PRIVATE ${CMAKE_SOURCE_DIR}/platform/windows/startup.cpp ${CMAKE_SOURCE_DIR}/platform/windows/command_line.cpp)
target_compile_options(pelltrix PRIVATE -ffunction-sections -fdata-sections -fasynchronous-unwind-tables)
target_link_options(pelltrix PRIVATE -nostartfiles -Wl,--entry=PelltrixStartup -Wl,--disable-auto-import -Wl,--gc-sections -s)
