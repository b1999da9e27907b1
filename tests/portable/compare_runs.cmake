# cmake -DA=<trace> -DB=<trace> -P compare_runs.cmake: whether two runs of the determinism check
# (tests/portable) agree line by line: the x86-64 and arm64 runs of one seed and script.
include(${CMAKE_CURRENT_LIST_DIR}/compare_lines.cmake)
compare_lines(${A} ${B} "the runs of one seed and script on two machines")
file(STRINGS ${A} lines)
list(LENGTH lines n)
message(STATUS "same seed and script on two machines: all ${n} trace lines agree")
