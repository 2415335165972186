# A quicker first build (bench/build_time.sh measures it): ccache where it is installed (for
# rebuilds: the set-up does not install it, as an empty cache slows a first build), the Qt
# headers precompiled once and reused, each folder's sources compiled in a few unity files,
# gold to link, and moc run as steps that wait for nothing (morvane_moc). None of it changes
# what is built: the same flags, -O level and debug information.

# ccache, unless the user chose a launcher of their own. The precompiled header is a compiler
# input ccache can only hash if told that its defines and time macros are not a concern.
if(NOT DEFINED CMAKE_CXX_COMPILER_LAUNCHER AND NOT DEFINED ENV{CMAKE_CXX_COMPILER_LAUNCHER})
  find_program(MORVANE_CCACHE ccache)
  if(MORVANE_CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${MORVANE_CCACHE})
  endif()
endif()

# Several sources of a target in one compiler run: the Qt headers and templates they share are
# read and instantiated once. A source that cannot share its file with others says so with
# SKIP_UNITY_BUILD_INCLUSION. Eight a file, CMake's default: with Ninja the folders compile side
# by side, so fewer, larger files keep both cores of a small machine busy as well as more would.
option(MORVANE_UNITY "Compile each target's sources in a few unity files" ON)
if(MORVANE_UNITY AND NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()
if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()

# The assembler reads the compiler's output from a pipe rather than a temporary file.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-pipe)
endif()

# gold, which comes with binutils, links a program with its debug information in about a third
# of the time of the default linker: it matters with some forty test programs, and at the end
# of every build, where nothing else runs beside the link.
include(CheckLinkerFlag)
option(MORVANE_GOLD "Link with gold where the compiler can" ON)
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

set(MORVANE_PCH_HEADER ${CMAKE_CURRENT_LIST_DIR}/pch/qt.h)

# The target that makes the precompiled header; call before the folders are added. It links
# QtCore alone and only borrows the other modules' include folders, so that it defines no
# QT_GUI_LIB or QT_WIDGETS_LIB a library without them would lack.
function(morvane_pch_host)
  if(NOT MORVANE_PCH)
    return()
  endif()
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)
  add_library(morvane_pch STATIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pch/empty.cpp)
  target_link_libraries(morvane_pch PRIVATE Qt6::Core)
  target_include_directories(morvane_pch SYSTEM PRIVATE
    $<TARGET_PROPERTY:Qt6::Gui,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
  target_precompile_headers(morvane_pch PRIVATE ${MORVANE_PCH_HEADER})
  set_target_properties(morvane_pch PROPERTIES UNITY_BUILD OFF)
endfunction()

# Whether a target compiles against Qt: it links a Qt6:: target itself or through one of ours
# that passes it on (a private link of a static library, $<LINK_ONLY:...>, passes nothing on).
function(_morvane_uses_qt target out)
  set(found OFF)
  get_target_property(imported ${target} IMPORTED)
  if(imported)
    set(${out} OFF PARENT_SCOPE)
    return()
  endif()
  get_target_property(direct ${target} LINK_LIBRARIES)
  set(queue ${direct})
  set(seen)
  while(queue AND NOT found)
    list(POP_FRONT queue lib)
    if(lib MATCHES "^Qt6::")
      set(found ON)
    elseif(TARGET ${lib} AND NOT lib IN_LIST seen)
      list(APPEND seen ${lib})
      get_target_property(lib_imported ${lib} IMPORTED)
      if(NOT lib_imported)
        get_target_property(passed ${lib} INTERFACE_LINK_LIBRARIES)
        if(passed)
          list(FILTER passed EXCLUDE REGEX "^\\$<LINK_ONLY:")
          list(APPEND queue ${passed})
        endif()
      endif()
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(_morvane_targets_in dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _morvane_targets_in(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Every library and program that compiles against Qt reuses the precompiled header; call after
# the folders are added. A target with precompiled headers of its own keeps them, and one with
# DISABLE_PRECOMPILE_HEADERS goes without.
function(morvane_reuse_pch)
  if(NOT MORVANE_PCH)
    return()
  endif()
  _morvane_targets_in(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(target STREQUAL "morvane_pch" OR NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(disabled ${target} DISABLE_PRECOMPILE_HEADERS)
    _morvane_uses_qt(${target} uses_qt)
    if(uses_qt AND NOT own AND NOT reused AND NOT disabled)
      set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM morvane_pch)
    endif()
  endforeach()
endfunction()

# morvane_moc(TARGET FILE...): moc for the target's files with Q_OBJECT, in a step of its own
# that waits for nothing but those files. AUTOMOC's step would wait until every library the
# target links is built, and so hold the build up folder after folder, and leave a file of its
# own to compile; these run at the start, beside the precompiled header. A header's source ends
# with #include "moc_NAME.cpp", a source with Q_OBJECT of its own with #include "NAME.moc": a
# file missing here shows as that file not found.
function(morvane_moc target)
  set(mocs)
  foreach(file IN LISTS ARGN)
    if(file MATCHES "\\.cpp$")
      get_filename_component(name ${file} NAME_WE)
      qt_generate_moc(${file} ${CMAKE_CURRENT_BINARY_DIR}/${name}.moc TARGET ${target})
      list(APPEND mocs ${CMAKE_CURRENT_BINARY_DIR}/${name}.moc)
    else()
      qt_wrap_cpp(mocs ${file} TARGET ${target})
    endif()
  endforeach()
  add_custom_target(${target}_moc DEPENDS ${mocs})
  add_dependencies(${target} ${target}_moc)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
