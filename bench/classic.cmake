kelplay_bench(classic_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/classic_bench.cpp
  DEPS classic testkit_classic)
