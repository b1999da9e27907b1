# cmake -DA=<folder> -DB=<folder> -P compare_bot_runs.cmake: whether two machines' bot runs
# (bot_run.cmake) agree line by line, traces and final states. Left out: what the save writer's
# thread reports (a save's written texts, its "Saved", the status panel, the first-run guide's end,
# which waits for the first save to be written) and the final state's "SaveWritten", which land on
# whichever frame the disk allows, on one machine as on two.
include(${CMAKE_CURRENT_LIST_DIR}/compare_lines.cmake)
set(writer "^{\"id\":[0-9]+,\"ok\":|\"name\":\"SaveStatus\"|SaveGamePanel/m_StatusTxt|InventroyLevel|oreSave|\"type\":\"guide\",\"why\":\"saved\"")
foreach(side A B)
  file(STRINGS ${${side}}/bot.jsonl lines)
  list(FILTER lines EXCLUDE REGEX "${writer}")
  list(JOIN lines "\n" text)
  file(WRITE ${${side}}/bot.compared.jsonl "${text}\n")
  file(READ ${${side}}/bot.out out)
  string(REGEX REPLACE "\"SaveWritten\":(true|false)," "" out "${out}")
  file(WRITE ${${side}}/bot.compared.out "${out}")
endforeach()
compare_lines(${A}/bot.compared.jsonl ${B}/bot.compared.jsonl "the bot's runs of one seed on two machines")
compare_lines(${A}/bot.compared.out ${B}/bot.compared.out "the bot's final states on two machines")
file(STRINGS ${A}/bot.jsonl all)
list(LENGTH all n)
file(STRINGS ${A}/bot.compared.jsonl kept)
list(LENGTH kept k)
message(STATUS "the bot's 300 s on two machines: all ${k} trace lines agree (${n} in all, the save writer's reports left out)")
