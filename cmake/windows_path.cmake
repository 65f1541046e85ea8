# quendril_define_windows_path(TARGET DEFINITION PATH): TARGET gets
# DEFINITION as PATH in the form its Windows program opens it, a wide string
# with backslashes; under Wine the Unix root is drive Z:.
function(quendril_define_windows_path target definition path)
  if(path MATCHES "^/")
    set(path "Z:${path}")
  endif()
  string(REPLACE "/" "\\\\" path "${path}")
  target_compile_definitions(${target} PRIVATE "${definition}=L\"${path}\"")
endfunction()
