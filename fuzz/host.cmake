# The host side's parsers of outside input: the IP geolocation replies, the cross-promotion feed
# and the picture decoder.
burrak_fuzz(host_geo_reply_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/host_geo_reply_fuzz.cpp DEPS burrak_game)
burrak_fuzz(host_feed_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/host_feed_fuzz.cpp DEPS burrak_game)
burrak_fuzz(host_picture_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/host_picture_fuzz.cpp DEPS burrak_engine_services)
