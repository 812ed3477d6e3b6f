# Project-wide helpers: the program's libraries, the test and benchmark
# registration, and the Wine environment every run uses.

# The program's code lives in one static library per folder. The folders
# depend downward: the UI engine on nothing of the program, the core on the
# engine, the health data on the core, the server link on the health data,
# then the reminders, and the windows on all of them. Above the
# windows sit start-up (the entry and the main object table, whose rows name
# every class; its files sit in core/ but form their own library) and the
# links (the program's own host links, whose interfaces stay in the folders
# that call them). Those two are the only code a lower folder reaches
# upward, through the object table and the host links: they go on the link
# line whole, so every lower library finds them already there and the rest
# link once each, top down.
foreach(area links startup core ui health server reminders)
  add_library(halvora_${area} STATIC)
endforeach()
add_library(halvora_all INTERFACE)
target_link_libraries(halvora_all INTERFACE
  "$<LINK_LIBRARY:WHOLE_ARCHIVE,halvora_links,halvora_startup>"
  halvora_ui halvora_reminders halvora_server halvora_health halvora_core nimboUI
  dep_sqlite3 dep_tinyxml2 dep_duktape
  ws2_32 wininet iphlpapi crypt32 psapi setupapi hid winmm shlwapi ole32 oleaut32 uuid comctl32 gdi32 user32 kernel32)

# The link options of the installed program and its module DLLs: sections
# aligned to pages in the file as well as in memory. Wine maps such an image
# from its file (shared, paged in as it is used); an image with the default
# 512-byte file alignment is read whole into private memory.
set(HALVORA_PAGED_IMAGE -Wl,--file-alignment=4096)

set(HALVORA_WINE_ENV
  "WINEPREFIX=${HALVORA_WINEPREFIX}" "WINEDEBUG=-all" "LC_ALL=zh_CN.UTF-8")

# halvora_add_test(name [RUNS_PROGRAM] SOURCES ... [LIBS ...]): one GoogleTest
# executable, one ctest entry, run under Wine from the test's own build
# folder. RUNS_PROGRAM marks tests that start halvora.exe: the program is a
# single instance and shows windows, so those never run at the same time as
# each other or as the tests that look at the screen (lock halvora_display).
function(halvora_add_test name)
  cmake_parse_arguments(T "RUNS_PROGRAM" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} dep_gmock dep_gtest)
  target_compile_definitions(${name} PRIVATE
    HALVORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" HALVORA_DIST_DIR="${HALVORA_DIST}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  # Each test executable runs in a folder of its own, so that its relative
  # paths (the day log above all) are never shared with another one's.
  set(workdir "${CMAKE_BINARY_DIR}/tests/run/${name}")
  file(MAKE_DIRECTORY "${workdir}")
  add_test(NAME ${name} COMMAND wine "${CMAKE_BINARY_DIR}/tests/${name}.exe"
           WORKING_DIRECTORY "${workdir}")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${HALVORA_WINE_ENV}" TIMEOUT 600)
  if(T_RUNS_PROGRAM)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "halvora_program;halvora_display")
  endif()
endfunction()

# halvora_add_bench(name SOURCES ... [LIBS ...]): a benchmark executable; not a test.
function(halvora_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endfunction()

# halvora_add_subfolders(): adds every sub-folder of the calling folder that
# has a CMakeLists.txt (tools, benchmarks: one folder each).
function(halvora_add_subfolders)
  file(GLOB dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir ${dirs})
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
