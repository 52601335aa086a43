# Reads the resource list LIST as the build does: cmake -DLIST=file -P read_list.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../resources/resource_list.cmake)
kb_read_resource_list(${LIST})
# With -DIDS=file, also writes the named ids there and shows them.
if(DEFINED IDS)
  kb_write_resource_ids(${IDS})
  file(READ ${IDS} text)
  message("${text}")
endif()
