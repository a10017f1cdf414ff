# The Debian package of the builder, from the host tree's install rules: sfxbuild, both stubs and
# the man page under /usr. cpack -G DEB in the host tree writes kelvor-sfx_VERSION_ARCH.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvor-sfx)
set(CPACK_PACKAGE_CONTACT "Kelvor Self-Extractor maintainers <maintainers@users.noreply.c-seed-e1d8897a.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "builder of self-extracting ZIP archives for Windows")
set(CPACK_PACKAGE_DESCRIPTION "sfxbuild makes a Windows program from a folder, files or a ZIP archive: \
a small stub that unzips the archive appended to it under a folder the user chooses. The image is \
also a valid ZIP file. Both stubs, 32-bit and 64-bit, come with it.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# sfxbuild links libarchive, libdeflate and zlib dynamically: dpkg-shlibdeps reads the packages
# and versions it needs from the program itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
