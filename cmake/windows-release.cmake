# The Windows build is a release build made as small as the toolchain makes it, without
# changing what the program does: optimised for size (MinSizeRel), one section per function
# and datum so the linker drops what nothing uses, link-time optimisation across the
# program's files, no symbols or debug information in the executable. The x64 unwind tables
# (.pdata and .xdata) stay: Windows needs them to unwind through our frames for exceptions
# and stack walks. scripts/test checks the size (tests/wine/check_exe).
set(windows_release_targets pelltrix_program pelltrix)
target_compile_options(pelltrix_program PRIVATE -ffunction-sections -fdata-sections -fasynchronous-unwind-tables)
set_property(TARGET ${windows_release_targets} PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
target_link_options(pelltrix PRIVATE -Wl,--gc-sections -s)
