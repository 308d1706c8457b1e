# Installation and the Debian package.
#
#   cmake --install build/release --prefix /usr/local
#   cd build/release && cpack -G DEB
#
# The programs of programs.list go to bin/, their manual pages, gzipped, to
# share/man/man1/, and the README with its figures, the prepared answer
# files and the Debian copyright and changelog to
# share/doc/velorin-calibrators/, laid out as in the source tree
# (docs/calibration-grids.svg, examples/rectcal-answers.txt), so that the
# README's links hold there too. Every part is required: a program, page
# or document that is missing stops the configuration or the build.

include(GNUInstallDirs)

set(velorin_package velorin-calibrators)
set(velorin_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${velorin_package})

find_program(VELORIN_GZIP gzip REQUIRED)

# Gzips SOURCE into the build folder as DESTINATION (relative to
# ${PROJECT_BINARY_DIR}/packaging), at maximum compression and without the
# name and time stamp, so that the same source gives the same bytes.
# Appends the result to the list named by OUT.
function(velorin_gzip source destination out)
  set(copy ${PROJECT_BINARY_DIR}/packaging/${destination})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${VELORIN_GZIP} -9nf ${copy}
    DEPENDS ${source}
    COMMENT "Compressing ${destination}"
    VERBATIM)
  set(${out} ${${out}} ${copy}.gz PARENT_SCOPE)
endfunction()

set(velorin_packed)
foreach(program IN LISTS velorin_programs)
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  velorin_gzip(${PROJECT_SOURCE_DIR}/man/${program}.1 man/${program}.1 velorin_packed)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/man/${program}.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The Debian changelog of a native package is changelog.gz; its newest entry
# must name the version being built.
set(velorin_changelog ${PROJECT_SOURCE_DIR}/cmake/debian/changelog)
file(STRINGS ${velorin_changelog} velorin_changelog_head LIMIT_COUNT 1)
if(NOT velorin_changelog_head MATCHES "^${velorin_package} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "${velorin_changelog}: the first entry is not version "
                      "${PROJECT_VERSION}: ${velorin_changelog_head}")
endif()
velorin_gzip(${velorin_changelog} doc/changelog velorin_packed)
install(FILES ${PROJECT_BINARY_DIR}/packaging/doc/changelog.gz
              ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
        DESTINATION ${velorin_doc_dir})

add_custom_target(velorin_packaging ALL DEPENDS ${velorin_packed})

# Documents, from their list.
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/documents.list velorin_documents REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/documents.list)
foreach(document IN LISTS velorin_documents)
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${document})
    message(FATAL_ERROR "packaging: ${document} is missing")
  endif()
  get_filename_component(folder ${document} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${document}
          DESTINATION ${velorin_doc_dir}/${folder})
endforeach()

set(CPACK_PACKAGE_NAME ${velorin_package})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velorin map calibrators")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "console programs that calibrate scanned map images for Velorin")
set(CPACK_PACKAGE_DESCRIPTION
    "Nine programs for the maps of the Velorin map display. Four calibrators
(conecal, quadcal, rectcal, rectfree) turn calibration points read off a
scanned map into the coefficient block of a Velorin map definition;
ed50conv converts ED50 positions to WGS84; lsqcal makes the same block from
any number of points by least squares, with the residual of every point;
blockview draws the graticule that a coefficient block implies as an SVG
overlay for the map; blockexport writes a block as files that GDAL and
QGIS read (world file, VRT, Georeferencer points); gridfind finds the
graticule crossings printed on a scan to a fraction of a pixel, as points
for lsqcal.")
set(VELORIN_PACKAGE_CONTACT
    "Velorin calibrator developers <velorin-calibrators@example.org>"
    CACHE STRING "Maintainer of the Debian package (name <address>)")
set(CPACK_PACKAGE_CONTACT ${VELORIN_PACKAGE_CONTACT})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies (libc, libstdc++, libgcc) as the built programs need them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
