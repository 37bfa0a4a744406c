# Run by `cmake --install` before it installs anything: writes to VANTREL_FOLDERS_FILE, one a line,
# each folder of VANTREL_INSTALL_DIRS (relative to the prefix, or absolute) and its parents below the
# prefix that do not exist yet, which the install will make.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(new_folders)
foreach(dir IN LISTS VANTREL_INSTALL_DIRS)
  if(IS_ABSOLUTE "${dir}")
    set(path "$ENV{DESTDIR}${dir}")
  else()
    set(path "${root}/${dir}")
  endif()
  while(NOT EXISTS "${path}" AND NOT path STREQUAL root AND NOT path STREQUAL "/")
    list(APPEND new_folders "${path}")
    get_filename_component(path "${path}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES new_folders)
list(JOIN new_folders "\n" text)
file(WRITE "${VANTREL_FOLDERS_FILE}" "${text}\n")
