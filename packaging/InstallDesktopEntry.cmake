# Runs at install time: the desktop entry names the installed program by its full path, which is known
# only once the prefix is (`cmake --install --prefix`, or the package build).
# Expects VANTREL_DESKTOP_TEMPLATE, VANTREL_BINDIR and VANTREL_APPLICATIONS_DIR (relative to the prefix).

# A desktop entry's Exec value is quoted as a whole so any prefix works; inside the quotes ", `, $ and \
# take a backslash, the key file's own escaping then doubles every backslash, and % is doubled.
function(vantrel_desktop_exec_quote path out)
  string(REPLACE "\\" "\\\\" quoted "${path}")
  string(REGEX REPLACE "([\"`$])" "\\\\\\1" quoted "${quoted}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(${out} "\"${quoted}\"" PARENT_SCOPE)
endfunction()

vantrel_desktop_exec_quote("${CMAKE_INSTALL_PREFIX}/${VANTREL_BINDIR}/VantrelSrv" VANTREL_EXEC)
set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${VANTREL_APPLICATIONS_DIR}/vantrel-server.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${VANTREL_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
