# Every library says which of its headers are public: the ones its users include. All
# its other headers are internal to it. The test public_headers (tests/cmake/) refuses an
# include of another library's internal header.
#
# A helper that records the names, rather than CMake's FILE_SETs: a file set would take
# the public headers out of the target's one sorted source list into a second list, and
# what it adds beyond that (installing headers, an include directory per set) is of no
# use here: no header is installed, and every header keeps its path from the top of the
# tree, so the one include directory stays the tree's root.

# velmora_public_headers(<target> <headers...>)
# Headers given by their path from the folder of the calling CMakeLists.txt, as in the
# target's source list; each must be one of the target's own files.
function(velmora_public_headers target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(base ${target} SOURCE_DIR)
  set(own "")
  foreach(s IN LISTS sources)
    cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${base} NORMALIZE)
    list(APPEND own ${s})
  endforeach()
  foreach(h IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH h BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE path)
    if(NOT path IN_LIST own)
      message(FATAL_ERROR "velmora_public_headers(${target}): ${h} is not in the source list of ${target}")
    endif()
    file(RELATIVE_PATH r ${PROJECT_SOURCE_DIR} ${path})
    set_property(TARGET ${target} APPEND PROPERTY VELMORA_PUBLIC_HEADERS ${r})
  endforeach()
endfunction()
