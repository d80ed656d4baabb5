# The desktop shell, the stand-in upload server, the test host and the embedded interface.

pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
find_package(ZLIB REQUIRED)

# The loopback HTTP server, shared by the stand-in upload server and the test host.
add_library(kestrune_loopback STATIC ${CMAKE_SOURCE_DIR}/src/shell/loopback_server.cpp)
target_include_directories(kestrune_loopback PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(kestrune_loopback PUBLIC Threads::Threads)

# It reads its control bodies with the program's bounded JSON reader.
add_executable(kestrune-upload ${CMAKE_SOURCE_DIR}/tools/kestrune-upload/main.cpp
                               ${CMAKE_SOURCE_DIR}/src/core/json_text.cpp)
target_link_libraries(kestrune-upload PRIVATE kestrune_loopback nlohmann_json::nlohmann_json)

# Interface files: the built web interface when web/dist exists, else a minimal page.
if(EXISTS ${CMAKE_SOURCE_DIR}/web/dist/index.html)
  set(KESTRUNE_UI_DIR ${CMAKE_SOURCE_DIR}/web/dist)
else()
  set(KESTRUNE_UI_DIR ${CMAKE_SOURCE_DIR}/src/shell/fallback-ui)
endif()
file(GLOB_RECURSE KESTRUNE_UI_FILES CONFIGURE_DEPENDS ${KESTRUNE_UI_DIR}/*)

add_executable(kestrune-embed-ui ${CMAKE_SOURCE_DIR}/tools/embed-ui/main.cpp)
target_link_libraries(kestrune-embed-ui PRIVATE ZLIB::ZLIB)
set_target_properties(kestrune-embed-ui PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                   ${CMAKE_BINARY_DIR}/build-tools)
set(KESTRUNE_UI_CPP ${CMAKE_BINARY_DIR}/generated/embedded_ui.cpp)
set(KESTRUNE_UI_BLOB ${CMAKE_BINARY_DIR}/generated/embedded_ui.bin)
add_custom_command(
  OUTPUT ${KESTRUNE_UI_CPP} ${KESTRUNE_UI_BLOB}
  COMMAND kestrune-embed-ui ${KESTRUNE_UI_DIR} ${KESTRUNE_UI_CPP} ${KESTRUNE_UI_BLOB}
  DEPENDS kestrune-embed-ui ${KESTRUNE_UI_FILES}
  COMMENT "Embedding the interface files of ${KESTRUNE_UI_DIR}"
  VERBATIM)
set_source_files_properties(${KESTRUNE_UI_CPP} PROPERTIES OBJECT_DEPENDS ${KESTRUNE_UI_BLOB})

# Shell services that need no window: used by the desktop, the test host and the tests.
file(GLOB KESTRUNE_SHELL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/shell/*.cpp)
list(REMOVE_ITEM KESTRUNE_SHELL_SOURCES ${CMAKE_SOURCE_DIR}/src/shell/loopback_server.cpp)
add_library(kestrune_shell STATIC ${KESTRUNE_SHELL_SOURCES} ${KESTRUNE_UI_CPP})
target_link_libraries(kestrune_shell PUBLIC kestrune_core kestrune_loopback ZLIB::ZLIB)
set_target_properties(kestrune_shell PROPERTIES UNITY_BUILD ON
                      UNITY_BUILD_BATCH_SIZE ${KESTRUNE_BATCH_SIZE})
# The embedded interface is rewritten whenever the interface changes: keep it a file of its own.
set_source_files_properties(${KESTRUNE_UI_CPP} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

file(GLOB KESTRUNE_DESKTOP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/shell/gtk/*.cpp)
add_executable(kestrune ${CMAKE_SOURCE_DIR}/src/main.cpp ${KESTRUNE_DESKTOP_SOURCES})
target_link_libraries(kestrune PRIVATE kestrune_shell PkgConfig::GTK3 PkgConfig::WEBKIT)
# The application starts the stand-in from its own directory, so build them together.
add_dependencies(kestrune kestrune-upload)

add_executable(kestrune-testhost ${CMAKE_SOURCE_DIR}/tools/kestrune-testhost/main.cpp)
target_link_libraries(kestrune-testhost PRIVATE kestrune_shell)
