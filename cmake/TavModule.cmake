# A module is a folder of .cpp files that form one static library; a main.cpp beside them, when
# there is one, is the module's program. Files are picked up by glob so that a module can grow
# without touching the build.
function(tav_module name)
  cmake_parse_arguments(M "" "PROGRAM" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set_property(GLOBAL APPEND PROPERTY TAV_MODULES ${name})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(MAKE_DIRECTORY ${TAV_MODULE_ROOT})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${TAV_MODULE_ROOT}/${folder} SYMBOLIC)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${M_LINKS})
    target_include_directories(${name} PUBLIC ${TAV_MODULE_ROOT})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${M_LINKS})
    target_include_directories(${name} INTERFACE ${TAV_MODULE_ROOT})
  endif()
  if(M_PROGRAM AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    add_executable(${name}_program ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    target_link_libraries(${name}_program PRIVATE ${name})
    set_target_properties(${name}_program PROPERTIES OUTPUT_NAME ${M_PROGRAM})
    set_property(GLOBAL APPEND PROPERTY TAV_PROGRAMS ${name}_program)
    # The shell is started again after every program the user runs, so its start-up is felt each
    # time, and it loads and relocates no shared libraries at it. The programs use nothing
    # of the C library that needs shared objects at run time (no name service, no locales). The
    # launcher starts once and links a shared library, so it keeps only the C++ run time inside.
    if(TAV_SANITIZE OR TAV_FUZZ)
      # Sanitizer run times are shared libraries.
    elseif(M_LINKS MATCHES "PkgConfig::")
      target_link_options(${name}_program PRIVATE -static-libstdc++ -static-libgcc)
    else()
      target_link_options(${name}_program PRIVATE -static-pie)
    endif()
  endif()
endfunction()
