# The Debian package: `cpack -G DEB` in a build tree gives
# corvelle_<version>-1_<arch>.deb, its dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvelle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Corvelle developers")
set(CPACK_PACKAGE_CONTACT "The Corvelle developers <maintainers@corvelle.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cut a file into numbered volumes and join them back")
# The summary above is the first line; this is the long description after it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Corvelle cuts one file into a numbered set of volume files, each sized for a
floppy disk, for a size you choose, or for what the destination holds, and
joins such a set back, asking for the next disk when one is full or missing.
Every volume ends with a short text record naming the source file, its size
and age, the volume's number and the planned count, so any single volume can
be inspected on its own.
.
This package holds the desktop program, corvelle, and the terminal program,
corvelle-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://corvelle.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# Only the programs' own files: no test or build helper has an install rule.
set(CPACK_SOURCE_IGNORE_FILES "/build/;/\\\\.git/")
include(CPack)
