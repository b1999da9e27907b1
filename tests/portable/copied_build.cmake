# A copy of burrak-sim with the asset folder beside it (data/ next to the program, or an install
# prefix's share/burrak/data) plays without the source or build tree; BURRAK_ASSET_DIR moves the
# assets elsewhere.
include(${CMAKE_CURRENT_LIST_DIR}/run_sim.cmake)
file(REMOVE_RECURSE ${WORK})
set(missing "not used|No localisation table|Font not read|Host settings:")

function(check_plays program what)
  run_sim(out rc ${program} play --new --seconds 2 --log --data-dir ${WORK}/save)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: burrak-sim failed (${rc}):\n${out}")
  endif()
  if(out MATCHES "${missing}")
    message(FATAL_ERROR "${what}: assets not found:\n${out}")
  endif()
endfunction()

# Beside the program.
file(MAKE_DIRECTORY ${WORK}/flat)
file(COPY ${SIM} DESTINATION ${WORK}/flat)
file(COPY ${ASSETS}/ DESTINATION ${WORK}/flat/data)
check_plays(${WORK}/flat/burrak-sim "data/ beside the program")

# An install prefix.
file(MAKE_DIRECTORY ${WORK}/prefix/bin)
file(COPY ${SIM} DESTINATION ${WORK}/prefix/bin)
file(COPY ${ASSETS}/ DESTINATION ${WORK}/prefix/share/burrak/data)
check_plays(${WORK}/prefix/bin/burrak-sim "an install prefix")

# BURRAK_ASSET_DIR wins over the folder beside the program.
execute_process(COMMAND ${CMAKE_COMMAND} -E env BURRAK_ASSET_DIR=${WORK}/nowhere ${EMULATOR}
                        ${WORK}/flat/burrak-sim play --new --seconds 1 --log --data-dir ${WORK}/save
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT out MATCHES "No localisation table for 'en': ${WORK}/nowhere/lang/en.json")
  message(FATAL_ERROR "BURRAK_ASSET_DIR was not used:\n${out}")
endif()
