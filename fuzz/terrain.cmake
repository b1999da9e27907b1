# The persisted terrain loader: the file's framing and zstd frames, and a load into a terrain.
burrak_fuzz(terrain_load_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/terrain_load_fuzz.cpp
  DEPS burrak_engine_terrain burrak_engine_services burrak_engine_core)
target_include_directories(terrain_load_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
