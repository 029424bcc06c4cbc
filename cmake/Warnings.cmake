# Warnings on and treated as errors for the project's own targets (not for GoogleTest).
function(qc_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Werror)
endfunction()
