# The desktop install, laid out where Debian expects a game's files, and its .deb:
#   games/layerfall                  the game
#   share/games/layerfall/data       its data (found from the game's own folder)
#   share/applications, share/metainfo, share/icons/hicolor   the menu entry, AppStream, icons
set(LAYERFALL_APP_ID org.layerfall.Layerfall)
set(LAYERFALL_ICON_SIZES 48 64 128 256 512)

# The game draws its own icons once it is built.
set(icons "${CMAKE_BINARY_DIR}/icons")
set(icon_files "")
foreach(size ${LAYERFALL_ICON_SIZES})
  list(APPEND icon_files "${icons}/icon-${size}.png")
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory "${icons}"
  COMMAND layerfall --write-icons "${icons}"
  DEPENDS layerfall
  COMMENT "Drawing the game's icons")
add_custom_target(layerfall_icons ALL DEPENDS ${icon_files})

install(TARGETS layerfall RUNTIME DESTINATION games)
install(DIRECTORY data/ DESTINATION share/games/layerfall/data)
install(FILES packaging/${LAYERFALL_APP_ID}.desktop DESTINATION share/applications)
install(FILES packaging/${LAYERFALL_APP_ID}.metainfo.xml DESTINATION share/metainfo)
foreach(size ${LAYERFALL_ICON_SIZES})
  install(FILES "${icons}/icon-${size}.png" DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME ${LAYERFALL_APP_ID}.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME layerfall)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Layerfall developers")
set(CPACK_PACKAGE_CONTACT "The Layerfall developers <layerfall@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "twin-stick arena shooter in ever-changing layers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the SDL2, SDL2_image and Box2D packages, from the binary
set(CPACK_STRIP_FILES ON)
include(CPack)
