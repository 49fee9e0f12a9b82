# The Debian package (scripts/package): `cpack -G DEB` in a build folder makes
# kronlist_<version>_<arch>.deb from the install rules, so it holds exactly what
# `cmake --install` installs.
set(CPACK_PACKAGE_NAME kronlist)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "clients, jobs and money of a self-employed arborist")
set(KRONLIST_PACKAGE_CONTACT "Kronlist developers" CACHE STRING
    "Maintainer written into the Debian package")
set(CPACK_PACKAGE_CONTACT "${KRONLIST_PACKAGE_CONTACT}")
set(CPACK_STRIP_FILES ON)
if(NOT CPACK_GENERATOR)
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "clients, jobs and money of a self-employed arborist
 Kronlist (Кронлист) keeps the clients of a tree-care specialist or a small
 garden-care team with their sites and trees, the jobs done or planned for
 them with prices, payments and expenses, site photos, and when to call each
 client again. It shows a daily overview, a month calendar, a seasonal call
 list, income and expenses, statistics, and prints documents or saves them
 as PDF, CSV or Word files. Russian interface; all data stay in one SQLite
 file and a photo folder in the user's home; no network.")
# Shared libraries (Qt, QuaZip, SQLite) are found by dpkg-shlibdeps; these are loaded at run time
# instead of linked: the SQLite driver, the picture format plugins, the Russian texts of Qt's own
# buttons and dialogs, and a font with Cyrillic letters.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, qt6-image-formats-plugins, qt6-translations-l10n, fonts-dejavu-core")

include(CPack)
