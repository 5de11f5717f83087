# cmake/host_windows.cmake: what the Windows host needs besides its files:
# Windows XP's API, so that the headers refuse any call XP lacks (newer ones
# are reached through GetProcAddress: platform/windows/newer_calls.h), the
# Unicode calls throughout, and shell32 for the command line's split.
target_compile_definitions(tarnvek_core PUBLIC _WIN32_WINNT=0x0501
                           WINVER=0x0501 WIN32_LEAN_AND_MEAN UNICODE _UNICODE)
target_link_libraries(tarnvek_core PUBLIC shell32)
