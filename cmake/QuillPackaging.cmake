# Debian packages with CPack: `quillreels` (the game, its resources, slotsim and the desktop
# files) and `quillreels-server` (the server, the content tree and its systemd unit), one
# for each install component. Their library dependencies come from dpkg-shlibdeps, which
# reads the libraries each program links and names the Debian packages that hold them.
# scripts/package.sh builds both from a release build.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "quillreels")
set(CPACK_PACKAGE_VENDOR "The Quill Reels developers")
set(CPACK_PACKAGE_CONTACT "The Quill Reels developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Both packages install into /usr only (no files of their own under /etc). Their bulk is
# pictures, sounds and zip packages that are compressed already.
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_COMPRESSION_TYPE "gzip")

set(CPACK_DEBIAN_GAME_PACKAGE_NAME "quillreels")
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION "games")
# The first line of a description is its summary.
string(CONCAT CPACK_COMPONENT_GAME_DESCRIPTION
       "Slot machines with cascading wins, free spins and a daily tournament\n"
       "A free-to-play slot-machine game: a lobby of machines, five reels with cascading\n"
       "wins, free spins, bonus games, levels, collections, a double-up card game, a lucky\n"
       "wheel, a treasure map and a timed tournament with a daily leaderboard. Includes\n"
       "slotsim, the balance simulator.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME "quillreels-server")
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION "games")
string(CONCAT CPACK_COMPONENT_SERVER_DESCRIPTION
    "Content and tournament server for Quill Reels\n"
    "Serves the machine packages and the slot list to the game and runs the daily\n"
    "Lucky Mode tournament over SQLite or Redis; ships a hardened systemd unit,\n"
    "health and Prometheus metrics endpoints and JSON logs.")
# Redis is an option of the operator's; the server reaches it over the network.
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "redis-server")
# Tell a running systemd about the unit; stop the service when the package goes.
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/server/debian/postinst"
    "${PROJECT_SOURCE_DIR}/server/debian/prerm" "${PROJECT_SOURCE_DIR}/server/debian/postrm")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
