# Our own code builds with warnings on and treated as errors; the libraries' headers are system headers.
# g++ 12's optimiser reports false overlaps and bounds inside the standard containers at -O2/-O3
# (GCC bugs 105329, 105651): those flow-based warnings stay on where they are reliable, in debug builds.
function(ardo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers
    $<$<CONFIG:Release,RelWithDebInfo>:-Wno-restrict -Wno-array-bounds -Wno-maybe-uninitialized -Wno-stringop-overflow -Wno-stringop-overread>)
endfunction()
