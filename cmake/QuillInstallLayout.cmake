# The install layout, by the file-system conventions: programs in bin/, the game's data in
# share/quillreels/, desktop integration in share/applications, share/metainfo and
# share/icons/hicolor. Two components: `game` (the game, its resources, slotsim, the desktop
# files) and `server` (the server, the content tree it serves, its systemd unit).
include(GNUInstallDirs)

# The application id names the desktop entry, the AppStream component and the icon.
set(QUILL_APP_ID "com.velcaro.quillreels")
set(QUILL_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/quillreels")
set(QUILL_INSTALL_RESOURCEDIR "${QUILL_INSTALL_DATADIR}/resources")
set(QUILL_INSTALL_CONTENTDIR "${QUILL_INSTALL_DATADIR}/content")
# Units shipped by packages live in lib/systemd/system below the prefix (/usr/lib/... for
# the Debian package), never in the multiarch library folder.
set(QUILL_INSTALL_UNITDIR "lib/systemd/system")

# Where the generated icons are written (tools/assetgen), as share/icons expects them.
set(QUILL_ICON_DIR "${PROJECT_BINARY_DIR}/icons" CACHE INTERNAL "generated desktop icons")

# quill_installed_path_from_bin(VAR TARGET_DIR): the path from the programs' folder to TARGET_DIR
# in the installed layout, relative, so an installed copy runs wherever its prefix lies.
function(quill_installed_path_from_bin var target_dir)
  file(RELATIVE_PATH relative "/${CMAKE_INSTALL_BINDIR}" "/${target_dir}")
  set(${var} "${relative}" PARENT_SCOPE)
endfunction()
