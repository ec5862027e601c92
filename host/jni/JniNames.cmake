# The JNI short name of a class's native methods is "Java_", the mangled
# class, '_', the method. Mangling writes '/' as '_' and '_' as "_1"; class
# names are restricted to ASCII letters, digits and '_', which need nothing
# more. Accepts "org/kestomar/app/Activity" or "org.kestomar.app.Activity".
function(kestomar_jni_class_names class out_slashed out_mangled)
  string(REPLACE "." "/" slashed "${class}")
  if(NOT slashed MATCHES "^[A-Za-z_][A-Za-z0-9_]*(/[A-Za-z_][A-Za-z0-9_]*)*$")
    message(FATAL_ERROR "'${class}' is not a class name such as org/kestomar/app/KestomarActivity "
      "(ASCII letters, digits and '_' only)")
  endif()
  string(REPLACE "_" "_1" mangled "${slashed}")
  string(REPLACE "/" "_" mangled "${mangled}")
  set(${out_slashed} "${slashed}" PARENT_SCOPE)
  set(${out_mangled} "${mangled}" PARENT_SCOPE)
endfunction()
