# Compiles files of the source tree into the program as byte arrays.

# Writes `text` into `out` as a C++ byte-array initializer body.
function(_kestrune_hex_bytes path out_var)
  file(READ ${path} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  set(${out_var} "${bytes}" PARENT_SCOPE)
endfunction()

# Every folder of `dir` holding an up.sql is one migration, named after the folder; the list is
# ordered by name, which starts with the date stamp.
function(embed_migrations dir out)
  file(GLOB ups CONFIGURE_DEPENDS ${dir}/*/up.sql)
  list(SORT ups)
  set(body "")
  set(entries "")
  set(i 0)
  foreach(up ${ups})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${up})
    get_filename_component(folder ${up} DIRECTORY)
    get_filename_component(name ${folder} NAME)
    _kestrune_hex_bytes(${up} bytes)
    string(APPEND body "const unsigned char up_${i}[] = {${bytes}0x00};\n")
    string(APPEND entries "    {\"${name}\", reinterpret_cast<const char*>(up_${i}), true},\n")
    math(EXPR i "${i} + 1")
  endforeach()
  set(content "// Generated from the migrations folder at configure time.\n#include \"db/migrations.hpp\"\n\nnamespace {\n${body}}  // namespace\n\nnamespace kestrune::db {\nconst std::vector<Migration>& embedded_migrations() {\n  static const std::vector<Migration> list = {\n${entries}  };\n  return list;\n}\n}  // namespace kestrune::db\n")
  file(CONFIGURE OUTPUT ${out} CONTENT "${content}")
endfunction()
