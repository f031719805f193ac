# Installs the build into a fresh folder whose name holds a space and a "%", as a user's might,
# checks what it holds, then starts the installed program offscreen with a fresh home: its
# files go to the user's data folder there, and nothing is written under the install folder.
#   cmake -DBUILD=<build folder> -DWORK=<scratch folder> -DSOURCE=<source folder> -P CheckInstall.cmake
set(prefix "${WORK}/my apps 100%")
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${prefix}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(failures "")
# The same layout as the Debian package's under /usr.
set(expected bin/tremoa share/tremoa/Tremoa_Help.pdf share/applications/tremoa.desktop
  share/icons/hicolor/16x16/apps/tremoa.png share/icons/hicolor/48x48/apps/tremoa.png
  share/icons/hicolor/256x256/apps/tremoa.png share/metainfo/jp.example.tremoa.metainfo.xml
  share/doc/tremoa/copyright share/doc/tremoa/changelog.gz share/doc/tremoa/Tremoa_Help.pdf
  share/man/man1/tremoa.1.gz)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${prefix}" "${prefix}/*")
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
  string(APPEND failures "  installed: ${installed}\n  expected:  ${expected}\n")
endif()
execute_process(COMMAND test -x "${prefix}/bin/tremoa" RESULT_VARIABLE notExecutable)
if(notExecutable)
  string(APPEND failures "  bin/tremoa is not executable\n")
endif()
# The guide in the documentation folder is a link to the one the program opens.
file(READ_SYMLINK "${prefix}/share/doc/tremoa/Tremoa_Help.pdf" link)
file(SHA256 "${prefix}/share/doc/tremoa/Tremoa_Help.pdf" linkedHash)
file(SHA256 "${BUILD}/Tremoa_Help.pdf" builtHash)
if(NOT link STREQUAL "../../tremoa/Tremoa_Help.pdf" OR NOT linkedHash STREQUAL builtHash)
  string(APPEND failures "  share/doc/tremoa/Tremoa_Help.pdf is not a link to the guide: ${link}\n")
endif()
file(READ "${prefix}/share/doc/tremoa/copyright" copyright)
file(READ "${SOURCE}/LICENSE" license)
string(REGEX MATCH "Permission is hereby granted, free of charge[^\n]*" grant "${license}")
if(NOT copyright MATCHES "Copyright: 2026 the トレモア developers\nLicense: Expat\n"
    OR NOT grant OR NOT copyright MATCHES " ${grant}")
  string(APPEND failures "  share/doc/tremoa/copyright does not carry LICENSE:\n${copyright}\n")
endif()

set(entry "${prefix}/share/applications/tremoa.desktop")
file(STRINGS "${entry}" lines ENCODING UTF-8)
foreach(line
    "[Desktop Entry]" "Type=Application" "Name=トレモア"
    "Exec=\"${prefix}/bin/tremoa\"" "Icon=tremoa" "Terminal=false"
    "Categories=Office;MedicalSoftware;")
  string(REPLACE "%" "%%" line "${line}")   # % is doubled in Exec
  list(FIND lines "${line}" found)
  if(found EQUAL -1)
    string(APPEND failures "  tremoa.desktop lacks the line: ${line}\n")
  endif()
endforeach()
set(metainfo "${prefix}/share/metainfo/jp.example.tremoa.metainfo.xml")
foreach(check "desktop-file-validate;${entry}" "appstreamcli;validate;--no-net;${metainfo}")
  list(GET check 0 tool)
  find_program(tool_path ${tool})
  if(NOT tool_path)
    string(APPEND failures "  ${tool} is missing (tools/install-deps.sh installs it)\n")
  else()
    list(SUBLIST check 1 -1 arguments)
    execute_process(COMMAND ${tool_path} ${arguments} RESULT_VARIABLE invalid
      OUTPUT_VARIABLE report ERROR_VARIABLE report)
    if(invalid)
      string(APPEND failures "  ${tool}:\n${report}\n")
    endif()
  endif()
  unset(tool_path CACHE)
endforeach()

# A first start of the installed program, ended as the desktop ends it at logout.
file(GLOB_RECURSE before LIST_DIRECTORIES true RELATIVE "${prefix}" "${prefix}/*")
list(SORT before)
set(home "${WORK}/home")
set(data "${home}/.local/share/トレモア")
file(MAKE_DIRECTORY "${home}")
set(environment HOME=${home} PATH=/usr/bin:/bin LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen)
foreach(name ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS)
  if(DEFINED ENV{${name}})
    list(APPEND environment "${name}=$ENV{${name}}")
  endif()
endforeach()
execute_process(COMMAND bash "${SOURCE}/tools/package/start-and-end.sh" "${data}/作業用" 60
    env -i ${environment} "${prefix}/bin/tremoa"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  string(APPEND failures "  the installed program did not start and end cleanly:\n${output}\n")
endif()
foreach(check "${data}:700" "${data}/作業用:700" "${data}/メモ.rtf:600")
  string(REGEX MATCH "^(.*):([0-7]+)$" _ "${check}")
  execute_process(COMMAND stat -c %a "${CMAKE_MATCH_1}" OUTPUT_VARIABLE mode
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT mode STREQUAL CMAKE_MATCH_2)
    string(APPEND failures "  ${CMAKE_MATCH_1}: mode '${mode}', expected ${CMAKE_MATCH_2}\n")
  endif()
endforeach()
file(GLOB_RECURSE after LIST_DIRECTORIES true RELATIVE "${prefix}" "${prefix}/*")
list(SORT after)
set(added ${after})
list(REMOVE_ITEM added ${before})
set(removed ${before})
list(REMOVE_ITEM removed ${after})
if(added OR removed)
  string(APPEND failures "  the program changed the install folder: added ${added}; removed ${removed}\n")
endif()

file(REMOVE_RECURSE "${WORK}")
if(failures)
  message(FATAL_ERROR "The installed program is not complete:\n${failures}")
endif()
