# Prints the version record's file version, read from its description, for builds outside CMake
# (debian/rules): cmake -P packaging/RecordVersion.cmake
include(${CMAKE_CURRENT_LIST_DIR}/RecordDescription.cmake)
vantrel_record_file_version(${CMAKE_CURRENT_LIST_DIR}/../about/VantrelSrv.verinfo version)
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${version}")
