# Lists every include edge between the folders of src/ and fails on one that
# points up the stack of layers, or into the test helpers.
#
#   cmake -DSOURCE_DIR=<repository> -P check_layers.cmake
#
# A layer may include its own folder and the layers below it. The front ends
# stand above every layer: the command line, then the window (which may use
# the command line's commands).
set(order base descriptions model app devices platform cli ui)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
set(edges)
set(faults)
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" from ${file})
  list(FIND order ${from} from_rank)
  if(from_rank EQUAL -1)
    list(APPEND faults "${file}: the folder ${from} is not a layer")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/src/${file} includes REGEX "^#include \"[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" target "${line}")
    string(REGEX MATCH "^[^/]+" to ${target})
    if(to STREQUAL "support")
      list(APPEND faults "${file}: includes the test helper ${target}")
      continue()
    endif()
    list(FIND order ${to} to_rank)
    if(to_rank EQUAL -1 OR to STREQUAL from)
      continue()
    endif()
    list(APPEND edges "${from} -> ${to}")
    if(to_rank GREATER from_rank)
      list(APPEND faults "${file}: ${from} includes ${target}, a layer above it")
    endif()
  endforeach()
endforeach()

list(REMOVE_DUPLICATES edges)
list(SORT edges)
message(STATUS "include edges between layers:")
foreach(edge IN LISTS edges)
  message(STATUS "  ${edge}")
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes that point up:\n  ${text}")
endif()
