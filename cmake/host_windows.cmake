# cmake/host_windows.cmake: what the Windows host needs besides its files:
# Vista or later, the Unicode calls throughout, and shell32 for the command
# line's split.
target_compile_definitions(tarnvek_core PUBLIC _WIN32_WINNT=0x0600
                           WIN32_LEAN_AND_MEAN UNICODE _UNICODE)
target_link_libraries(tarnvek_core PUBLIC shell32)
