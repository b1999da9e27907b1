# run_sim(<out-var> <rc-var> args...): runs burrak-sim (behind the emulator, if any) with
# BURRAK_ASSET_DIR and BURRAK_DATA_DIR cleared, output and errors together.
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
function(run_sim out rc)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=BURRAK_ASSET_DIR --unset=BURRAK_DATA_DIR
                          ${EMULATOR} ${ARGN}
                  WORKING_DIRECTORY ${WORK} OUTPUT_VARIABLE text ERROR_VARIABLE text RESULT_VARIABLE code)
  set(${out} "${text}" PARENT_SCOPE)
  set(${rc} "${code}" PARENT_SCOPE)
endfunction()
