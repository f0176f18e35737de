# Each module is one static library made of every .cpp below its folder, so that
# adding a source file needs no CMake edit.
function(pelagon_module name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  file(GLOB_RECURSE qrcs CONFIGURE_DEPENDS ${dir}/*.qrc)
  add_library(${name} STATIC ${srcs} ${qrcs})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

# One test program per test folder: every .cpp in it, linked with gtest_main.
# label: "unit" runs in both the normal and the sanitizer build; anything else
# ("cups", "e2e", "ocr", "corpus") only in the normal build.
function(pelagon_test_dir name dir label)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE pelagon_all GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    PELAGON_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PELAGON_SHARED_DIR="${PROJECT_SOURCE_DIR}/../shared"
    PELAGON_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # The real binary under Xvfb measures how fast it answers; it runs alone.
  set(serial)
  if(label STREQUAL "e2e")
    set(serial RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${label} ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${serial}
    DISCOVERY_TIMEOUT 60)
endfunction()
