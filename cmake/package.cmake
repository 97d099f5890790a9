# The Debian package, made by CPack from the install rules of the build it
# runs in (cpack -G DEB in build/default): lundrove_1.0_amd64.deb.
# Its dependencies are the libraries the program links, as dpkg-shlibdeps
# finds them, and what it needs at run time besides: its font, the French
# texts of the standard dialogs, and xdg-open for the notes file.
set(CPACK_PACKAGE_NAME lundrove)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Lundrove team")
set(CPACK_PACKAGE_CONTACT "The Lundrove team <${LUNDROVE_CONTACT_ADDRESS}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor and extractor for PAK archives")
set(CPACK_PACKAGE_DESCRIPTION
    "A small desktop program, in French, that creates and opens PAK archives
(a 12-byte header, a directory of 64-byte records, then the data), lists
their files, adds and deletes files, builds the archive file and extracts
one file or all of them. Archives open from the file manager or by dropping
them on the window. The command-line program lundrove-pak lists, extracts
(keeping the folders of the names), creates, changes and checks archives
from scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_GENERATOR DEB)
include(CPack)
