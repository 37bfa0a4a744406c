# One precompiled header for every target that links the same Qt modules: most of a file's compile
# time goes to Qt's headers, and each test is a program of its own. A header precompiled for one target
# serves another only when the macros it saw are defined alike, so the targets of one set of modules
# share the header of one of them whose only macros are Qt's (any target that adds no definitions of
# its own). Qt Test's folder paths, which differ from folder to folder, are left out; they serve only
# QFINDTESTDATA, which no test uses (the tests take their paths from CMake).
#
# vantrel_share_precompiled_headers(): applied once, after every target is defined.

# What a target passes on to the files of those that link it: the Qt modules (Core, Gui, Widgets, Test)
# in VANTREL_QT_<target>, and in VANTREL_DEFS_<target> whether definitions of our own come with it.
function(_vantrel_usage target)
  if(DEFINED VANTREL_QT_${target})
    return()
  endif()
  set(modules "")
  set(defs OFF)
  if(target MATCHES "^Qt6::(Core|Gui|Widgets|Test)$")
    set(modules ${CMAKE_MATCH_1})
  else()
    get_target_property(interface_defs ${target} INTERFACE_COMPILE_DEFINITIONS)
    if(interface_defs)
      set(defs ON)
    endif()
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    _vantrel_usage_of_links("${links}")
  endif()
  set(VANTREL_QT_${target} "${modules}" PARENT_SCOPE)
  set(VANTREL_DEFS_${target} ${defs} PARENT_SCOPE)
endfunction()

# Adds to `modules` and `defs` of the caller what the targets in LINKS pass on; a static library's
# private links (`$<LINK_ONLY:...>`) pass on nothing to compile with.
macro(_vantrel_usage_of_links links)
  foreach(link IN LISTS links)
    if(TARGET ${link} AND NOT link MATCHES "^\\$<")
      _vantrel_usage(${link})
      list(APPEND modules ${VANTREL_QT_${link}})
      if(VANTREL_DEFS_${link})
        set(defs ON)
      endif()
    endif()
  endforeach()
endmacro()

# What TARGET's own files compile with: the Qt modules in VANTREL_QT_<target>, and in
# VANTREL_DEFS_<target> whether it or what it links adds definitions of our own.
function(_vantrel_compile_traits target)
  set(modules "")
  get_target_property(own_defs ${target} COMPILE_DEFINITIONS)
  set(defs OFF)
  if(own_defs)
    set(defs ON)
  endif()
  get_target_property(links ${target} LINK_LIBRARIES)
  _vantrel_usage_of_links("${links}")
  set(VANTREL_QT_${target} "${modules}" PARENT_SCOPE)
  set(VANTREL_DEFS_${target} ${defs} PARENT_SCOPE)
endfunction()

# The targets defined in FOLDER and below it, in OUT.
function(_vantrel_targets_below folder out)
  get_directory_property(found DIRECTORY ${folder} BUILDSYSTEM_TARGETS)
  get_directory_property(subfolders DIRECTORY ${folder} SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    _vantrel_targets_below(${subfolder} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The name of the set of Qt headers TARGET compiles with ("Widgets", "CoreTest", ...), empty when it
# compiles no Qt or is not built from C++ files of ours.
function(_vantrel_header_set target out)
  set(${out} "" PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
     OR target MATCHES "_resources_[0-9]+$") # qt_add_resources's objects are compiled as rcc wants
    return()
  endif()
  _vantrel_compile_traits(${target})
  set(modules ${VANTREL_QT_${target}})
  set(base "")
  foreach(module Widgets Gui Core Test) # each module brings those after it, but Test only Core
    if(module IN_LIST modules)
      set(base ${module})
      break()
    endif()
  endforeach()
  if(base STREQUAL "Test")
    set(base Core)
  endif()
  if(base AND Test IN_LIST modules)
    string(APPEND base Test)
  endif()
  set(${out} ${base} PARENT_SCOPE)
  set(VANTREL_DEFS_${target} ${VANTREL_DEFS_${target}} PARENT_SCOPE)
endfunction()

# The headers precompiled for each set: those most of its files include.
set(VANTREL_SHARED_HEADERS_Core <QByteArray> <QFile> <QString> <QStringList>)
set(VANTREL_SHARED_HEADERS_CoreTest ${VANTREL_SHARED_HEADERS_Core} <QDir> <QProcess> <QTemporaryDir> <QTest>)
set(VANTREL_SHARED_HEADERS_Widgets ${VANTREL_SHARED_HEADERS_Core} <QApplication> <QMessageBox> <QPainter> <QPointer>
    <QPushButton> <QTimer> <QWidget>)
set(VANTREL_SHARED_HEADERS_WidgetsTest ${VANTREL_SHARED_HEADERS_Widgets} <QDir> <QLabel> <QLineEdit> <QProcess>
    <QTemporaryDir> <QTest>)

# Gives the targets in the list named MEMBERS the headers of SET, precompiled once for HOLDER.
function(_vantrel_share_headers set holder members)
  foreach(target IN LISTS ${members})
    if(set MATCHES "Test$")
      target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
      # A test includes its moc output in its own file, so moc's file for the target holds nothing,
      # and loading the header would cost more than that file's compile.
      get_target_property(binary_dir ${target} BINARY_DIR)
      set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    if(target STREQUAL holder)
      target_precompile_headers(${target} PRIVATE ${VANTREL_SHARED_HEADERS_${set}})
    else()
      target_precompile_headers(${target} REUSE_FROM ${holder})
    endif()
  endforeach()
endfunction()

function(vantrel_share_precompiled_headers)
  _vantrel_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    _vantrel_header_set(${target} set)
    if(set AND DEFINED VANTREL_SHARED_HEADERS_${set})
      list(APPEND members_${set} ${target})
      if(NOT VANTREL_DEFS_${target} AND NOT holder_${set})
        set(holder_${set} ${target})
      endif()
    endif()
  endforeach()
  foreach(set Core CoreTest Widgets WidgetsTest)
    if(holder_${set})
      _vantrel_share_headers(${set} ${holder_${set}} members_${set})
    endif()
  endforeach()
endfunction()
