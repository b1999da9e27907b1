# The save-file decoder: Base64, DES, JSON with limits, record checks.
burrak_fuzz(save_decode_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/save_decode_fuzz.cpp DEPS burrak_game)
