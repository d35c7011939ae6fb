# The fonts every test sees, whatever else the machine has installed: fontconfig (and
# Wine, which lists the host's fonts through it for the Windows build's tests) reads a
# configuration of its own that names only these files, all from the packages that
# scripts/install-deps.sh installs. Sets QUILLMOOR_TEST_ENVIRONMENT for the tests.
set(QUILLMOOR_TEST_FONTS_DIR ${CMAKE_BINARY_DIR}/test-fonts)
file(GLOB QUILLMOOR_TEST_FONT_FILES
  /usr/share/fonts/truetype/motoya-l-maruberi/*.ttf
  /usr/share/fonts/truetype/dseg/*.ttf
  # fonts-dejavu-core's files only: fonts-dejavu-extra, where installed, shares the folder.
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf)
file(REMOVE_RECURSE ${QUILLMOOR_TEST_FONTS_DIR}/files)
file(MAKE_DIRECTORY ${QUILLMOOR_TEST_FONTS_DIR}/files)
foreach(font ${QUILLMOOR_TEST_FONT_FILES})
  get_filename_component(name ${font} NAME)
  file(CREATE_LINK ${font} ${QUILLMOOR_TEST_FONTS_DIR}/files/${name} SYMBOLIC)
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/fonts.conf.in ${QUILLMOOR_TEST_FONTS_DIR}/fonts.conf @ONLY)
set(QUILLMOOR_TEST_FONTCONFIG ${QUILLMOOR_TEST_FONTS_DIR}/fonts.conf)
set(QUILLMOOR_TEST_ENVIRONMENT FONTCONFIG_FILE=${QUILLMOOR_TEST_FONTCONFIG})
