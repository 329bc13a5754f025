# cmake -DGRAPH=<file> -P check_link_layers.cmake
# GRAPH has one line per target of the product, "target: what it links". Each target
# may link what its line below names and, through those, everything under them; a link
# to any other target of ours goes upward or sideways and fails. Libraries outside the
# product (Qt, threads) may be linked, except Qt by the standard-C++ ones.
cmake_minimum_required(VERSION 3.25)

set(layers
  "velmora_platform:"
  "velmora_version:"
  "unlha_parallel:"
  "unlha_codec:"
  "unlha_archive: unlha_codec unlha_parallel"
  "unlha_library: unlha_archive velmora_platform"
  "unlha_dll: unlha_library"
  "unlha: unlha_library velmora_version"
  "velmora_settings: velmora_platform"
  "velmora_engine: velmora_settings unlha_parallel"
  "velmora-batch: velmora_engine velmora_version"
  "velmora_ui_windows: velmora_engine"
  "velmora_render_icon: velmora_ui_windows"
  "velmora_ui_dialogs: velmora_ui_windows velmora_engine"
  "velmora_ui_main: velmora_ui_dialogs velmora_version"
  "velmora: velmora_ui_main")
set(standard_cpp_only velmora_platform unlha_parallel unlha_codec unlha_archive unlha_library unlha_dll unlha)

set(known "")
foreach(line IN LISTS layers)
  string(REGEX MATCH "^([^:]+):(.*)$" _ "${line}")
  list(APPEND known ${CMAKE_MATCH_1})
  separate_arguments(below_${CMAKE_MATCH_1} UNIX_COMMAND "${CMAKE_MATCH_2}")
endforeach()

# Everything under a target: its line's names, theirs, and so on.
include(${CMAKE_CURRENT_LIST_DIR}/reachable.cmake)

if(NOT EXISTS "${GRAPH}")
  message(FATAL_ERROR "no link graph at ${GRAPH}: configure the build first")
endif()
file(STRINGS "${GRAPH}" lines)
set(targets "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([^:]+):" _ "${line}")
  list(APPEND targets ${CMAKE_MATCH_1})
endforeach()

set(faults "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([^:]+):(.*)$" _ "${line}")
  set(target ${CMAKE_MATCH_1})
  separate_arguments(links UNIX_COMMAND "${CMAKE_MATCH_2}")
  if(NOT target IN_LIST known)
    list(APPEND faults "${target} is not in the table of layers")
    continue()
  endif()
  reachable(${target} below_ allowed)
  foreach(link IN LISTS links)
    if(link IN_LIST targets AND NOT link IN_LIST allowed)
      list(APPEND faults "${target} links ${link}, which is not below it")
    elseif(link MATCHES "^Qt6?::" AND target IN_LIST standard_cpp_only)
      list(APPEND faults "${target} links ${link}, but is standard C++ only")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Links against the layers:\n  ${text}")
endif()
list(LENGTH targets count)
message(STATUS "${count} targets link only downward")
