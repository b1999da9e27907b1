# The asset folder the programs read (engine::ReadAsset): the build copies data/ and the fonts the
# game draws with into ${CMAKE_BINARY_DIR}/data, which the programs find above their own folder.
# The fonts come from the Debian font packages (fonts-dejavu-core, fonts-wqy-microhei), so the
# asset folder is all a phone's APK needs to carry.
set(BURRAK_FONT_FILES
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
  /usr/share/fonts/truetype/wqy/wqy-microhei.ttc
  CACHE STRING "Font files copied into the asset folder's fonts/")
set(BURRAK_ASSET_DIR ${CMAKE_BINARY_DIR}/data)

file(GLOB_RECURSE burrak_data_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/data ${CMAKE_SOURCE_DIR}/data/*)
set(burrak_asset_outputs)
foreach(f ${burrak_data_files})
  add_custom_command(OUTPUT ${BURRAK_ASSET_DIR}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/data/${f} ${BURRAK_ASSET_DIR}/${f}
    DEPENDS ${CMAKE_SOURCE_DIR}/data/${f} VERBATIM)
  list(APPEND burrak_asset_outputs ${BURRAK_ASSET_DIR}/${f})
endforeach()
foreach(font ${BURRAK_FONT_FILES})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "Font ${font} is missing: run scripts/install-deps")
  endif()
  get_filename_component(name ${font} NAME)
  if(EMSCRIPTEN AND name MATCHES "^wqy-")
    # The web page downloads its assets on the first visit: the Chinese font comes cut down to
    # the characters of the game's texts (a twentieth of its size), under the same name.
    add_custom_command(OUTPUT ${BURRAK_ASSET_DIR}/fonts/${name}
      COMMAND ${CMAKE_SOURCE_DIR}/scripts/subset-cjk-font ${font} ${BURRAK_ASSET_DIR}/fonts/${name}
              ${CMAKE_SOURCE_DIR}/data ${CMAKE_SOURCE_DIR}/engine ${CMAKE_SOURCE_DIR}/game ${CMAKE_SOURCE_DIR}/app
      DEPENDS ${font} ${CMAKE_SOURCE_DIR}/scripts/subset-cjk-font ${burrak_asset_outputs} VERBATIM)
  else()
    add_custom_command(OUTPUT ${BURRAK_ASSET_DIR}/fonts/${name}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${font} ${BURRAK_ASSET_DIR}/fonts/${name}
      DEPENDS ${font} VERBATIM)
  endif()
  list(APPEND burrak_asset_outputs ${BURRAK_ASSET_DIR}/fonts/${name})
endforeach()
add_custom_target(burrak_assets ALL DEPENDS ${burrak_asset_outputs})

# An install keeps the same shape: bin/<program> and share/burrak/data.
install(DIRECTORY ${BURRAK_ASSET_DIR}/ DESTINATION share/burrak/data)
