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
# The summary above is the first line; this is the long description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kronlist (Кронлист) keeps the clients of a tree-care specialist or a small
garden-care team with their sites and trees, the jobs done or planned for
them with prices, payments and expenses, site photos, and when to call each
client again. It shows a daily overview, a month calendar, a seasonal call
list, income and expenses, statistics, and prints documents or saves them
as PDF, CSV or Word files. Russian interface; all data stay in one SQLite
file and a photo folder in the user's home; no network.")
# dpkg-shlibdeps adds the shared libraries the program links (Qt, SQLite, QuaZip). Named here:
# what it loads at run time (the SQLite driver, the picture format plugins, the Russian texts of
# Qt's own buttons and dialogs, a font with Cyrillic letters), and QuaZip and Qt PrintSupport,
# which the linker leaves out for as long as no window command reaches the zip or print code.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, qt6-image-formats-plugins, qt6-translations-l10n, fonts-dejavu-core, \
libquazip1-qt6-1, libqt6printsupport6")

include(CPack)
