# run_sim(<out-var> <rc-var> args...): runs burrak-sim (behind the emulator, if any) with
# BURRAK_ASSET_DIR and BURRAK_DATA_DIR cleared, output and errors together. With RUN_ASSETS set,
# BURRAK_ASSET_DIR names that folder instead, for a runner that cannot tell where it lies (the
# web tree's, under node).
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
function(run_sim out rc)
  set(environment --unset=BURRAK_DATA_DIR)
  if(RUN_ASSETS)
    list(APPEND environment BURRAK_ASSET_DIR=${RUN_ASSETS})
  else()
    list(PREPEND environment --unset=BURRAK_ASSET_DIR)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ${EMULATOR} ${ARGN}
                  WORKING_DIRECTORY ${WORK} OUTPUT_VARIABLE text ERROR_VARIABLE text RESULT_VARIABLE code)
  set(${out} "${text}" PARENT_SCOPE)
  set(${rc} "${code}" PARENT_SCOPE)
endfunction()
