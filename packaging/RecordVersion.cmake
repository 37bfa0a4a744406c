# Prints the version record's file version, read from its description, for builds outside CMake
# (debian/rules): cmake -P packaging/RecordVersion.cmake
include(${CMAKE_CURRENT_LIST_DIR}/RecordDescription.cmake)
vantrel_record_value(${CMAKE_CURRENT_LIST_DIR}/../about/VantrelSrv.verinfo Fixed FileVersion version)
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${version}")
