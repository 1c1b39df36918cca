# Hardening as distributions build their binaries, unless the caller's own
# flags already decide it.
function(pkg_utils_harden target)
  set(caller_flags "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS}")
  if(NOT caller_flags MATCHES "stack-protector")
    target_compile_options(${target} PRIVATE -fstack-protector-strong)
  endif()
  if(NOT caller_flags MATCHES "_FORTIFY_SOURCE")
    # glibc only fortifies optimised code and warns otherwise.
    target_compile_definitions(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  endif()
endfunction()
