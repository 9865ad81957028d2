kelplay_bench(kelmo_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/kelmo_bench.cpp
  DEPS kelmo testkit_kelmo)
