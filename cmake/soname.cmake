# The file name (soname) under which the loader finds a shared library at run time, read from
# the library the build would link, for a program that opens it with dlopen instead: the first
# of the given libraries whose file name contains `name`.
find_program(KESTRUNE_OBJDUMP NAMES objdump REQUIRED)

function(kestrune_soname out_var name)
  foreach(library IN LISTS ARGN)
    get_filename_component(file ${library} NAME)
    if(NOT file MATCHES "\\.so" OR NOT file MATCHES "${name}")
      continue()
    endif()
    execute_process(COMMAND ${KESTRUNE_OBJDUMP} -p ${library} OUTPUT_VARIABLE dump
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND dump MATCHES "SONAME +([^ \n]+)")
      set(${out_var} ${CMAKE_MATCH_1} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no soname of ${name} found in ${ARGN}")
endfunction()
