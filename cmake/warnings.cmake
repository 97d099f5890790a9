# Warnings used by every target of the project; errors when LUNDROVE_WERROR is on.
function(lundrove_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wsign-conversion -Wnon-virtual-dtor -Wold-style-cast)
  if(LUNDROVE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
