# A quicker build by conventional switches (bench/build_time.sh measures them): moc by AUTOMOC,
# ccache where it is installed, -pipe, the Qt headers precompiled once and reused, and the test
# programs compiled at -O1 -g1. Unity files and gold are there to try, off by default.

# moc as Qt and KDE have it: AUTOMOC, and a source that defines a Q_OBJECT class includes its
# moc file at its end (#include "moc_NAME.cpp" for NAME.h, #include "NAME.moc" for a class in
# the .cpp itself), so no target has a mocs_compilation.cpp of any weight. Without the origin's
# dependencies a target's moc runs as soon as its own sources are there, not after every
# library it links.
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

# ccache, unless the user chose a launcher of their own. The precompiled header is a compiler
# input ccache can only hash if told that its defines and time macros are not a concern.
if(NOT DEFINED CMAKE_CXX_COMPILER_LAUNCHER AND NOT DEFINED ENV{CMAKE_CXX_COMPILER_LAUNCHER})
  find_program(MORVANE_CCACHE ccache)
  if(MORVANE_CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${MORVANE_CCACHE})
  endif()
endif()

# Several sources of a target in one compiler run (CMAKE_UNITY_BUILD), to try; off by default,
# so that file-local names (anonymous namespaces, statics) stay file-local. The program's
# commands in app/ keep helpers of their own under the same short names, so that target always
# compiles its files one by one; serial/portreadback.cpp never shares a file (its
# <asm/termbits.h> and the <termios.h> of the others clash).
option(MORVANE_UNITY "Compile each target's sources in unity files" OFF)
if(MORVANE_UNITY AND NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()

# The assembler reads the compiler's output from a pipe rather than a temporary file.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-pipe)
endif()

# gold, to try: binutils' older second linker, deprecated upstream; off by default.
include(CheckLinkerFlag)
option(MORVANE_GOLD "Link with gold where the compiler can" OFF)
if(MORVANE_GOLD AND NOT CMAKE_EXE_LINKER_FLAGS MATCHES "-fuse-ld=")
  check_linker_flag(CXX -fuse-ld=gold MORVANE_HAS_GOLD)
  if(MORVANE_HAS_GOLD)
    add_link_options(-fuse-ld=gold)
  endif()
endif()

# GCC takes a precompiled header made by another target as long as the code generation flags
# match and the defines it was made with are defined alike. Qt gives every target that uses it
# -fPIC (programs too) and QT_CORE_LIB, so one precompiled header, made with no other define,
# serves every target that uses Qt. Clang would have every define match, which the modules a
# target links (QT_GUI_LIB, ...) and the fuzz build's per-target flags break: there each target
# would need its own, which saves little, so other compilers go without.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(morvane_pch_default ON)
else()
  set(morvane_pch_default OFF)
endif()
option(MORVANE_PCH "Precompile the Qt headers once and reuse them (GCC)" ${morvane_pch_default})

# morvane_pch_host(NAME): the target NAME that makes the precompiled header for the folder it
# is called in and those below it (the tests have theirs, made with their own flags). It links
# QtCore alone and only borrows the other modules' include folders, so that it defines no
# QT_GUI_LIB or QT_WIDGETS_LIB a library without them would lack.
function(morvane_pch_host name)
  if(NOT MORVANE_PCH)
    return()
  endif()
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)
  add_library(${name} STATIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pch/empty.cpp)
  target_link_libraries(${name} PRIVATE Qt6::Core)
  target_include_directories(${name} SYSTEM PRIVATE
    $<TARGET_PROPERTY:Qt6::Gui,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
  target_precompile_headers(${name} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pch/qt.h)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
endfunction()

# morvane_reuse_pch(HOST): every library and program defined in this folder and the folders
# below it reuses HOST's precompiled header (REUSE_FROM); call after they are added. The Qt
# headers are in it, so a target without Qt (the engine, its tests) says
# DISABLE_PRECOMPILE_HEADERS, as does one that should compile while the header is made.
function(morvane_reuse_pch host)
  if(NOT MORVANE_PCH)
    return()
  endif()
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      get_target_property(disabled ${target} DISABLE_PRECOMPILE_HEADERS)
      get_target_property(own ${target} PRECOMPILE_HEADERS)
      get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
      if(type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" AND NOT disabled AND NOT own AND NOT reused)
        target_precompile_headers(${target} REUSE_FROM ${host})
        # AUTOMOC's own file is empty when the sources include their moc files; loading the
        # header for it would cost more than the file (about two seconds of CPU a target).
        get_property(binary_dir DIRECTORY ${dir} PROPERTY BINARY_DIR)
        set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
          DIRECTORY ${dir} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endwhile()
endfunction()
