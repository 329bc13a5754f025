# cmake -DTABLE=<file> -DSOURCE_DIR=<tree> -P check_public_headers.cmake
# TABLE has three lines per target of the product: "<target> files: ..." (its files, by
# their path from the top of the tree), "<target> public: ..." (the headers its users may
# include) and "<target> links: ..." (the targets of ours it links). The check reads every
# #include of those files and of the C++ files under tests/ and bench/, and refuses
#   - in a target's file: another target's header that is internal, or that belongs to a
#     target it does not link, directly or below;
#   - in a test or benchmark: an internal header, unless the test's folder (the nearest
#     one with a CMakeLists.txt) mirrors the header's folder: white-box tests;
#   - anywhere: another target's header reached by a path relative to the including file
#     ("../windows/x.h"); those are included by their path from the top of the tree.
# An include that names no file of a target (the standard library, Qt, generated headers,
# the tests' own support) is no concern here.
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${TABLE}")
  message(FATAL_ERROR "no table of public headers at ${TABLE}: configure the build first")
endif()
file(STRINGS "${TABLE}" lines)
set(targets "")
set(product_files "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([^ ]+) (files|public|links):(.*)$")
    message(FATAL_ERROR "not a line of the table: ${line}")
  endif()
  set(target ${CMAKE_MATCH_1})
  set(kind ${CMAKE_MATCH_2})
  separate_arguments(values UNIX_COMMAND "${CMAKE_MATCH_3}")
  list(APPEND targets ${target})
  set(${kind}_${target} ${values})
  if(kind STREQUAL "files")
    foreach(f IN LISTS values)
      set("owner_${f}" ${target})
      cmake_path(GET f PARENT_PATH dir)
      list(APPEND folders_${target} ${dir})
    endforeach()
    list(APPEND product_files ${values})
  endif()
endforeach()
list(REMOVE_DUPLICATES targets)

# Everything a target links: its own links, theirs, and so on.
include(${CMAKE_CURRENT_LIST_DIR}/reachable.cmake)
foreach(target IN LISTS targets)
  reachable(${target} links_ below_${target})
endforeach()

# The folder a test or benchmark file belongs to: the nearest one with a CMakeLists.txt
# ("tests/ui/support/x.cpp" is in "tests/ui").
function(test_folder file out)
  cmake_path(GET file PARENT_PATH dir)
  while(NOT EXISTS "${SOURCE_DIR}/${dir}/CMakeLists.txt" AND dir MATCHES "/")
    cmake_path(GET dir PARENT_PATH dir)
  endwhile()
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

# Whether a test folder mirrors a target: below tests/ or bench/, one of the target's
# folders is the test folder, lies inside it (tests/ui for ui/main) or holds it
# (tests/unlha/codec/fuzz for unlha/codec).
function(mirrors test_dir target out)
  string(REGEX REPLACE "^(tests|bench)/?" "" folder "${test_dir}")
  set(result FALSE)
  foreach(f IN LISTS folders_${target})
    if(f STREQUAL folder OR f MATCHES "^${folder}/" OR folder MATCHES "^${f}/")
      set(result TRUE)
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE test_files RELATIVE "${SOURCE_DIR}"
  "${SOURCE_DIR}/tests/*.cpp" "${SOURCE_DIR}/tests/*.h" "${SOURCE_DIR}/tests/*.c"
  "${SOURCE_DIR}/bench/*.cpp" "${SOURCE_DIR}/bench/*.h" "${SOURCE_DIR}/bench/*.c")
set(files ${product_files})
list(FILTER files INCLUDE REGEX "\\.(cpp|h|c)$")
list(APPEND files ${test_files})
list(REMOVE_DUPLICATES files)
list(SORT files)

set(faults "")
foreach(file IN LISTS files)
  if(NOT EXISTS "${SOURCE_DIR}/${file}")
    continue()  # the configure names files that went missing
  endif()
  set(user "${owner_${file}}")
  if(NOT user)
    test_folder(${file} folder)
  endif()
  cmake_path(GET file PARENT_PATH dir)
  file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "include[ \t]*([<\"])([^>\"]+)" _ "${line}")
    set(name "${CMAKE_MATCH_2}")
    # Found beside the including file first (quoted only), then from the top of the tree.
    set(relative FALSE)
    set(header "")
    if(CMAKE_MATCH_1 STREQUAL "\"")
      cmake_path(APPEND dir "${name}" OUTPUT_VARIABLE beside)
      cmake_path(NORMAL_PATH beside)
      if(NOT beside MATCHES "^\\.\\./" AND EXISTS "${SOURCE_DIR}/${beside}")
        set(header ${beside})
        set(relative TRUE)
      endif()
    endif()
    if(NOT header)
      cmake_path(NORMAL_PATH name OUTPUT_VARIABLE header)
    endif()
    set(owner "${owner_${header}}")
    if(NOT owner OR owner STREQUAL user)
      continue()
    endif()
    if(relative AND NOT header STREQUAL name)
      list(APPEND faults "${file} includes ${header} of ${owner} as \"${name}\": name it by its path from the top")
    elseif(user AND NOT owner IN_LIST below_${user})
      list(APPEND faults "${file} includes ${header} of ${owner}, which ${user} does not link")
    elseif(NOT header IN_LIST public_${owner})
      if(user)
        list(APPEND faults "${file} includes ${header}, internal to ${owner}")
      else()
        mirrors("${folder}" ${owner} white_box)
        if(NOT white_box)
          list(APPEND faults "${file} includes ${header}, internal to ${owner} (${folder} does not mirror it)")
        endif()
      endif()
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes of headers that are not public to the file:\n  ${text}\n"
                      "See CODING.md, \"Public and internal headers\".")
endif()
list(LENGTH files count)
message(STATUS "${count} files include only what is public to them")
