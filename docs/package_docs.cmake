# Run by CPack after it has installed the kit into its staging folder and
# before it packs that folder; gives the staged files the form Debian keeps
# them in, which cmake --install alone does not:
#   - every manual page and the changelog compressed with gzip -9n (no name,
#     no time stamp: the same bytes on every build);
#   - lintian's overrides for the kit (docs/lintian-overrides) installed as
#     share/lintian/overrides/tolvar-kit.
find_program(GZIP gzip REQUIRED)
set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(GLOB pages "${stage}/share/man/man[1-9]/*.[1-9]")
set(changelog "${stage}/share/doc/tolvar-kit/changelog")
if(NOT pages OR NOT EXISTS "${changelog}")
  message(FATAL_ERROR "package_docs: no manual page or no changelog below ${stage}")
endif()
foreach(file IN LISTS pages changelog)
  execute_process(COMMAND ${GZIP} -9nf ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "package_docs: gzip failed on ${file}")
  endif()
endforeach()
file(MAKE_DIRECTORY "${stage}/share/lintian/overrides")
file(COPY_FILE "${CPACK_KIT_SOURCE_DIR}/docs/lintian-overrides"
     "${stage}/share/lintian/overrides/tolvar-kit")
