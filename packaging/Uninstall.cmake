# Removes what one `cmake --install` put there: every file and link its manifest (MANIFEST) lists,
# then the folders that install made (FOLDERS, written before it installed anything) and the program's
# own folders (lib/vantrel-server and its Help/), deepest first, each if nothing else is left in it,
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

if(EXISTS "${FOLDERS}")
  file(STRINGS "${FOLDERS}" made)
  list(APPEND program_dirs ${made})
endif()
# A folder's path is longer than its parent's: the longest first empties children before parents.
list(REMOVE_DUPLICATES program_dirs)
set(by_depth)
foreach(dir IN LISTS program_dirs)
  string(LENGTH "${dir}" length)
  math(EXPR key "100000 + ${length}")
  list(APPEND by_depth "${key}|${dir}")
endforeach()
list(SORT by_depth COMPARE NATURAL ORDER DESCENDING)
list(TRANSFORM by_depth REPLACE "^[0-9]+\\|" "")
foreach(dir IN LISTS by_depth)
  file(GLOB left "${dir}/*" "${dir}/.*")
  if(IS_DIRECTORY "${dir}" AND NOT left)
    message(STATUS "Removing: ${dir}")
    file(REMOVE_RECURSE "${dir}")
  endif()
endforeach()
