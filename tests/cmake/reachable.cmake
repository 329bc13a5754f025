# reachable(<name> <prefix> <out>): every name reached from <name> through the lists
# named <prefix><name>: the names in its own list, those in theirs, and so on.
function(reachable name prefix out)
  set(found "")
  set(queue ${${prefix}${name}})
  while(queue)
    list(POP_FRONT queue next)
    if(NOT next IN_LIST found)
      list(APPEND found ${next})
      list(APPEND queue ${${prefix}${next}})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
