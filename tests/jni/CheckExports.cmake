# Every entry point of the host activity is exported by the bridge under its
# full JNI name, made from the configured class, and so is JNI_OnLoad.
# cmake -DNM=nm -DLIBRARY=libkestomar.so -DPREFIX=Java_org_kestomar_app_KestomarActivity_ -P CheckExports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} -D ${LIBRARY} failed (${status})")
endif()
set(missing "")
foreach(method
    nativeInitGPGS nativeOnActivityCreated nativeOnActivityStarted nativeOnActivityResumed
    nativeOnActivityPaused nativeOnActivityStopped nativeOnActivityDestroyed
    nativeOnActivitySaveInstanceState nativeOnActivityResult nativeSetCurrentScreen
    nativeGetUnityAdsId nativeDidUnityAdsFinish)
  list(APPEND names ${PREFIX}${method})
endforeach()
foreach(name ${names} JNI_OnLoad)
  if(NOT symbols MATCHES " T ${name}\n")
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "${LIBRARY} does not export: ${missing}")
endif()
list(LENGTH names count)
message(STATUS "${LIBRARY} exports JNI_OnLoad and the ${count} entry points ${PREFIX}*")
