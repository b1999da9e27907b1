# cmake -DNM=<nm> -DLIBRARIES=<a|b|...> -P no_platform_math.cmake: fails when a library calls one of
# the C library's float functions (sin, exp, pow...), whose last bits differ between platforms:
# what the game computes goes through engine::DetMath instead. The renderer is not listed (what
# it draws is no game result). sqrt, fmod, remainder and the rounding functions are exact
# everywhere and allowed.
string(REPLACE "|" ";" LIBRARIES "${LIBRARIES}")
set(names "a?sin|a?cos|a?tan|atan2|sincos|a?sinh|a?cosh|a?tanh|exp|exp2|expm1|exp10|log|log2|log10|log1p|pow|cbrt|hypot|erfc?|tgamma|lgamma")
set(found "")
foreach(library ${LIBRARIES})
  execute_process(COMMAND ${NM} -u ${library} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${library}:\n${err}")
  endif()
  string(REPLACE "\n" ";" lines "${out}")
  set(member "")
  foreach(line ${lines})
    if(line MATCHES "^(.+\\.o(bj)?):$")
      set(member "${CMAKE_MATCH_1}")
    elseif(line MATCHES "[ \t]U[ \t]+_?((${names})[fl]?)(@.*)?$")
      get_filename_component(name ${library} NAME)
      string(APPEND found "  ${name}(${member}): ${CMAKE_MATCH_1}\n")
    endif()
  endforeach()
endforeach()
if(NOT found STREQUAL "")
  message(FATAL_ERROR "these call the C library's float functions; use engine::DetMath:\n${found}")
endif()
list(LENGTH LIBRARIES n)
message(STATUS "none of the ${n} libraries calls the C library's float functions")
