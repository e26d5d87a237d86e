# Installs the desktop entry with the installed program's full path on its Exec line: the
# install prefix's bin folder (~/.local/bin, say) is on PATH only from the next login, and the
# desktop opens lumeva: links with the entry at once. Run at install time, when
# CMAKE_INSTALL_PREFIX is the prefix installed to; LUMEVA_DESKTOP_TEMPLATE and
# LUMEVA_DESKTOP_STAGED are set by the install rule.
set(program "${CMAKE_INSTALL_PREFIX}/bin/lumeva")
# One argument of an Exec line, "%" doubled. A path without reserved characters stands as it is:
# xdg-open, on a desktop it does not know, reads the line's first word as it stands, quotes and
# all. Otherwise it is quoted, with the characters special inside quotes escaped, then every
# backslash escaped once more as each string value of an entry is.
string(REPLACE "%" "%%" quoted "${program}")
if(program MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${quoted}")
  string(REPLACE "\\" "\\\\" quoted "\"${quoted}\"")
endif()
file(READ "${LUMEVA_DESKTOP_TEMPLATE}" entry)
string(REPLACE "@LUMEVA_EXEC@" "${quoted}" entry "${entry}")
file(WRITE "${LUMEVA_DESKTOP_STAGED}/lumeva.desktop" "${entry}")
file(INSTALL "${LUMEVA_DESKTOP_STAGED}/lumeva.desktop" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")
