# The entry points' names made from a class name, against names worked out
# by hand from the JNI's mangling rules. cmake -DNAMES=JniNames.cmake -P JniNamesTest.cmake
include(${NAMES})
set(failures "")
foreach(case
    "org/kestomar/app/KestomarActivity=org_kestomar_app_KestomarActivity"
    "org.kestomar.app.KestomarActivity=org_kestomar_app_KestomarActivity"
    "com/my_studio/game_1/Main_Activity=com_my_1studio_game_11_Main_1Activity"
    "TopLevel=TopLevel")
  string(REPLACE "=" ";" pair "${case}")
  list(GET pair 0 class)
  list(GET pair 1 expected)
  kestomar_jni_class_names("${class}" slashed mangled)
  if(NOT mangled STREQUAL expected)
    list(APPEND failures "${class} gave ${mangled}, not ${expected}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
