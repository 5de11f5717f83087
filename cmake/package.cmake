# cmake/package.cmake: what is installed, and the package made of it.
# Linux: the Debian package (cpack -G DEB): /usr/bin/tarnvek, the manual page
# gzipped, and in /usr/share/doc/tarnvek the README, the licence, the change
# log (also in Debian's form, changelog.gz) and the machine-readable
# copyright file. Windows: a ZIP (cpack -G ZIP), tarnvek-<version>-win32.zip
# or -win64.zip, one folder holding tarnvek.exe and the texts as .txt with
# CR LF line ends, the manual page rendered to plain text among them.
# The generated files are written when CMake configures, and again whenever
# one of their sources changes.

set(TARNVEK_MAINTAINER "TARNVEK developers <tarnvek@example.org>"
    CACHE STRING "the Maintainer field of the Debian package")
set(package_files ${PROJECT_BINARY_DIR}/package-files)
file(MAKE_DIRECTORY ${package_files})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/docs/tarnvek.1)

# debian/copyright in the machine-readable format, its terms those of
# LICENSE word for word. The MIT licence's name there is "Expat".
function(tarnvek_debian_copyright out)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]*)\n")
    message(FATAL_ERROR "LICENSE has no \"Copyright (c) ...\" line")
  endif()
  set(holder "${CMAKE_MATCH_1}")
  string(FIND "${license}" "${CMAKE_MATCH_0}" at)
  string(LENGTH "${CMAKE_MATCH_0}" length)
  math(EXPR at "${at} + ${length}")
  string(SUBSTRING "${license}" ${at} -1 terms)
  string(STRIP "${terms}" terms)
  # Each line one space in, an empty line as " .".
  string(REPLACE "\n\n" "\n.\n" terms "${terms}")
  string(REPLACE "\n" "\n " terms "${terms}")
  file(WRITE ${out}
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: tarnvek
Upstream-Contact: ${TARNVEK_MAINTAINER}

Files: *
Copyright: ${holder}
License: Expat
 ${terms}
")
endfunction()

# CHANGELOG.md in the form of a Debian change log: each "## <version> -
# <yyyy-mm-dd>" becomes an entry, its lines two spaces in, "- " items as
# "* ", "### <group>" as "<group>:".
function(tarnvek_debian_changelog out)
  file(READ ${PROJECT_SOURCE_DIR}/CHANGELOG.md text)
  set(text "\n${text}")
  string(REGEX MATCHALL "\n## [^\n]*" headings "${text}")
  if(NOT headings)
    message(FATAL_ERROR "CHANGELOG.md has no \"## <version> - <date>\" entry")
  endif()
  set(days Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  set(log "")
  foreach(heading IN LISTS headings)
    if(NOT heading MATCHES
       "^\n## ([0-9][0-9A-Za-z.+~]*) - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
      message(FATAL_ERROR "CHANGELOG.md: \"${heading}\" is not \"## <version> - <yyyy-mm-dd>\"")
    endif()
    set(version ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_2})
    math(EXPR month "${CMAKE_MATCH_3}")
    math(EXPR day "${CMAKE_MATCH_4}")
    # The day of the week (Sakamoto's rule), which the entry must name.
    math(EXPR index "${month} - 1")
    list(GET months ${index} month_name)
    list(GET month_offsets ${index} offset)
    set(y ${year})
    if(month LESS 3)
      math(EXPR y "${y} - 1")
    endif()
    math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
    list(GET days ${weekday} day_name)
    # The entry's text runs to the next heading or the end.
    string(FIND "${text}" "${heading}" start)
    string(LENGTH "${heading}" length)
    math(EXPR start "${start} + ${length}")
    string(SUBSTRING "${text}" ${start} -1 body)
    string(FIND "${body}" "\n## " end)
    string(SUBSTRING "${body}" 0 ${end} body)
    string(STRIP "${body}" body)
    set(body "\n${body}")
    string(REGEX REPLACE "\n### ([^\n]*)" "\n\\1:" body "${body}")
    string(REGEX REPLACE "\n- " "\n* " body "${body}")
    string(REGEX REPLACE "\n([^\n])" "\n  \\1" body "${body}")
    string(APPEND log "tarnvek (${version}) unstable; urgency=medium\n${body}\n\n"
      " -- ${TARNVEK_MAINTAINER}  ${day_name}, ${day} ${month_name} ${year} 00:00:00 +0000\n\n")
  endforeach()
  string(STRIP "${log}" log)
  file(WRITE ${out} "${log}\n")
endfunction()

# A text as a Windows reader expects it: CR LF line ends, and UTF-8 marked
# as such (Notepad before Windows 10 reads UTF-8 without the mark as ANSI).
function(tarnvek_windows_text text out)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  if(text MATCHES "[^\t\r\n -~]")
    string(ASCII 239 187 191 mark)
    set(text "${mark}${text}")
  endif()
  file(WRITE ${out} "${text}")
endfunction()

set(CPACK_PACKAGE_NAME tarnvek)
set(CPACK_PACKAGE_VENDOR "the TARNVEK developers")
set(CPACK_PACKAGE_CONTACT "${TARNVEK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "FidoNet pointlists to FrontDoor's private nodelist FDPOINT.PVT")
set(CPACK_PACKAGE_DESCRIPTION
    "TARNVEK turns up to five day-numbered FidoNet pointlists into
FDPOINT.PVT, the private nodelist of the FrontDoor mailer. It corrects
bosses with unusable addresses from the newest nodelist, can mark the
points' phone numbers unpublished, and puts ZyXELNET's private point
list at the top. It behaves like the DOS program it was: drive letters
map to host directories, so it works on the trees of DOSBox, dosemu2
and Wine.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  install(TARGETS tarnvek RUNTIME DESTINATION .)
  foreach(name README CHANGELOG)
    file(READ ${PROJECT_SOURCE_DIR}/${name}.md text)
    tarnvek_windows_text("${text}" ${package_files}/${name}.txt)
  endforeach()
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE text)
  tarnvek_windows_text("${text}" ${package_files}/LICENSE.txt)
  set(texts README.txt LICENSE.txt CHANGELOG.txt)
  # The manual page as plain text, without overstrikes or escapes.
  find_program(TARNVEK_GROFF groff)
  if(TARNVEK_GROFF)
    execute_process(
      COMMAND ${TARNVEK_GROFF} -man -Tascii -P-cbou ${PROJECT_SOURCE_DIR}/docs/tarnvek.1
      OUTPUT_VARIABLE text RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "groff could not render docs/tarnvek.1")
    endif()
    tarnvek_windows_text("${text}" ${package_files}/MANUAL.txt)
    list(APPEND texts MANUAL.txt)
  else()
    message(WARNING "groff not found: the package lacks MANUAL.txt, the manual page")
  endif()
  list(TRANSFORM texts PREPEND ${package_files}/)
  install(FILES ${texts} DESTINATION .)
  # CPack's own name says win64 for MSVC only; mingw-w64 needs telling.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
  set(CPACK_GENERATOR ZIP)
else()
  include(GNUInstallDirs)
  find_program(TARNVEK_GZIP gzip REQUIRED)
  install(TARGETS tarnvek RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install (cpack, cmake --install --strip) drops the compilers'
  # notes too, as Debian's dh_strip does.
  if(CMAKE_OBJCOPY)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
          --remove-section=.note
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:tarnvek>\"
          COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endif()
  tarnvek_debian_copyright(${package_files}/copyright)
  tarnvek_debian_changelog(${package_files}/changelog)
  # Debian's lintian asks nothing of the package but these two, which are
  # no faults of it.
  file(WRITE ${package_files}/lintian-overrides
"# The DOS program's own log entry, kept byte for byte.
tarnvek: spelling-error-in-binary occured occurred [usr/bin/tarnvek]
# Built with -D_FORTIFY_SOURCE=2, but every read, pread, getcwd and realpath
# writes into a buffer whose size the compiler cannot see, so no call has a
# checked variant to link.
tarnvek: hardening-no-fortify-functions [usr/bin/tarnvek]
")
  # Compressed as Debian's policy asks of a manual page and of documents
  # over 4 kB; gzip -n puts no name or time in the header, so the same
  # sources give the same bytes.
  function(tarnvek_gzip source gzipped)
    execute_process(COMMAND ${TARNVEK_GZIP} -9n INPUT_FILE ${source}
                    OUTPUT_FILE ${package_files}/${gzipped} COMMAND_ERROR_IS_FATAL ANY)
  endfunction()
  tarnvek_gzip(${PROJECT_SOURCE_DIR}/docs/tarnvek.1 tarnvek.1.gz)
  tarnvek_gzip(${PROJECT_SOURCE_DIR}/README.md README.md.gz)
  tarnvek_gzip(${package_files}/changelog changelog.gz)
  install(FILES ${package_files}/tarnvek.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The licence is in copyright, the change log in changelog.gz.
  install(FILES ${package_files}/README.md.gz ${package_files}/copyright
                ${package_files}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${package_files}/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME tarnvek)

  # tarnvek_<version>_<architecture>.deb, its library dependencies taken
  # from the binary by dpkg-shlibdeps.
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION comm)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARNVEK_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)
