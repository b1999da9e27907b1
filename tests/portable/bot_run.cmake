# One 300 s run of the bot on one seed, its trace and final state kept in WORK for ./test to
# compare between machines (compare_bot_runs.cmake): the bot walks, digs, sells, buys, blasts and
# saves, so the run covers the whole game's arithmetic for five minutes.
include(${CMAKE_CURRENT_LIST_DIR}/run_sim.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
run_sim(out rc ${SIM} play --new --seed 1234 --seconds 300 --bot --trace ${WORK}/bot.jsonl --data-dir ${WORK}/data)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "burrak-sim failed (${rc}):\n${out}")
endif()
file(WRITE ${WORK}/bot.out "${out}")
if(NOT out MATCHES "\"OresSold\":([0-9]+)" OR CMAKE_MATCH_1 LESS 10)
  message(FATAL_ERROR "the bot sold too little to say anything:\n${out}")
endif()
message(STATUS "the bot sold ${CMAKE_MATCH_1} ores in 300 s")
