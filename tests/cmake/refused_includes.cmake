# cmake -DTREE=<dir> -P refused_includes.cmake
# Writes a small tree of three libraries and their tests into TREE, with a table in the
# form public_headers.txt has, and runs check_public_headers.cmake on it: the check has to
# refuse exactly the includes that break the rules and let the others pass.
#   liba: public lib/a/a.h, internal lib/a/a_detail.h; libb links liba; libc links nothing.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${TREE}")
function(tree_file path)
  list(JOIN ARGN "\n" text)
  file(WRITE "${TREE}/${path}" "${text}\n")
endfunction()

tree_file(table.txt
  "liba files: lib/a/a.cpp lib/a/a.h lib/a/a_detail.h"
  "liba public: lib/a/a.h"
  "liba links: "
  "libb files: lib/b/b.cpp lib/b/b.h"
  "libb public: lib/b/b.h"
  "libb links: liba"
  "libc files: lib/c/c.cpp"
  "libc public: "
  "libc links: ")
tree_file(lib/a/a.h "#pragma once")
tree_file(lib/a/a_detail.h "#pragma once")
# A library's own internals, by either path.
tree_file(lib/a/a.cpp "#include \"lib/a/a.h\"" "#include \"a_detail.h\"" "#include <vector>")
tree_file(lib/b/b.h "#pragma once" "#  include \"lib/a/a_detail.h\"")
tree_file(lib/b/b.cpp
  "#include \"lib/b/b.h\""
  "#include \"lib/a/a.h\""
  "#include <lib/a/a_detail.h>"
  "#include \"../a/a.h\"")
tree_file(lib/c/c.cpp "#include \"lib/a/a.h\"")
# The tests of liba see its internals, also from their support folder; libb's do not.
tree_file(tests/lib/a/CMakeLists.txt "")
tree_file(tests/lib/a/a_test.cpp "#include \"lib/a/a_detail.h\"" "#include \"support/fixture.h\"")
tree_file(tests/lib/a/support/fixture.h "#pragma once" "#include \"lib/a/a_detail.h\"")
tree_file(tests/lib/b/CMakeLists.txt "")
tree_file(tests/lib/b/b_test.cpp
  "#include \"lib/a/a.h\""
  "#include \"lib/b/b.h\""
  "#include \"lib/a/a_detail.h\""
  "#include \"../../../lib/a/a.h\"")

set(expected
  "lib/b/b.cpp includes lib/a/a.h of liba as \"../a/a.h\": name it by its path from the top"
  "lib/b/b.cpp includes lib/a/a_detail.h, internal to liba"
  "lib/b/b.h includes lib/a/a_detail.h, internal to liba"
  "lib/c/c.cpp includes lib/a/a.h of liba, which libc does not link"
  "tests/lib/b/b_test.cpp includes lib/a/a.h of liba as \"../../../lib/a/a.h\": name it by its path from the top"
  "tests/lib/b/b_test.cpp includes lib/a/a_detail.h, internal to liba (tests/lib/b does not mirror it)")

execute_process(
  COMMAND ${CMAKE_COMMAND} -DTABLE=${TREE}/table.txt -DSOURCE_DIR=${TREE}
          -P ${CMAKE_CURRENT_LIST_DIR}/check_public_headers.cmake
  RESULT_VARIABLE status ERROR_VARIABLE output OUTPUT_VARIABLE output)
string(REPLACE "\n" ";" output_lines "${output}")
set(refused "")
foreach(line IN LISTS output_lines)
  if(line MATCHES "^ +([^ ].* includes .*)$")
    list(APPEND refused "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT refused)
list(SORT expected)
if(status EQUAL 0 OR NOT refused STREQUAL expected)
  list(JOIN expected "\n  " want)
  message(FATAL_ERROR "The check should refuse exactly:\n  ${want}\nbut said (status ${status}):\n${output}")
endif()
list(LENGTH refused count)
message(STATUS "refused the ${count} includes against the rules")
