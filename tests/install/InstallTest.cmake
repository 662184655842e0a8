# Installs the build into a prefix of its own and checks what a desktop needs to list
# tavlen in its application menu: an entry that desktop-file-validate accepts, whose
# program and icon are installed under the names the entry gives, the program able to
# start the desktop application installed beside it.
#   cmake -DBUILD=<build folder> -DPREFIX=<empty folder to use> -DVALIDATE=<desktop-file-validate> -P InstallTest.cmake
if(NOT VALIDATE OR NOT EXISTS "${VALIDATE}")
  message(FATAL_ERROR "desktop-file-validate is missing: scripts/setup --tests installs it (desktop-file-utils)")
endif()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()

set(entry "${PREFIX}/share/applications/tavlen.desktop")
if(NOT EXISTS "${entry}")
  message(FATAL_ERROR "no desktop entry at ${entry}")
endif()
# Hints and warnings count too: a desktop may skip an entry that only earns a warning.
execute_process(COMMAND "${VALIDATE}" "${entry}" RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0 OR NOT output STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate refused ${entry} (${status}):\n${output}")
endif()

# The value of `key` in the entry's [Desktop Entry] group, which is its only group.
file(STRINGS "${entry}" lines)
function(entry_value key out)
  foreach(line IN LISTS lines)
    if(line MATCHES "^${key}=(.*)$")
      set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "the desktop entry has no ${key}")
endfunction()

foreach(key Name Comment Categories)
  entry_value(${key} value)
  if(value STREQUAL "")
    message(FATAL_ERROR "the desktop entry's ${key} is empty")
  endif()
endforeach()

# The tray application tells the desktop nothing about its start: a launcher waiting for
# that would show a busy cursor for its whole timeout.
entry_value(StartupNotify startup)
if(NOT startup STREQUAL "false")
  message(FATAL_ERROR "StartupNotify is \"${startup}\", not false")
endif()

entry_value(Exec exec)
string(REGEX REPLACE " .*" "" program "${exec}")
if(NOT EXISTS "${PREFIX}/bin/${program}" OR IS_DIRECTORY "${PREFIX}/bin/${program}")
  message(FATAL_ERROR "Exec names \"${program}\", which is not installed in ${PREFIX}/bin")
endif()

# The installed program finds the desktop program installed with it: with no display,
# that one says so, where a `tavlen` without it would say that it is missing.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
                        "XDG_DATA_HOME=${PREFIX}/home/data" "XDG_CONFIG_HOME=${PREFIX}/home/config"
                        "${PREFIX}/bin/${program}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 60)
if(NOT status EQUAL 1 OR NOT output MATCHES "^tavlen: no display")
  message(FATAL_ERROR "the installed ${program} did not reach the desktop program (${status}):\n${output}")
endif()

entry_value(Icon icon)
set(icon_file "${PREFIX}/share/icons/hicolor/scalable/apps/${icon}.svg")
if(NOT EXISTS "${icon_file}")
  message(FATAL_ERROR "Icon names \"${icon}\", which is not installed as ${icon_file}")
endif()
file(READ "${icon_file}" svg)
if(NOT svg MATCHES "^<svg [^>]*xmlns=\"http://www.w3.org/2000/svg\"")
  message(FATAL_ERROR "${icon_file} is no SVG image")
endif()

file(REMOVE_RECURSE "${PREFIX}")
