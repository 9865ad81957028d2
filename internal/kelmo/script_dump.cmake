kelplay_library(kelmo_dump
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/script_dump.cpp ${CMAKE_CURRENT_SOURCE_DIR}/script_words.cpp
  DEPS kelmo base fmt::fmt)

kelplay_test(kelmo_dump_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/script_dump_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/script_words_test.cpp
  DEPS kelmo_dump testkit_kelmo testkit_dump)

# Name files of both generations' works, for the dump tests and the benchmark.
kelplay_library(testkit_dump SOURCES ${PROJECT_SOURCE_DIR}/internal/testkit/dump_names.cpp DEPS testkit)
