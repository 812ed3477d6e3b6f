# Imported targets for the third-party libraries built by scripts/build-deps.sh.
foreach(lib sqlite3 tinyxml2 duktape gtest gtest_main gmock)
  add_library(dep_${lib} STATIC IMPORTED GLOBAL)
  set_target_properties(dep_${lib} PROPERTIES IMPORTED_LOCATION "${HALVORA_DEPS}/lib/lib${lib}.a")
endforeach()
target_compile_definitions(dep_sqlite3 INTERFACE SQLITE_ENABLE_COLUMN_METADATA)
