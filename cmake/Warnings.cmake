# One place for the warnings every target gets.
function(logvane_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)
  if(LOGVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
