# Installs the build into a fresh folder whose name holds a space and a "%", as a user's might,
# and checks the program folder, the icons and the menu entry.
#   cmake -DBUILD=<build folder> -DWORK=<scratch folder> -P CheckInstall.cmake
set(prefix "${WORK}/my apps 100%")
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${prefix}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(failures "")
# One program folder: the program keeps its working files beside itself.
foreach(file tremoa/tremoa tremoa/Tremoa_Help.pdf tremoa/tremoa.png
    share/applications/tremoa.desktop share/icons/hicolor/16x16/apps/tremoa.png
    share/icons/hicolor/48x48/apps/tremoa.png share/icons/hicolor/256x256/apps/tremoa.png)
  if(NOT EXISTS "${prefix}/${file}")
    string(APPEND failures "  missing ${file}\n")
  endif()
endforeach()
file(GLOB_RECURSE installed RELATIVE "${prefix}" "${prefix}/*")
list(LENGTH installed count)
if(NOT count EQUAL 7)
  string(APPEND failures "  7 files expected, installed: ${installed}\n")
endif()
execute_process(COMMAND test -x "${prefix}/tremoa/tremoa" RESULT_VARIABLE notExecutable)
if(notExecutable)
  string(APPEND failures "  tremoa/tremoa is not executable\n")
endif()

set(entry "${prefix}/share/applications/tremoa.desktop")
if(EXISTS "${entry}")
  file(STRINGS "${entry}" lines ENCODING UTF-8)
  foreach(expected
      "[Desktop Entry]" "Type=Application" "Name=トレモア"
      "Exec=\"${prefix}/tremoa/tremoa\"" "Icon=tremoa" "Terminal=false"
      "Categories=Office;MedicalSoftware;")
    string(REPLACE "%" "%%" expected "${expected}")   # % is doubled in Exec
    list(FIND lines "${expected}" found)
    if(found EQUAL -1)
      string(APPEND failures "  tremoa.desktop lacks the line: ${expected}\n")
    endif()
  endforeach()
  find_program(VALIDATE desktop-file-validate)
  if(NOT VALIDATE)
    string(APPEND failures "  desktop-file-validate is missing (tools/install-deps.sh installs it)\n")
  else()
    execute_process(COMMAND ${VALIDATE} "${entry}" RESULT_VARIABLE invalid
      OUTPUT_VARIABLE report ERROR_VARIABLE report)
    if(invalid)
      string(APPEND failures "  desktop-file-validate:\n${report}\n")
    endif()
  endif()
endif()

file(REMOVE_RECURSE "${WORK}")
if(failures)
  message(FATAL_ERROR "The installed program is not complete:\n${failures}")
endif()
