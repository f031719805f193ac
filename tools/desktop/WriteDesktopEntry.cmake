# Writes share/applications/tremoa.desktop under the install prefix (and DESTDIR, when set).
# Its Exec is the installed program's path without DESTDIR, quoted as the desktop entry format
# asks: within double quotes, \ " ` $ take a backslash; % is doubled; and as a string value,
# every backslash is doubled again.
set(program "${CMAKE_INSTALL_PREFIX}/${TREMOA_BINDIR}/tremoa")
string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" quoted "${program}")
string(REPLACE "%" "%%" quoted "${quoted}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
set(TREMOA_EXEC "\"${quoted}\"")
set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/tremoa.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${TREMOA_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
# Listed with the installed files (install_manifest.txt), which tell what an uninstall removes.
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
