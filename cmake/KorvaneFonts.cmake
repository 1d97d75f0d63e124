# Takes the upright faces of the application's font families from the installed Debian font
# packages into Qt resources, so every machine draws the same faces. The files are copied into
# the build tree at configure time; nothing of them is committed. A missing file stops the
# configure and names the package that holds it.

set(KORVANE_FONT_FILES
  "fonts-inter|/usr/share/fonts/opentype/inter|Inter-Thin.otf,Inter-ExtraLight.otf,Inter-Light.otf,Inter-Regular.otf,Inter-Medium.otf,Inter-SemiBold.otf,Inter-Bold.otf,Inter-ExtraBold.otf,Inter-Black.otf"
  "fonts-jetbrains-mono|/usr/share/fonts/truetype/jetbrains-mono|JetBrainsMono-Thin.ttf,JetBrainsMono-ExtraLight.ttf,JetBrainsMono-Light.ttf,JetBrainsMono-Regular.ttf,JetBrainsMono-Medium.ttf,JetBrainsMono-SemiBold.ttf,JetBrainsMono-Bold.ttf,JetBrainsMono-ExtraBold.ttf"
  "fonts-sora|/usr/share/fonts/opentype/sora|Sora-Thin.otf,Sora-ExtraLight.otf,Sora-Light.otf,Sora-Regular.otf,Sora-SemiBold.otf,Sora-Bold.otf,Sora-ExtraBold.otf"
  "fonts-manrope|/usr/share/fonts/truetype/manrope|Manrope-ExtraLight.ttf,Manrope-Light.ttf,Manrope-Regular.ttf,Manrope-Medium.ttf,Manrope-SemiBold.ttf,Manrope-Bold.ttf,Manrope-ExtraBold.ttf"
  "fonts-material-design-icons-iconfont|/usr/share/fonts/truetype/material-design-icons-iconfont|MaterialIcons-Regular.ttf"
  "fonts-dejavu-core|/usr/share/fonts/truetype/dejavu|DejaVuSans.ttf,DejaVuSans-Bold.ttf,DejaVuSansMono.ttf,DejaVuSansMono-Bold.ttf"
  "fonts-symbola|/usr/share/fonts/truetype/ancient-scripts|Symbola_hint.ttf"
  "fonts-noto-color-emoji|/usr/share/fonts/truetype/noto|NotoColorEmoji.ttf")

# korvane_bundle_fonts(<target>): adds the fonts to <target> as a big resource (compiled straight
# to an object file by rcc, so the 10 MB emoji face never passes through the C++ compiler).
function(korvane_bundle_fonts target)
  set(font_dir ${CMAKE_BINARY_DIR}/fonts)
  file(MAKE_DIRECTORY ${font_dir})
  set(entries "")
  foreach(group IN LISTS KORVANE_FONT_FILES)
    string(REPLACE "|" ";" parts "${group}")
    list(GET parts 0 package)
    list(GET parts 1 dir)
    list(GET parts 2 files)
    string(REPLACE "," ";" files "${files}")
    foreach(file IN LISTS files)
      if(NOT EXISTS ${dir}/${file})
        message(FATAL_ERROR "Font file ${dir}/${file} is missing: install the Debian package "
          "${package} (apt-get install --no-install-recommends ${package}, or make deps).")
      endif()
      configure_file(${dir}/${file} ${font_dir}/${file} COPYONLY)
      string(APPEND entries "    <file>${file}</file>\n")
    endforeach()
  endforeach()
  set(qrc ${font_dir}/korvane_fonts.qrc)
  set(content "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/fonts\">\n${entries}  </qresource>\n</RCC>\n")
  file(CONFIGURE OUTPUT ${qrc} CONTENT "${content}" @ONLY)
  # Font files are compressed already; rcc's compression gains little and slows every start.
  qt6_add_big_resources(font_objects ${qrc} OPTIONS --no-compress)
  target_sources(${target} PRIVATE ${font_objects})
endfunction()
