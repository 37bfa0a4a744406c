# Removes what one `cmake --install` put there: every file and link its manifest (MANIFEST) lists,
# then the program's own folders (lib/vantrel-server and its Help/) if nothing else is left in them,
# so a help file the user put there stays. Files another install or a package placed elsewhere are
# never looked at.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "No ${MANIFEST}: nothing was installed from this build folder")
endif()
file(STRINGS "${MANIFEST}" installed)

set(program_dirs)
foreach(path IN LISTS installed)
  if(IS_SYMLINK "${path}" OR EXISTS "${path}")
    message(STATUS "Removing: ${path}")
    file(REMOVE "${path}")
  else()
    message(STATUS "Already gone: ${path}")
  endif()
  if(path MATCHES "^(.*/lib/vantrel-server)/VantrelSrv$")
    list(APPEND program_dirs "${CMAKE_MATCH_1}/Help" "${CMAKE_MATCH_1}")
  endif()
endforeach()

foreach(dir IN LISTS program_dirs)
  file(GLOB left "${dir}/*" "${dir}/.*")
  if(IS_DIRECTORY "${dir}" AND NOT left)
    message(STATUS "Removing: ${dir}")
    file(REMOVE_RECURSE "${dir}")
  endif()
endforeach()
