# Reads values from the description of the program's version record (about/VantrelSrv.verinfo), so
# that the package and the record the program carries never disagree.

# vantrel_record_value(FILE SECTION KEY OUT): the value of `KEY = value` in `[SECTION]`; a missing key
# stops the configuration. Lines starting with # are comments.
function(vantrel_record_value file section key out)
  file(STRINGS "${file}" lines ENCODING UTF-8)
  set(current "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\[(.*)\\]$")
      set(current "${CMAKE_MATCH_1}")
    elseif(current STREQUAL section AND line MATCHES "^${key}[ \t]*=(.*)$")
      string(STRIP "${CMAKE_MATCH_1}" value)
      set(${out} "${value}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${file}: no ${key} in [${section}]")
endfunction()

# vantrel_record_file_version(FILE OUT): the record's file version, which its fixed part and its string
# table both carry; the configuration stops when they differ.
function(vantrel_record_file_version file out)
  vantrel_record_value(${file} Fixed FileVersion fixed)
  vantrel_record_value(${file} "StringFileInfo 040904E4" FileVersion text)
  if(NOT fixed STREQUAL text)
    message(FATAL_ERROR "${file}: FileVersion ${fixed} in [Fixed], ${text} in the string table")
  endif()
  set(${out} ${fixed} PARENT_SCOPE)
endfunction()
