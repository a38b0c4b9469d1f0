# Checks that every #include "folder/File.h" between the emulator's libraries is declared:
# the library that owns the including file must link the library that owns the header.
#
#   cmake -DROOT=<source folder> -DMAP=<layer map> -P CheckLayers.cmake
#
# The layer map (written by tools/layers/CMakeLists.txt) sets `layers`, the libraries, and
# for each library L: L_dir (its folder below ROOT), L_sources (its files), L_deps (what
# it links), and L_owns_folder when it owns the headers of its folder that no library names.
# A header belongs to the library whose sources name it or the .cpp of the same name, else
# to the library that owns its folder. An include without a folder is looked for beside the
# file that includes it. Exits non-zero and lists every undeclared
# include when there is one.
cmake_minimum_required(VERSION 3.20)
include(${MAP})

# owner_of(PATH VAR): the library owning PATH (relative to ROOT), or empty when none does.
function(owner_of path var)
  get_filename_component(dir ${path} DIRECTORY)
  string(REGEX REPLACE "\\.[^.]*$" ".cpp" cpp ${path})
  set(folder_owner "")
  foreach(layer ${layers})
    if(path IN_LIST ${layer}_files OR cpp IN_LIST ${layer}_files)
      set(${var} ${layer} PARENT_SCOPE)
      return()
    endif()
    if(${layer}_dir STREQUAL dir AND ${layer}_owns_folder AND NOT folder_owner)
      set(folder_owner ${layer})
    endif()
  endforeach()
  set(${var} ${folder_owner} PARENT_SCOPE)
endfunction()

# Each library's .cpp files as paths relative to ROOT.
foreach(layer ${layers})
  set(${layer}_files "")
  foreach(src ${${layer}_sources})
    file(RELATIVE_PATH rel ${ROOT} ${src})
    list(APPEND ${layer}_files ${rel})
  endforeach()
endforeach()

set(faults "")
set(checked 0)
foreach(layer ${layers})
  file(GLOB headers RELATIVE ${ROOT} ${ROOT}/${${layer}_dir}/*.h)
  set(files ${${layer}_files} ${headers})
  list(REMOVE_DUPLICATES files)
  foreach(file ${files})
    owner_of(${file} file_owner)
    if(NOT file_owner STREQUAL layer)
      continue() # a header of another library in the same folder
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
      if(NOT header MATCHES "/")
        get_filename_component(here ${file} DIRECTORY)
        set(header ${here}/${header})
      endif()
      owner_of(${header} header_owner)
      if(header_owner AND NOT header_owner STREQUAL layer AND NOT header_owner IN_LIST ${layer}_deps)
        list(APPEND faults "${file} includes ${header}, but ${layer} does not link ${header_owner}")
      endif()
    endforeach()
  endforeach()
endforeach()

list(LENGTH faults count)
if(count)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "${count} include(s) across libraries not declared by target_link_libraries:\n  ${text}")
endif()
message(STATUS "layering: ${checked} files, every include across libraries declared")
